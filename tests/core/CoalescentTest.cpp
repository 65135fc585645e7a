// The backward coalescent on stored sizes and migrants set by hand: coalescence chances, when
// lineages may meet, forced moves out of segments colonised late, generations below 0 with the
// sources' sizes, multi-origin merging, the gather step, limits and failures, random draws used,
// and what the window is told.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GeneticWorld.h"
#include "util/OutputPath.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::SampleLine;
using test::SourceLine;

class CoalescentTest : public test::GeneticWorld {
protected:
    // One segment of constant stored size, the source on it.
    void oneSegment(int generations, int size, const std::vector<SampleLine>& samples, int resize = 0) {
        prepare(test::chain(1), generations, {{"Src", 100, 1, resize}}, samples);
        handcraft();
        setSizes(1, size);
    }

    int countInLog(const std::string& text) const {
        int count = 0;
        const std::string all = log.text();
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
        return count;
    }
};

TEST_F(CoalescentTest, CoalescenceChanceIsPairsOverSizeCappedAtOne) {
    struct Case {
        int genes, size, trials;
    };
    for (const Case tc : {Case{5, 100, 20000}, Case{3, 1000, 50000}, Case{2, 1, 300}, Case{20, 100, 300}}) {
        SCOPED_TRACE("n " + std::to_string(tc.genes) + ", N " + std::to_string(tc.size));
        oneSegment(10, tc.size, {{"A", tc.genes, 1}});
        world.settings.maxCoalGenerations = 1;
        ASSERT_EQ(readSamples(), 1);
        int events = 0;
        for (int t = 0; t < tc.trials; ++t) {
            runReplicate();
            const int found = demes().coalescencesPerSegment[static_cast<std::size_t>(cell(1))];
            ASSERT_LE(found, 1) << "more than one coalescence in one deme and generation";
            events += found;
            demes().resetReplicate();
        }
        const double p = std::min(1.0, tc.genes * (tc.genes - 1) / (2.0 * tc.size));
        if (p >= 1) {
            EXPECT_EQ(events, tc.trials);
        } else {
            const double se = std::sqrt(tc.trials * p * (1 - p));
            EXPECT_NEAR(events, tc.trials * p, 4 * se);
        }
    }
}

TEST_F(CoalescentTest, LineagesThatMeetCoalesceFromTheNextStepOn) {
    // Both segments hold one individual; the one in segment 2 always came from segment 1. The
    // lineage of segment 2 joins segment 1 in the first step, where two lineages coalesce for sure.
    for (const bool arrivingFirst : {false, true}) {
        SCOPED_TRACE(arrivingFirst ? "arriving deme processed first" : "arriving deme processed last");
        const std::vector<SampleLine> samples = arrivingFirst
                                                    ? std::vector<SampleLine>{{"B", 1, 2}, {"A", 1, 1}}
                                                    : std::vector<SampleLine>{{"A", 1, 1}, {"B", 1, 2}};
        prepare(test::chain(2), 10, {{"Src", 100, 1}}, samples);
        handcraft();
        setSizes(1, 1);
        setSizes(2, 1);
        for (int t = 1; t <= 10; ++t) setImmigrants(2, 1, t, 1);
        ASSERT_EQ(readSamples(), 1);
        ASSERT_EQ(runReplicate(), "");
        const TNode& root = *tree().root();
        EXPECT_EQ(root.time, 1);
        EXPECT_EQ((*root.locations)[0], cell(1));
        EXPECT_EQ((*root.times)[0], 9);
        EXPECT_EQ(window.lastCounters.migrationEvents, 1);
    }
}

