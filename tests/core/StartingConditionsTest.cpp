// Generation 0: carrying capacities, the source populations on their segments, their spill-over into
// empty neighbours, and the first row of the database.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/World.h"
#include "demography/StartingConditions.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/Clock.h"

namespace vandrel {
namespace {

using test::SegmentSpec;

// Segment 1 ends at node 2, where segments 2, 3 and 4 start: 1 has three neighbours, each of them
// has 1 and the other two.
const std::vector<SegmentSpec> star{{1, 1, 2}, {2, 2, 3}, {3, 2, 4}, {4, 2, 5}};

class StartingConditionsTest : public ::testing::Test {
protected:
    // Builds the drainage with sources "size on segment" in file order; K from carrCap.
    void build(const std::vector<SegmentSpec>& segments, const std::vector<std::pair<int, int>>& sources,
               bool overflow, float rate, int16_t carrCap) {
        test::writeDrainage(dir, world, segments);
        test::useSmallSettings(world, 3);
        std::string text = std::to_string(sources.size()) + "\n0\nName\tSize\tSegID\tResize\tMigration\n";
        int i = 0;
        for (const auto& [size, segment] : sources) {
            text += "P" + std::to_string(++i) + " " + std::to_string(size) + " " + std::to_string(segment) +
                    " 0 0\n";
        }
        dir.write("Pops.txt", text);
        world.settings.initialPopFile = "Pops.txt";
        world.settings.densityOverflow = overflow;
        world.settings.overflowRate = rate;
        world.settings.carrCap = carrCap;
        world.BuildWorld();
        world.BuildDB();
    }

    std::vector<int> sizes() const {
        std::vector<int> n;
        for (const TSegment* s : world.stateDB->segments) n.push_back(s->state.N);
        return n;
    }
    std::vector<int> storedSizes() const {
        std::vector<int> n;
        for (const TSegment* s : world.stateDB->segments) n.push_back(sizeAt(*s, 0));
        return n;
    }
    TSegment& seg(int id) const { return *world.drainage->findSegment(id); }
    PopulationSource* pop(int i) const { return world.sourcePopulations->pops.at(std::size_t(i)).get(); }

