// A small World for the deme and coalescent tests: a drainage written to files, source and sample
// files, and either a real demography or stored sizes and migrants set by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/GeneticRun.h"
#include "core/World.h"
#include "demography/Random.h"
#include "demography/StateDB.h"
#include "genetics/Coalescent.h"
#include "genetics/TDemeCollection.h"
#include "genetics/Tree.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/Clock.h"

namespace vandrel::test {

struct SourceLine {
    std::string name;
    int size;
    int segment;
    int resize = 0;
    float migration = 0;
};

struct SampleLine {
    std::string name;
    int genes;
    int segment;
};

inline std::string sourceFileText(const std::vector<SourceLine>& sources) {
    std::string text = std::to_string(sources.size()) + "\n0\nName Size SegID Resize Migration\n";
    for (const auto& s : sources) {
        text += s.name + " " + std::to_string(s.size) + " " + std::to_string(s.segment) + " " +
                std::to_string(s.resize) + " " + std::to_string(s.migration) + "\n";
    }
    return text;
}

inline std::string sampleFileText(const std::vector<SampleLine>& samples) {
    std::string text = std::to_string(samples.size()) + "\n0\nName Genes SegID\n";
    for (const auto& s : samples) {
        text += s.name + " " + std::to_string(s.genes) + " " + std::to_string(s.segment) + "\n";
    }
    return text;
}

class GeneticWorld : public ::testing::Test {
protected:
    void SetUp() override { resetCoalescentState(); }
    void TearDown() override { resetCoalescentState(); }

    // Drainage, settings and population files; nothing is built yet.
    void prepare(const std::vector<SegmentSpec>& segments, int generations,
                 const std::vector<SourceLine>& sources, const std::vector<SampleLine>& samples) {
        writeDrainage(dir, world, segments);
        useSmallSettings(world, generations);
        world.settings.maxCoalGenerations = 1000000;
        world.settings.nbIndepLoci = 1;
        world.settings.nbLinkedLoci = 10;
        dir.write("Sources.txt", sourceFileText(sources));
        world.settings.initialPopFile = "Sources.txt";
        useSamples(samples);
    }

    // Another sample file for the next run.
    void useSamples(const std::vector<SampleLine>& samples) {
        static int version = 0;
        const std::string name = "Samples" + std::to_string(++version) + ".txt";
        dir.write(name, sampleFileText(samples));
        world.settings.sampleFile = name;
        world.samplePopulations.reset();
    }

    void build() {
        world.BuildWorld();
        world.BuildDB();
    }

    // The sources are placed (links to them set), then every stored value is 0 for the test to fill.
    void handcraft() {
        build();
        world.SetStartingConditions();
        world.stateDB->reset();
    }

    TSegment& seg(int id) const { return *world.drainage->findSegment(id); }
    int cell(int id) const { return seg(id).cellIndex; }

    void setSize(int id, int t, int value) {
        seg(id).cellStates->sizes().set(t, static_cast<int16_t>(value));
    }
    void setSizes(int id, int value, int from = 0) {
        for (int t = from; t <= world.settings.nbGenerations; ++t) setSize(id, t, value);
    }
    // Migrants that arrived in segment `to` from its neighbour `from` at generation t.
    void setImmigrants(int to, int from, int t, int value) {
        seg(to).cellStates->immigrants(neighbourIndex(to, from)).set(t, static_cast<int16_t>(value));
    }
    int neighbourIndex(int of, int neighbour) const {
        const TSegment& s = seg(of);
        for (int j = 0; j < s.nbNeighbour; ++j) {
            if (s.neighbours[static_cast<std::size_t>(j)]->id == neighbour) return j;
        }
        ADD_FAILURE() << "segment " << neighbour << " is no neighbour of " << of;
        return 0;
    }

    int readSamples() { return readGeneticSamples(world); }
    TDemeCollection& demes() { return world.demes; }
    TTree& tree() { return world.demes.tree; }
    TDeme* demeOf(int id) const { return seg(id).deme; }
    int lineagesIn(int id) const { return demeOf(id) ? demeOf(id)->lineageCount : 0; }

    bool isActive(int id) const {
        const TDemeCollection& c = world.demes;
        for (int d = 0; d < c.activeCount; ++d) {
            if (c.activeDemes[static_cast<std::size_t>(d)]->segment->id == id) return true;
        }
        return false;
    }

    // One replicate; the exception's text, or empty when the genealogy was completed.
    std::string runReplicate(int replicate = 1) {
        std::string failure;
        try {
            buildTree(world, replicate);
        } catch (const TException& e) {
            failure = e.message();
        }
        return failure;
    }

    LogCapture log;
    TempDir dir;
    FakeWindow window;
    World world{&window, 4711};
};

}  // namespace vandrel::test