TEST_F(CoalescentTest, LineagesLeaveASegmentAtTheGenerationItWasColonised) {
    // Segment 2 is colonised at generation 5 by three migrants from segment 1.
    prepare(test::chain(2), 10, {{"Src", 100, 1}}, {{"B", 3, 2}});
    handcraft();
    setSizes(1, 50);
    setSizes(2, 30000, 5);
    setImmigrants(2, 1, 5, 3);
    ASSERT_EQ(readSamples(), 1);
    const struct {
        int steps;  // clocks 10 down to 10 - steps + 1
        bool left;
    } cases[] = {{5, false}, {6, true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.steps);
        world.settings.maxCoalGenerations = tc.steps;
        EXPECT_NE(runReplicate(), "");
        const int remaining = window.lastCounters.remainingLineages;
        EXPECT_EQ(lineagesIn(2), tc.left ? 0 : remaining);
        EXPECT_EQ(lineagesIn(1), tc.left ? remaining : 0);
        EXPECT_EQ(isActive(2), !tc.left);
        demes().resetReplicate();
    }
    EXPECT_EQ(countInLog("Redistribution"), 0);
    EXPECT_EQ(countInLog("deme size is zero"), 0);
}

TEST_F(CoalescentTest, BelowGenerationZeroTheSourceSizesHold) {
    // Generations 1 to 3 are far too large to coalesce in; from generation 0 down the deme holds
    // one individual (stored or by the source's resize), so one pair merges per step.
    struct Case {
        const char* title;
        int generationZeroSize;
        int resize;
    };
    for (const Case tc :
         {Case{"stored size of generation 0", 1, 0}, Case{"resize of the source", 30000, 1}}) {
        SCOPED_TRACE(tc.title);
        oneSegment(3, 30000, {{"A", 3, 1}}, tc.resize);
        setSize(1, 0, tc.generationZeroSize);
        ASSERT_EQ(readSamples(), 1);
        ASSERT_EQ(runReplicate(), "");
        const TNode& first = tree().node(3);
        const TNode& root = *tree().root();
        EXPECT_EQ(first.time, 3);
        EXPECT_EQ(root.time, 4);
        EXPECT_EQ((*first.times)[0], 0);
        EXPECT_EQ((*root.times)[0], 0) << "clock -1 is recorded as 0";
        EXPECT_EQ(demeOf(1)->size, 1);
        EXPECT_EQ(currentGeneration, 3);
    }
}

TEST_F(CoalescentTest, ASingleGeneNeedsNoStep) {
    oneSegment(7, 100, {{"A", 1, 1}});
    ASSERT_EQ(readSamples(), 1);
    EXPECT_EQ(runReplicate(), "");
    EXPECT_EQ(tree().nodeCount(), 1);
    EXPECT_EQ(tree().root(), &tree().node(0));
    EXPECT_EQ(currentGeneration, 7);
    EXPECT_EQ(window.messagePumps, 0);
    ASSERT_FALSE(window.displayTimes.empty());
    EXPECT_EQ(window.displayTimes.back(), 7);
    EXPECT_EQ(window.lastCounters.coalescenceEvents, 0);
}

TEST_F(CoalescentTest, GenerationLimitKeepsTheCoalescencesFound) {
    oneSegment(10, 1, {{"A", 3, 1}});
    world.settings.maxCoalGenerations = 1;
    ASSERT_EQ(readSamples(), 1);
    EXPECT_EQ(runReplicate(),
              "buildTree():Coalescence process did not converge (still 2 lineages remaining!)");
    const TNode& node = tree().node(3);
    ASSERT_NE(node.left, nullptr);
    ASSERT_NE(node.right, nullptr);
    EXPECT_LT(node.left->id, 4);
    EXPECT_LT(node.right->id, 4);
    EXPECT_NE(node.left, node.right);
    EXPECT_EQ(node.left->ancestor, &node);
    EXPECT_EQ(node.time, 0);
    EXPECT_EQ(tree().node(4).left, nullptr);
    EXPECT_EQ(demes().coalescencesPerSegment[static_cast<std::size_t>(cell(1))], 1);
    EXPECT_EQ(currentGeneration, 9) << "the clock stays where the loop stopped";
    EXPECT_EQ(demeOf(1)->lineageCount, 2);
}