    test::LogCapture log;
    test::TempDir dir;
    test::FakeWindow window;
    World world{&window, 1};
};

TEST_F(StartingConditionsTest, OverflowSpillsIntoEmptyNeighbours) {
    struct Case {
        const char* what;
        float rate;
        int size;
        std::vector<int> expected;  // segments 1 ... 4
    };
    const Case cases[] = {
        {"excess shared evenly", 1, 2500, {1000, 500, 500, 500}},
        {"rest of the share stays at the source", 1, 2501, {1001, 500, 500, 500}},
        {"fits within half the capacity", 0.5f, 400, {400, 0, 0, 0}},
        {"rate above 1 taken as 1", 1.5f, 2500, {1000, 500, 500, 500}},
        {"negative rate taken as 1", -0.2f, 2500, {1000, 500, 500, 500}},
        // Room 500: 1 keeps 500 + rest 2 and offers 666 to each; 2 keeps 500 and passes 83 to each
        // of 3 and 4, which are then no longer empty when 1 comes to them: their 666 are lost.
        {"a neighbour filled by an earlier branch is passed over", 0.5f, 2500, {502, 500, 83, 83}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(star, {{c.size, 1}}, true, c.rate, 1000);
        world.SetStartingConditions();
        EXPECT_EQ(sizes(), c.expected);
        EXPECT_EQ(storedSizes(), c.expected);
        for (const TSegment* s : world.stateDB->segments) {
            EXPECT_EQ(s->sourcePop, s->state.N > 0 ? pop(0) : nullptr) << "segment " << s->id;
            EXPECT_EQ(s->state.K, 1000);
            for (int32_t j = 0; j < s->nbNeighbour; ++j) EXPECT_EQ(immigrantsAt(*s, j, 0), 0);
        }
    }
}

TEST_F(StartingConditionsTest, ChainSpreadsDownUntilEverythingFits) {
    build(test::chain(6), {{350, 1}}, true, 1, 100);
    world.SetStartingConditions();
    EXPECT_EQ(sizes(), (std::vector<int>{100, 100, 100, 50, 0, 0}));
    EXPECT_EQ(storedSizes(), sizes());
    EXPECT_EQ(seg(4).sourcePop, pop(0));
    EXPECT_EQ(seg(5).sourcePop, nullptr);
}

TEST_F(StartingConditionsTest, WithoutAnEmptyNeighbourTheSegmentKeepsEverything) {
    build(test::chain(2), {{10, 2}, {2500, 1}}, true, 1, 1000);
    world.SetStartingConditions();
    EXPECT_EQ(sizes(), (std::vector<int>{2500, 10}));
    EXPECT_EQ(seg(1).sourcePop, pop(1));
    EXPECT_EQ(seg(2).sourcePop, pop(0));
}

TEST_F(StartingConditionsTest, ZeroRoomTerminatesWithAWarning) {
    // Every room is 0, so each segment passes everything on and stays empty: without care the
    // three would hand the population back and forth for ever.
    build(test::chain(3), {{50, 2}}, true, 1, 0);
    world.SetStartingConditions();
    for (int id : {1, 2, 3}) {
        EXPECT_NE(log.text().find("\nWARNING: ArrangeInitialDensity(): The carring capacity of segment " +
                                  std::to_string(id) + " is zero!"),
                  std::string::npos)
            << log.text();
        EXPECT_LE(seg(id).state.N, 50);
    }
}

TEST_F(StartingConditionsTest, ZeroRoomWithARestKeepsItAndStopsTheSpreading) {
    // 51 over two empty neighbours: share 25, rest 1 stays; each neighbour then sees no empty segment.
    build(test::chain(3), {{51, 2}}, true, 0.001f, 100);
    world.SetStartingConditions();
    EXPECT_EQ(sizes(), (std::vector<int>{25, 1, 25}));
}

TEST_F(StartingConditionsTest, WithoutOverflowTheWholePopulationStaysAndThenShrinks) {
    build(test::chain(1), {{5000, 1}}, false, 1, 1000);
    world.SimulateDemography();
    EXPECT_EQ(sizeAt(seg(1), 0), 5000);
    EXPECT_EQ(seg(1).sourcePop, pop(0));
    for (int t = 1; t <= 3; ++t) {
        EXPECT_LT(sizeAt(seg(1), t), sizeAt(seg(1), t - 1));
        EXPECT_GT(sizeAt(seg(1), t), 1000);
    }
}

TEST_F(StartingConditionsTest, LaterSourceOnTheSameSegmentWins) {
    // A file cannot name one segment twice, so the collection is filled by hand.
    build(test::chain(2), {}, false, 1, 100);
    world.sourcePopulations = std::make_unique<PopulationVector>(world.drainage.get());
    for (const int16_t size : {int16_t{30}, int16_t{70}}) {
        auto p = std::make_unique<PopulationSource>();
        p->segId = 1;
        p->segment = &seg(1);
        p->size = size;
        world.sourcePopulations->pops.push_back(std::move(p));
    }
    world.SetStartingConditions();
    EXPECT_EQ(sizes(), (std::vector<int>{70, 0}));
    EXPECT_EQ(seg(1).sourcePop, pop(1));
    EXPECT_EQ(seg(2).sourcePop, nullptr);
}

TEST_F(StartingConditionsTest, ASourceOnAnUnknownSegmentStopsTheSimulation) {
    // Skipped, it would leave a colonisation without the populations after it, reported as complete.
    build(test::chain(3), {{70, 2}, {30, 9}, {40, 3}}, true, 1, 100);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(test::failureText([&] { world.SimulateDemography(); }),
                  "Population file '" + dir.file("Pops.txt") +
                      "', line 5: Segment '9' of population 'P2' does not exist in the drainage!");
        EXPECT_FALSE(world.sourcePopulations) << "nothing half-read is kept for the next command";
        EXPECT_EQ(world.lastStoredGeneration(), -1);
    }
}

TEST_F(StartingConditionsTest, ARunStartsAgainFromEmptySegments) {
    // After a run every neighbour is populated; a second start must not see them so.
    build(star, {{2500, 1}}, true, 1, 1000);
    world.SimulateDemography();
    ASSERT_NE(sizeAt(seg(2), 3), 500);
    world.settings.carrCap = 1000;
    log.clear();
    world.SetStartingConditions();
    EXPECT_NE(log.text().find("(resetting) ..."), std::string::npos);
    EXPECT_EQ(sizes(), (std::vector<int>{1000, 500, 500, 500}));
    EXPECT_EQ(sizeAt(seg(2), 3), 0);
    EXPECT_EQ(currentGeneration, 0);
    EXPECT_EQ(currentTimeBP, world.settings.realTimeBP);
    EXPECT_EQ(seg(1).state.growthRest, 0);
}

TEST_F(StartingConditionsTest, SourcesAreReadOnce) {
    build(test::chain(2), {{30, 1}}, false, 1, 100);
    PopulationVector* first = world.getSourcePopulations();
    ASSERT_EQ(first->nbPops(), 1);
    dir.write("Pops.txt", "garbage");
    world.SetStartingConditions();
    EXPECT_EQ(world.getSourcePopulations(), first);
    EXPECT_EQ(seg(1).state.N, 30);
}

TEST_F(StartingConditionsTest, ChangeGlobalKSetsEverySegment) {
    build(star, {}, false, 1, 100);
    ChangeGlobalK(world.stateDB->segments, 321);
    for (const TSegment* s : world.stateDB->segments) EXPECT_EQ(s->state.K, 321);
}

}  // namespace
}  // namespace vandrel
