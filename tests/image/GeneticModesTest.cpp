// The modes of the genetic run: coalescences per segment, the active demes and the genealogy.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "ImageWorld.h"
#include "demography/StateDB.h"
#include "genetics/TDemeCollection.h"
#include "genetics/Tree.h"

namespace vandrel::test {
namespace {

using image::interpolateColor;
using image::Rgb;

const image::ImageColors kColors;

class GeneticModes : public ImageWorld {
protected:
    // The counts of a replicate last until the next one starts: they are drawn, as the coalescent
    // asks at the end of each replicate, and kept for the checks.
    void SetUp() override {
        // The order matters: the base class builds the world, the demography fills it, and the
        // hook must be in place before the genetics run, as it is called during that run.
        ImageWorld::SetUp();
        simulate(20);
        world.settings.coalImageOutput = true;
        window.onDrawImage = [this](DisplayMode mode) {
            if (mode == ReplicateCoalescences) replicateCounts = world.demes.coalescencesPerSegment;
            // The clamp keeps the display time within the 20 simulated generations, whatever the
            // current generation is when the hook is called. A later picture of the same mode
            // replaces the earlier one.
            images[mode] = draw(mode, std::clamp(currentGeneration, 0, 20));
        };
        simulateGenetics();
    }

    std::vector<int> replicateCounts;
    std::map<DisplayMode, image::ImageResult> images;

    // The segment a genealogy node stood on when it was made.
    const TSegment* segmentOf(const TNode& node) const {
        // A node without locations has no segment. Otherwise its first location is an index into
        // the cells of the state database.
        if (!node.locations || node.locations->count() == 0) return nullptr;
        return world.stateDB->cells[std::size_t((*node.locations)[0])]->segment;
    }
};

TEST_F(GeneticModes, CoalescenceModesColourBySegmentCounts) {
    struct Mode {
        DisplayMode mode;
        const std::vector<int>& counts;
    };
    // The hook supplies the other pictures during the run. This one is drawn afterwards, when the
    // totals are complete.
    images[Coalescences] = draw(Coalescences, 20);
    for (const Mode& m : {Mode{Coalescences, world.demes.totalCoalescencesPerSegment},
                          Mode{ReplicateCoalescences, replicateCounts}, Mode{Genealogy, replicateCounts}}) {
        // Indexing the map would quietly create an empty result for a mode that was never drawn,
        // so its presence is checked first.
        ASSERT_TRUE(images.count(m.mode)) << m.mode;
        const int maximum = *std::max_element(m.counts.begin(), m.counts.end());
        ASSERT_GT(maximum, 0);
        const image::ImageResult& result = images[m.mode];
        EXPECT_EQ(result.scaleMaximum, maximum);
        int seen = 0;
        for (int id = 1; id <= 5; ++id) {
            // The counts are indexed by the segment's cell index, not by its id.
            const int count = m.counts[std::size_t(seg(id).cellIndex)];
            if (m.mode == Genealogy && count > 0) continue;  // may lie under the red lines
            const Rgb expected =
                count > 0 ? interpolateColor(kColors.min, kColors.max, float(count) / float(maximum))
                          : kColors.empty;
            EXPECT_EQ(middleColour(result, id), expected) << "mode " << m.mode << " segment " << id;
            // Counting the coloured segments keeps the test from passing on a picture where every
            // segment is empty.
            seen += count > 0;
        }
        if (m.mode != Genealogy) EXPECT_GT(seen, 0) << m.mode;
    }
}

TEST_F(GeneticModes, SimulationModeOutlinesTheActiveDemesOverHalfwayDensities) {
    TDemeCollection& demes = world.demes;
    // This check comes before the demes are changed, and the later ones are EXPECTs that do not
    // return, so the restoring lines at the end are reached.
    ASSERT_FALSE(demes.sampledDemes.empty());
    const std::vector<TDeme*> savedActive = demes.activeDemes;
    const int savedCount = demes.activeCount;
    // The list keeps its length and is emptied but for one slot, which leaves exactly one segment
    // to be painted as active.
    demes.activeDemes.assign(demes.activeDemes.size(), nullptr);
    demes.activeDemes[0] = demes.sampledDemes[0];  // the deme on segment 2
    demes.activeCount = 1;

    const image::ImageResult result = draw(Simulation, 20);
    // Densities use just the lower half of the scale here: the largest population gets the halfway
    // colour, and one half as large gets about a quarter of the way from min to max.
    const Rgb half = interpolateColor(kColors.min, kColors.max, 0.5f);
    EXPECT_EQ(middleColour(result, 2), kColors.active);
    const double maximum = maxPopulationSize(*world.drainage, currentGeneration);
    for (const int id : {1, 3, 4, 5}) {
        EXPECT_EQ(middleColour(result, id),
                  interpolateColor(kColors.min, half, float(sizeAt(seg(id), 20) / maximum)))
            << id;
    }
    demes.activeDemes = savedActive;
    demes.activeCount = savedCount;
}

TEST_F(GeneticModes, GenealogyLinesStartAtTheMiddleOfEachParentsSegment) {
    const TTree& tree = world.demes.tree;
    std::set<const TSegment*> parents;
    for (int i = 0; i < tree.nodeCount(); ++i) {
        const TNode& node = tree.node(i);
        for (const TNode* child : {node.left, node.right}) {
            // Children on the parent's own segment are left out, since a line from a point to
            // itself paints nothing. Leaves have null children.
            if (child && segmentOf(node) != segmentOf(*child)) parents.insert(segmentOf(node));
        }
    }
    ASSERT_FALSE(parents.empty()) << "the genealogy should reach across segments";
    const image::ImageResult& withTree = images[Genealogy];
    const image::ImageResult& without = images[ReplicateCoalescences];
    // Lines paint their start but not their end point, so red is certain at the parent's middle
    // and not at the child's.
    for (const TSegment* s : parents) EXPECT_EQ(middleColour(withTree, s->id), image::kGenealogyRed) << s->id;
    int redPixels = 0;
    for (int y = 0; y < withTree.picture.height(); ++y) {
        for (int x = 0; x < withTree.picture.width(); ++x) {
            const Rgb c = pixelAt(withTree.picture, x, y);
            // Both pictures colour the segments by the same replicate counts, so a pixel that
            // differs must come from the genealogy's lines.
            if (c != pixelAt(without.picture, x, y)) {
                EXPECT_EQ(c, image::kGenealogyRed);
                ++redPixels;
            }
        }
    }
    EXPECT_GT(redPixels, 50);
}

}  // namespace
}  // namespace vandrel::test