TEST_F(CoalescentTest, MultipleOriginsMergeAtMinusDivergenceInADemeOf100) {
    // Two sources that never exchange; their lineages may meet only after the merge event.
    for (const int divergence : {0, 5}) {
        SCOPED_TRACE(divergence);
        prepare(test::chain(2), 4, {{"S1", 100, 1}, {"S2", 100, 2}}, {{"A", 1, 1}, {"B", 1, 2}});
        world.settings.divergenceTime = divergence;
        handcraft();
        setSizes(1, 30000);
        setSizes(2, 30000);
        ASSERT_EQ(readSamples(), 1);
        const int firstPossible = 4 + divergence + 1;
        const int replicates = 2000;
        int earliest = 1 << 30;
        double sum = 0, sumSquares = 0;
        for (int r = 0; r < replicates; ++r) {
            ASSERT_EQ(runReplicate(), "");
            const int t = tree().root()->time;
            earliest = std::min(earliest, t);
            sum += t - firstPossible;
            sumSquares += double(t - firstPossible) * (t - firstPossible);
            ASSERT_EQ(demes().activeCount, 1);
            EXPECT_EQ(demes().activeDemes[0], demeOf(1));
            EXPECT_EQ(demeOf(1)->size, 100);
            EXPECT_EQ((*tree().root()->locations)[0], cell(1));
            demes().resetReplicate();
        }
        EXPECT_EQ(earliest, firstPossible);
        // Steps after the first possible one: geometric failures with p = 1/100.
        const double mean = sum / replicates;
        const double sd = std::sqrt((sumSquares - sum * sum / replicates) / (replicates - 1));
        const double p = double(1.0f / 100.0f);
        EXPECT_NEAR(mean, (1 - p) / p, 4 * sd / std::sqrt(double(replicates)));
    }
}

TEST_F(CoalescentTest, GatherStepSendsSpreadLineagesHome) {
    // The source on segment 2 spilled over to 1 and 3 at generation 0; segment 4 was never
    // reached and has no source.
    prepare(test::chain(4), 5, {{"Src", 300, 2}}, {{"A", 1, 1}, {"C", 1, 3}, {"D", 1, 4}});
    world.settings.densityOverflow = true;
    handcraft();
    ASSERT_EQ(seg(1).sourcePop, seg(2).sourcePop);
    ASSERT_EQ(seg(3).sourcePop, seg(2).sourcePop);
    seg(4).sourcePop = nullptr;
    const int generationZero[] = {10, 20, 30, 40};
    for (int id = 1; id <= 4; ++id) {
        setSizes(id, 30000);
        setSize(id, 0, generationZero[id - 1]);
    }
    world.settings.maxCoalGenerations = 5;  // clocks 5 ... 1, the gather step being the last
    ASSERT_EQ(readSamples(), 1);
    EXPECT_NE(runReplicate(), "");
    EXPECT_EQ(lineagesIn(2), 2);
    EXPECT_TRUE(isActive(2));
    EXPECT_EQ(demeOf(2)->size, 20 + 30) << "the last segment in id order sharing the source gives the size";
    EXPECT_FALSE(isActive(1));
    EXPECT_FALSE(isActive(3));
    EXPECT_EQ(lineagesIn(4), 1);
    EXPECT_EQ(demeOf(4)->size, 30000);
    demes().resetReplicate();

    // Below generation 0 the deme that has no source keeps reading the database.
    world.settings.maxCoalGenerations = 7;
    EXPECT_NE(runReplicate(), "");
    EXPECT_EQ(lineagesIn(4), 1);
    EXPECT_EQ(demeOf(4)->size, 40);
    EXPECT_EQ(demeOf(2)->size, 50);
    demes().resetReplicate();

    // Without the deme that cannot go home, the gathered deme keeps its size below generation 0.
    useSamples({{"A", 1, 1}, {"C", 1, 3}});
    world.settings.maxCoalGenerations = 1000000;
    ASSERT_EQ(readSamples(), 1);
    for (int r = 0; r < 20; ++r) {
        ASSERT_EQ(runReplicate(), "");
        EXPECT_GE(tree().root()->time, 5);
        EXPECT_EQ((*tree().root()->locations)[0], cell(2));
        EXPECT_EQ(demeOf(2)->size, 50);
        demes().resetReplicate();
    }
}

TEST_F(CoalescentTest, ImmigrantsAreParentsDrawnWithoutReplacement) {
    // Two lineages in segment 2; I of its N individuals came from segment 1 in the last generation.
    // The first lineage is an immigrant with chance I/N, the second then with (I-1)/(N-1), or again
    // I/N when the first stayed. While the generation before held fewer individuals than there are
    // lineages, a lineage must be an immigrant: here the first, after which one lineage is left.
    struct Case {
        int size, immigrants, sizeBefore;
        double none, both;  // chances that no lineage and that both lineages moved
    };
    const Case cases[] = {
        {4, 2, 100, 0.25, 1.0 / 6},
        {3, 1, 100, 4.0 / 9, 0},
        {5, 5, 100, 0, 1},
        {4, 2, 1, 0, 1.0 / 3},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE("N " + std::to_string(tc.size) + ", I " + std::to_string(tc.immigrants));
        prepare(test::chain(2), 10, {{"Src", 100, 1}}, {{"B", 2, 2}});
        handcraft();
        setSizes(1, 100);
        setSizes(2, tc.size);
        setSize(2, 9, tc.sizeBefore);
        setImmigrants(2, 1, 10, tc.immigrants);
        world.settings.maxCoalGenerations = 1;
        ASSERT_EQ(readSamples(), 1);
        int counted = 0, none = 0, both = 0;
        for (int t = 0; t < 20000; ++t) {
            runReplicate();
            // Only generations without a coalescence still hold two lineages to move.
            if (demes().coalescencesPerSegment[static_cast<std::size_t>(cell(2))] == 0) {
                ++counted;
                none += lineagesIn(1) == 0;
                both += lineagesIn(1) == 2;
            }
            demes().resetReplicate();
        }
        ASSERT_GT(counted, 10000);
        for (const auto& [seen, p] : {std::pair{none, tc.none}, std::pair{both, tc.both}}) {
            if (p == 0 || p == 1) {
                EXPECT_EQ(seen, p * counted);
            } else {
                EXPECT_NEAR(seen, p * counted, 4 * std::sqrt(counted * p * (1 - p)));
            }
        }
    }
}

TEST_F(CoalescentTest, ImmigrantsFromEmptyNeighboursForceARedistribution) {
    // Segment 2 is empty before the last generation; its immigrants came from the neighbour that
    // was empty too, while the other neighbour was populated.
    prepare(test::chain(3), 10, {{"Src", 100, 1}}, {{"B", 2, 2}});
    handcraft();
    const int first = seg(2).neighbours[0]->id;
    const int second = seg(2).neighbours[1]->id;
    setSizes(first, 5);
    setSize(second, 10, 5);
    setSize(2, 10, 30000);
    setImmigrants(2, second, 10, 4);
    world.settings.maxCoalGenerations = 1;
    ASSERT_EQ(readSamples(), 1);
    EXPECT_NE(runReplicate(), "");
    EXPECT_EQ(
        countInLog("\n\tWARNING: Segment 2 Gen 10 -> no populated neighbour found for an immigrant lineage; "
                   "it stays!\n"),
        1);
    EXPECT_EQ(
        countInLog("\n\tWARNING: Segment 2 Gen 10 -> Redistribution of 2 lineages in neighbouring cells!\n"),
        1);
    EXPECT_EQ(lineagesIn(first), 2);
    EXPECT_EQ(lineagesIn(2), 0);
    EXPECT_EQ(window.lastCounters.migrationEvents, 2);
}

TEST_F(CoalescentTest, PrisonersStayWhereTheyAre) {
    prepare(test::chain(2), 10, {{"Src", 100, 1}}, {{"A", 1, 1}, {"B", 2, 2}});
    handcraft();
    setSize(1, 10, 10);
    setSize(2, 10, 30000);
    setImmigrants(2, 1, 10, 2);
    world.settings.maxCoalGenerations = 1;
    ASSERT_EQ(readSamples(), 1);
    EXPECT_EQ(runReplicate(),
              "buildTree():Coalescence process did not converge (still 3 lineages remaining!)");
    EXPECT_EQ(countInLog("\n\tERROR[TDeme::implementMigration]: Lineages are prisonner in Segment 2 (0), at "
                         "generation 10\n"),
              1);
    EXPECT_EQ(countInLog("-> no populated neighbour found"), 1);
    // A deme whose parents were not recorded anywhere keeps its lineages without a word.
    EXPECT_EQ(countInLog("Segment 1 Gen"), 0);
    EXPECT_EQ(lineagesIn(1), 1);
    EXPECT_EQ(lineagesIn(2), 2);
}

TEST_F(CoalescentTest, RandomDrawsFollowTheModel) {
    // Two lineages in a large deme: one draw per generation (no coalescence). A lone lineage with
    // immigrants around: one draw per generation for its migration, none for coalescence.
    struct Case {
        const char* title;
        std::vector<SampleLine> samples;
        int immigrants;  // into segment 1 from segment 2, every generation
        int expectedDraws;
    };
    const std::vector<Case> cases{
        {"pair, no migrants", {{"A", 2, 1}}, 0, 6},
        {"single lineages, no migrants", {{"A", 1, 1}, {"B", 1, 2}}, 0, 0},
        {"single lineage with migrants around", {{"A", 1, 1}, {"B", 1, 2}}, 1, 6},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.title);
        prepare(test::chain(2), 10, {{"Src", 100, 1}}, tc.samples);
        handcraft();
        setSizes(1, 30000);
        setSizes(2, 30000);
        for (int t = 1; t <= 10; ++t) setImmigrants(1, 2, t, tc.immigrants);
        world.settings.maxCoalGenerations = 6;
        ASSERT_EQ(readSamples(), 1);
        initialize_ran3(-777);
        EXPECT_NE(runReplicate(), "");
        const double next = ran3(ran3Control);
        initialize_ran3(-777);
        for (int d = 0; d < tc.expectedDraws; ++d) ran3(ran3Control);
        EXPECT_EQ(next, ran3(ran3Control));
    }
}

TEST_F(CoalescentTest, SameSeedSameGenealogy) {
    const auto genealogy = [&] {
        initialize_ran3(-99);
        EXPECT_EQ(runReplicate(), "");
        std::vector<int> shape;
        for (int k = 0; k < tree().nodeCount(); ++k) {
            const TNode& node = tree().node(k);
            shape.push_back(node.time);
            shape.push_back(node.ancestor ? node.ancestor->id : -1);
            shape.push_back((*node.locations)[0]);
        }
        demes().resetReplicate();
        return shape;
    };
    prepare(test::chain(3), 30, {{"Src", 100, 1}}, {{"A", 4, 3}, {"B", 3, 1}});
    build();
    world.SimulateDemography();
    ASSERT_EQ(readSamples(), 1);
    const auto first = genealogy();
    EXPECT_EQ(genealogy(), first);
}

// A history of many packed blocks, read through each deme's cursor into its block, gives the same
// genealogies when the blocks' words go to disk and come back (new words for the same block) as
// when they stay; a junction of six segments reads its immigrants through the block itself.
TEST_F(CoalescentTest, GenealogiesAreTheSameWhereverTheHistoryLies) {
    // Segments 1-6 meet at node 1; a chain 7-9 hangs below segment 6.
    std::vector<test::SegmentSpec> drainage;
    for (int s = 1; s <= 6; ++s) drainage.push_back({s, s + 1, 1});
    drainage.push_back({7, 20, 7});
    drainage.push_back({8, 21, 20});
    drainage.push_back({9, 22, 21});
    const auto genealogies = [&](double memoryLimit) {
        prepare(drainage, 3000, {{"Src", 50, 9}}, {{"A", 5, 1}, {"B", 4, 8}, {"C", 3, 4}});
        world.settings.demogModel = 4;
        build();
        world.stateDB->setMemoryLimit(memoryLimit);
        world.seedRandomStream();  // once, or it would seed over the stream set here
        initialize_ran3(-3);
        world.SimulateDemography();
        EXPECT_EQ(world.stateDB->bytesOnDisk() > 0, memoryLimit == 0);
        EXPECT_EQ(readSamples(), 1);
        initialize_ran3(-5);
        std::vector<int> shapes;
        for (int replicate = 1; replicate <= 20; ++replicate) {
            EXPECT_EQ(runReplicate(replicate), "");
            for (int k = 0; k < tree().nodeCount(); ++k) {
                const TNode& node = tree().node(k);
                shapes.insert(shapes.end(),
                              {node.time, node.ancestor ? node.ancestor->id : -1, (*node.locations)[0]});
            }
            demes().resetReplicate();
        }
        return shapes;
    };
    const std::vector<int> inMemory = genealogies(1e9);
    EXPECT_EQ(genealogies(0), inMemory);
}

TEST_F(CoalescentTest, WindowHearsOfTheRunAtItsIntervals) {
    struct Case {
        const char* title;
        int refresh, bitmapEvery;
        std::vector<std::string> images;
    };
    const std::vector<Case> cases{
        {"bitmap every 2 steps",
         10,
         2,
         {"GeneticSimulation_20.bmp", "GeneticSimulation_18.bmp", "GeneticSimulation_16.bmp"}},
        {"intervals below 1 count as 1",
         0,
         -3,
         {"GeneticSimulation_20.bmp", "GeneticSimulation_19.bmp", "GeneticSimulation_18.bmp",
          "GeneticSimulation_17.bmp", "GeneticSimulation_16.bmp"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.title);
        oneSegment(20, 30000, {{"A", 2, 1}});
        world.settings.maxCoalGenerations = 5;
        window.images.clear();
        window.refresh = tc.refresh;
        window.geneticBitmap = true;
        window.geneticBitmapEvery = tc.bitmapEvery;
        ASSERT_EQ(readSamples(), 1);
        runReplicate();
        std::vector<std::string> names;
        for (const auto& [mode, path] : window.images) {
            EXPECT_EQ(mode, Simulation);
            EXPECT_EQ(path.rfind(projectFolder + "GeneticOutput/GeneticSimulations/", 0), 0u) << path;
            names.push_back(path.substr(path.find_last_of('/') + 1));
        }
        EXPECT_EQ(names, tc.images);
        const CoalescentCounters& c = window.lastCounters;
        EXPECT_EQ(c.coalescentTime, 4);
        EXPECT_EQ(c.clock, 15);
        EXPECT_EQ(c.remainingLineages, 2);
        EXPECT_EQ(c.activeDemes, 1);
    }
}

TEST_F(CoalescentTest, LongRunsPumpMessagesOnlyNowAndThen) {
    oneSegment(20, 30000, {{"A", 2, 1}});
    window.refresh = 1000000;
    world.settings.maxCoalGenerations = 5000;
    ASSERT_EQ(readSamples(), 1);
    runReplicate();
    EXPECT_GE(window.messagePumps, 1);
    EXPECT_LE(window.messagePumps, 10);
}

TEST_F(CoalescentTest, ReplicateImagesAtTheEnd) {
    for (const int loci : {1, 2}) {
        SCOPED_TRACE(loci);
        oneSegment(10, 1, {{"A", 2, 1}});
        world.settings.coalImageOutput = true;
        world.settings.nbIndepLoci = loci;
        window.images.clear();
        ASSERT_EQ(readSamples(), 1);
        buildTree(world, 3);
        std::vector<std::pair<DisplayMode, std::string>> expected{
            {ReplicateCoalescences, makeOutputPath("GeneticOutput/NumCoal/NumCoal.bmp", 3, 10)}};
        if (loci == 1)
            expected.emplace_back(Genealogy, makeOutputPath("GeneticOutput/CoalTree/CoalTree.bmp", 3, 10));
        EXPECT_EQ(window.images, expected);
        EXPECT_EQ(expected[0].second, projectFolder + "GeneticOutput/NumCoal/NumCoal_03.bmp");
        EXPECT_EQ(currentGeneration, 10);
    }
}

}  // namespace
}  // namespace vandrel
