// The forward demography: growth, emigration and its split in one segment, the four models, and the
// World's generation loop with its window updates, images, dynamic maps, failures and database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/World.h"
#include "demography/DemographicModel.h"
#include "demography/Random.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/Clock.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::FakeWindow;
using test::LogCapture;
using test::SegmentSpec;
using test::TempDir;

// Segments 1 and 2 meet at node 3 and flow on as 3, then 4:
//   1 --.
//        >-- 3 -- 4
//   2 --'
const std::vector<SegmentSpec> confluenceAndMouth{{1, 1, 3}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}};

// A small tree with every neighbour kind: two confluences, then a mouth segment.
const std::vector<SegmentSpec> tree{{1, 1, 3}, {2, 2, 3}, {3, 3, 5}, {4, 4, 5}, {5, 5, 6}, {6, 6, 7}};

// A source population file placed by SegID: one line "name size SegID 0 0" per (size, segment).
std::string sourceFile(const std::vector<std::pair<int, int>>& sizeOnSegment) {
    std::string text = std::to_string(sizeOnSegment.size()) + "\n0\nName\tSize\tSegID\tResize\tMigration\n";
    int i = 0;
    for (const auto& [size, segment] : sizeOnSegment) {
        text += "P" + std::to_string(++i) + "\t" + std::to_string(size) + "\t" + std::to_string(segment) +
                "\t0\t0\n";
    }
    return text;
}

// Every stored value of the database: sizes, then immigrants per neighbour, segment by segment.
std::vector<int16_t> snapshot(const World& world) {
    std::vector<int16_t> values;
    const int32_t generations = world.stateDB->nbGenerations;
    for (const TSegment* s : world.stateDB->segments) {
        for (int32_t t = 0; t <= generations; ++t) values.push_back(sizeAt(*s, t));
        for (int32_t j = 0; j < s->nbNeighbour; ++j) {
            for (int32_t t = 0; t <= generations; ++t) values.push_back(immigrantsAt(*s, j, t));
        }
    }
    return values;
}

// Migrants that arrived in s at generation t, and those s sent away, both read from the database.
int32_t received(const TSegment& s, int32_t t) {
    int32_t sum = 0;
    for (int32_t j = 0; j < s.nbNeighbour; ++j) sum += immigrantsAt(s, j, t);
    return sum;
}
int32_t sent(const TSegment& s, int32_t t) {
    int32_t sum = 0;
    for (int32_t j = 0; j < s.nbNeighbour; ++j) sum += immigrantsAt(*s.neighbours[j], s.backIndex[j], t);
    return sum;
}

std::string failureOf(World& world) {
    try {
        world.SimulateDemography();
    } catch (const TException& e) {
        return e.message();
    }
    return "(no exception)";
}

// ---------------------------------------------------------------------------------------------
// One segment at a time: states set by hand on a built drainage with its database.

class DemographicModelTest : public ::testing::Test {
protected:
    // The database holds `generations`; the clock stands at generation 3.
    void build(const std::vector<SegmentSpec>& segments, int generations = 5) {
        test::writeDrainage(dir, world, segments);
        test::useSmallSettings(world, generations);
        world.BuildWorld();
        world.BuildDB();
        for (TSegment* s : all()) s->state.K = 1000;
        currentGeneration = 3;
    }

    // Growth off and a fixed emigration rate of one half, so that N = 2E emigrants leave.
    void emigrateHalf() {
        world.settings.growthRate = 0;
        world.settings.migrCol = 0.5f;
        world.settings.migrOcc = 0.5f;
    }

    // One generation as IterateCells runs it, at the current generation.
    void generation() {
        DemographicModel::clearBalances(all());
        model.runMigrationModel(all(), world.settings.demogModel);
        DemographicModel::applyBalances(all(), currentGeneration);
    }

    TSegment& seg(int id) const { return *world.drainage->findSegment(id); }
    const std::vector<TSegment*>& all() const { return world.stateDB->segments; }
    // Migrants that segment `to` recorded as coming from segment `from` at the current generation.
    int16_t migrants(int from, int to) const {
        const TSegment& f = seg(from);
        for (int32_t j = 0; j < f.nbNeighbour; ++j) {
            if (f.neighbours[j]->id == to)
                return immigrantsAt(*f.neighbours[j], f.backIndex[j], currentGeneration);
        }
        ADD_FAILURE() << "segments " << from << " and " << to << " are not neighbours";
        return -1;
    }

    LogCapture log;
    TempDir dir;
    FakeWindow window;
    World world{&window, 1};
    DemographicModel model{world.settings};
};

TEST_F(DemographicModelTest, GrowthCarriesItsFractionIntoTheNextGeneration) {
    build(test::chain(1));
    State& st = seg(1).state;
    st.N = 100;
    st.growthRest = 0;

    // 1.1 * 100 / (0.0001 * 100 + 1) = 108.91...
    EXPECT_EQ(model.growth(seg(1)), 108);
    EXPECT_NEAR(st.growthRest, 0.910891f, 1e-4);

    // From x = 108.91 the next size is 118.51; from 108 alone it would be 117.53.
    st.N = 108;
    EXPECT_EQ(model.growth(seg(1)), 118);
    EXPECT_NEAR(st.growthRest, 0.5113f, 1e-3);
}

TEST_F(DemographicModelTest, GrowthFromAboveFallsTowardsTheCarryingCapacity) {
    build(test::chain(1));
    State& st = seg(1).state;
    st.N = 5000;
    EXPECT_EQ(model.growth(seg(1)), 3666);  // 5500 / 1.5
    st.N = 3666;
    int16_t previous = st.N;
    for (int i = 0; i < 300; ++i) {
        st.N = model.growth(seg(1));
        ASSERT_LE(st.N, previous);
        ASSERT_GE(st.N, 1000);
        previous = st.N;
    }
    EXPECT_LE(st.N, 1001);
}

TEST_F(DemographicModelTest, MigrationRateFallsFromColonisationToOccupationAroundHalfTheCapacity) {
    build(test::chain(1));
    struct Case {
        int16_t n;
        double rate;
    };
    for (const Case& c : {Case{0, 0.5 - 0.4 / 1001}, Case{500, 0.3}, Case{1000, 0.5 - 0.4 / 1.001}}) {
        SCOPED_TRACE(c.n);
        seg(1).state.N = c.n;
        EXPECT_NEAR(model.migrationRate(seg(1)), c.rate, 1e-5);
    }
}

TEST_F(DemographicModelTest, UpDownWeightingSplitsBetweenUpstreamAndDownstream) {
    // In a chain of three, segment 2 has 1 upstream (kind FT) and 3 downstream (kind TF).
    build(test::chain(3));
    emigrateHalf();
    ASSERT_EQ(seg(2).neighbourKind, (std::vector<int32_t>{FT, TF}));
    struct Case {
        float upDown;
        int16_t up, down;
    };
    for (const Case& c : {Case{2, 8, 2}, Case{0.5f, 2, 8}, Case{1, 5, 5}}) {
        SCOPED_TRACE(c.upDown);
        world.settings.migrUpDown = c.upDown;
        for (TSegment* s : all()) s->state = State{0, 1000, 0, 0};
        seg(2).state.N = 20;

        model.runMigrationModel({&seg(2)}, 1);

        EXPECT_EQ(seg(2).state.N, 20);
        EXPECT_EQ(seg(2).state.BilanMigr, -10);
        EXPECT_EQ(seg(1).state.BilanMigr, c.up);
        EXPECT_EQ(seg(3).state.BilanMigr, c.down);
        EXPECT_EQ(migrants(2, 1), c.up);
        EXPECT_EQ(migrants(2, 3), c.down);
    }
}

TEST_F(DemographicModelTest, DeterministicSplitLeavesTheRoundingRestAtHome) {
    // Segment 3 has three neighbours: 1 and 2 upstream, 4 downstream, all empty with equal K.
    build(confluenceAndMouth);
    emigrateHalf();
    seg(3).state.N = 20;

    generation();

    for (int to : {1, 2, 4}) {
        EXPECT_EQ(sizeAt(seg(to), 3), 3);
        EXPECT_EQ(migrants(3, to), 3);
    }
    EXPECT_EQ(seg(3).state.BilanMigr, -9);
    EXPECT_EQ(sizeAt(seg(3), 3), 11);
}

TEST_F(DemographicModelTest, EmigrationFollowsChangedRatesOfTheSameModel) {
    // The same model object serves a whole run; its rates must follow the settings it reads.
    build(test::chain(2));
    world.settings.growthRate = 0;
    struct Case {
        float col, occ;
        int16_t emigrants;  // of 20 individuals in a segment of K 1000
    };
    for (const Case& c : {Case{0.5f, 0.1f, 9}, Case{0.5f, 0.5f, 10}, Case{0.25f, 0.1f, 4}}) {
        SCOPED_TRACE(c.col);
        world.settings.migrCol = c.col;
        world.settings.migrOcc = c.occ;
        for (TSegment* s : all()) s->state = State{0, 1000, 0, 0};
        seg(1).state.N = 20;
        model.runMigrationModel({&seg(1)}, 1);
        EXPECT_EQ(migrants(1, 2), c.emigrants);
    }
}

TEST_F(DemographicModelTest, EmptierNeighboursReceiveMore) {
    build(test::chain(3));
    emigrateHalf();
    seg(2).state.N = 20;
    seg(3).state.N = 999;  // weight 1001 / 1000 against 1001 / 1 for the empty segment 1

    model.runMigrationModel({&seg(2)}, 1);

    EXPECT_EQ(migrants(2, 1), 9);
    EXPECT_EQ(migrants(2, 3), 0);
}

TEST_F(DemographicModelTest, AbsentAndEmptyCapacitySegments) {
    build(test::chain(3));
    struct Case {
        const char* what;
        bool keep1, keep3;
        int16_t k2;
        int16_t n1, n2, n3;  // sizes after the generation
        int16_t from2to1, from2to3, from1to2;
    };
    // Segments 1 and 2 hold 50, segment 3 is empty, K 1000 unless said otherwise: a kept segment
    // grows from 50 to 54 and 26 of them want to leave.
    const Case cases[] = {
        // 1 is absent: it loses everything and gets nothing; all of 2's emigrants go to 3.
        {"absent populated segment", false, true, 1000, 0, 28, 26, 0, 26, 0},
        // 1 sends its 26 into 2, whose K is 0: 2 keeps its 50, sends nobody and still receives.
        {"kept segment with K 0", true, true, 0, 28, 76, 0, 0, 0, 26},
        // 1 and 3 absent: 2 grows but nobody can leave.
        {"all neighbours absent", false, false, 1000, 0, 54, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TSegment* s : all()) s->state = State{0, 1000, 0, 0};
        seg(1).keep = c.keep1;
        seg(3).keep = c.keep3;
        seg(2).state.K = c.k2;
        seg(1).state.N = 50;
        seg(2).state.N = 50;

        generation();

        EXPECT_EQ(sizeAt(seg(1), 3), c.n1);
        EXPECT_EQ(sizeAt(seg(2), 3), c.n2);
        EXPECT_EQ(sizeAt(seg(3), 3), c.n3);
        EXPECT_EQ(migrants(2, 1), c.from2to1);
        EXPECT_EQ(migrants(2, 3), c.from2to3);
        EXPECT_EQ(migrants(1, 2), c.from1to2);
    }
}

TEST_F(DemographicModelTest, LoneSegmentGrowsWithoutEmigrants) {
    build(test::chain(1), 40);
    seg(1).state.N = 50;
    int16_t previous = 50;
    for (int g = 1; g <= 40; ++g) {
        currentGeneration = g;
        generation();
        ASSERT_EQ(seg(1).state.BilanMigr, 0) << "generation " << g;
        ASSERT_GT(seg(1).state.N, previous) << "generation " << g;
        if (g == 1) {
            EXPECT_EQ(seg(1).state.N, 54);
        }
        previous = seg(1).state.N;
    }
}

TEST_F(DemographicModelTest, UnknownModelTouchesNothing) {
    build(test::chain(2));
    seg(1).state.N = 50;
    for (int32_t m : {0, 5, -1}) {
        try {
            model.runMigrationModel(all(), m);
            ADD_FAILURE() << "model " << m << " ran";
        } catch (const TException& e) {
            EXPECT_EQ(e.message(), "runMigrationModel(): unknown demographic model!");
        }
        EXPECT_EQ(seg(1).state.N, 50);
        EXPECT_EQ(seg(1).state.growthRest, 0);
    }
}

TEST_F(DemographicModelTest, MigrantsBeyondSixteenBitsStopTheSimulation) {
    // Segment 2 holds the maximum with K 0, so it sends nobody; segment 1 pours into it.
    build(test::chain(2));
    seg(1).state = State{30000, 32767, 0, 0};
    seg(2).state = State{32000, 0, 0, 0};
    try {
        generation();
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_NE(e.message().find("segment 2"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("generation 3"), std::string::npos) << e.message();
    }
    EXPECT_EQ(log.text().find("0 > N="), std::string::npos);
}

// Model 1 over the flat state (growth of every cell first, then the split, four neighbours to a
// vector) against the one-pass steps on the segments, over several generations: cells of one to five
// neighbours, an absent one, one without capacity, an empty one, uneven sizes, a positive and a
// negative growth rate and unequal up/down weights, which change on their own, then the growth rate
// does, then some keep marks do. Sizes, balances, growth rests and every stored value must agree exactly.
TEST_F(DemographicModelTest, FlatModelOneAgreesWithTheStepsOnTheSegments) {
    // Five segments meet at node 7 (five neighbours each), then a chain with a side branch.
    const std::vector<SegmentSpec> starAndChain{{1, 1, 7}, {2, 2, 7},  {3, 3, 7},  {4, 4, 7},  {5, 7, 8},
                                                {6, 8, 9}, {7, 10, 9}, {8, 9, 11}, {9, 11, 12}};
    constexpr int32_t kGenerations = 12;
    build(starAndChain, kGenerations);
    // The states after every generation (but in a held run, which keeps them in its flat arrays
    // until released: after the last), and every stored value.
    enum Run { steps, flat, held };
    int16_t scale = 1;
    const auto run = [&](Run how) {
        const int16_t sizes[] = {900, 40, 500, 700, 1000, 300, 5, 0, 2};
        for (TSegment* s : all()) {
            s->state = State{static_cast<int16_t>(sizes[s->id - 1] * scale),
                             static_cast<int16_t>(1000 * scale), 0, 0.25f};
            s->keep = s->id != 3;
        }
        seg(7).state.K = 0;
        seg(1).state.K = static_cast<int16_t>(300 * scale);
        world.stateDB->reset();
        world.settings.migrUpDown = 1.5f;
        DemographicModel fresh{world.settings};
        if (how == held) fresh.holdState(*world.stateDB);
        std::vector<int16_t> counts;
        std::vector<float> rests;
        const auto keepStates = [&] {
            for (const TSegment* s : all()) {
                counts.insert(counts.end(), {s->state.N, s->state.BilanMigr});
                rests.push_back(s->state.growthRest);
            }
        };
        const float growthRate = world.settings.growthRate;
        for (int32_t t = 1; t <= kGenerations; ++t) {
            currentGeneration = t;
            if (t == kGenerations / 3) world.settings.migrUpDown = 0.5f;
            if (t == kGenerations / 2) world.settings.growthRate = growthRate + 0.1f;
            if (t == 2 * kGenerations / 3) {
                seg(3).keep = true;
                seg(6).keep = false;
                if (how == held) fresh.reloadKeep(*world.stateDB);
            }
            if (how != steps) {
                fresh.runGeneration(*world.stateDB, 1, t);
            } else {
                DemographicModel::clearBalances(all());
                fresh.runMigrationModel(all(), 1);
                DemographicModel::applyBalances(all(), t);
            }
            if (how != held || t == kGenerations) {
                if (how == held) fresh.releaseState(*world.stateDB);
                keepStates();
            }
            for (std::size_t slot = 0; slot < world.stateDB->rowLength(); ++slot)
                counts.push_back(world.stateDB->value(t, slot));
        }
        world.settings.growthRate = growthRate;
        return std::make_pair(counts, rests);
    };
    // A negative growth rate shrinks a segment far above its capacity below zero (segment 1). Ten
    // times the sizes and half of every segment leaving: too many emigrants for the balances to be
    // summed unchecked, so each addition is checked, in the one-pass order.
    struct Case {
        float growthRate;
        int16_t scale;
        float colonising, occupied;
    };
    for (const Case c : {Case{0.2f, 1, 0.5f, 0.1f}, Case{-0.5f, 1, 0.5f, 0.1f}, Case{0.2f, 10, 0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.growthRate << " x" << c.scale);
        world.settings.growthRate = c.growthRate;
        world.settings.migrCol = c.colonising;
        world.settings.migrOcc = c.occupied;
        scale = c.scale;
        const auto bySteps = run(steps);
        EXPECT_EQ(run(flat), bySteps);
        // Held, the states of generations before the last are left out of the steps' record.
        const auto byHeld = run(held);
        std::vector<int16_t> counts;
        const std::size_t statesPerGeneration = 2 * all().size();
        const std::size_t perGeneration = statesPerGeneration + world.stateDB->rowLength();
        for (int32_t t = 1; t <= kGenerations; ++t) {
            const auto from = bySteps.first.begin() + std::ptrdiff_t(std::size_t(t - 1) * perGeneration);
            counts.insert(counts.end(), from + std::ptrdiff_t(t == kGenerations ? 0 : statesPerGeneration),
                          from + std::ptrdiff_t(perGeneration));
        }
        EXPECT_EQ(byHeld.first, counts);
        EXPECT_EQ(byHeld.second, std::vector<float>(bySteps.second.end() - std::ptrdiff_t(all().size()),
                                                    bySteps.second.end()));
    }
}

// ---------------------------------------------------------------------------------------------
// The World's loop over whole runs.

class SimulationTest : public ::testing::Test {
protected:
    // Writes the drainage and the sources with the small settings; the test may change settings before
    // build().
    void prepare(const std::vector<SegmentSpec>& segments, int generations,
                 const std::vector<std::pair<int, int>>& sources) {
        test::writeDrainage(dir, world, segments);
        test::useSmallSettings(world, generations);
        dir.write("Pops.txt", sourceFile(sources));
        world.settings.initialPopFile = "Pops.txt";
    }
    void build() {
        world.BuildWorld();
        world.BuildDB();
    }

    TSegment& seg(int id) const { return *world.drainage->findSegment(id); }

    LogCapture log;
    TempDir dir;
    FakeWindow window;
    World world{&window, 1};
};

TEST_F(SimulationTest, TwoSegmentsGenerationByGeneration) {
    prepare(test::chain(2), 2, {{50, 1}});
    world.settings.carrCap = 100;
    build();
    world.SimulateDemography();
    // Generation 1: 1 grows 50 -> 52 (52.38) and sends 14 (rate 0.272) down; 2 is still empty.
    // Generation 2: 1 grows from 38.38 to 40 and sends 16 (rate 0.420); 2 grows 14 -> 15 and sends 7 back.
    const TSegment& s1 = seg(1);
    const TSegment& s2 = seg(2);
    EXPECT_EQ((std::vector<int>{sizeAt(s1, 0), sizeAt(s1, 1), sizeAt(s1, 2)}),
              (std::vector<int>{50, 38, 31}));
    EXPECT_EQ((std::vector<int>{sizeAt(s2, 0), sizeAt(s2, 1), sizeAt(s2, 2)}), (std::vector<int>{0, 14, 24}));
    EXPECT_EQ((std::vector<int>{immigrantsAt(s2, 0, 1), immigrantsAt(s2, 0, 2)}), (std::vector<int>{14, 16}));
    EXPECT_EQ((std::vector<int>{immigrantsAt(s1, 0, 1), immigrantsAt(s1, 0, 2)}), (std::vector<int>{0, 7}));
    EXPECT_EQ(currentGeneration, 2);
    EXPECT_EQ(currentTimeBP, 10000 - 2 * 20);
    EXPECT_FALSE(world.dbFresh);
}

TEST_F(SimulationTest, BalancesAgreeWithTheStoredMigrantsInEveryModel) {
    for (int32_t model : {1, 2, 3, 4}) {
        SCOPED_TRACE(model);
        prepare(tree, 40, {{60, 1}, {30, 4}});
        world.settings.demogModel = model;
        world.settings.migrUpDown = 1.5f;
        build();
        world.SetStartingConditions();
        while (currentGeneration < world.settings.nbGenerations) {
            world.nextGeneration();
            world.IterateCells();
            int32_t balanceSum = 0;
            for (const TSegment* s : world.stateDB->segments) {
                const int32_t g = currentGeneration;
                ASSERT_EQ(s->state.BilanMigr, received(*s, g) - sent(*s, g))
                    << "segment " << s->id << " at " << g;
                ASSERT_EQ(sizeAt(*s, g), s->state.N);
                balanceSum += s->state.BilanMigr;
            }
            ASSERT_EQ(balanceSum, 0) << "generation " << currentGeneration;
        }
        int32_t everReceived = 0;
        for (const TSegment* s : world.stateDB->segments) {
            for (int32_t t = 1; t <= 40; ++t) everReceived += received(*s, t);
        }
        EXPECT_GT(everReceived, 100);
    }
}

// A whole run keeps the states away from the segments between generations; they must be back at its end.
// Generations run one by one keep their states between calls; another command between them (here a
// reset to the starting conditions) must be seen, so the second series repeats the first.
TEST_F(SimulationTest, GenerationsOneByOneStartOverAfterAnotherCommand) {
    prepare(tree, 6, {{60, 1}, {30, 4}});
    build();
    world.SimulateDemography();  // from now on the starting conditions reset every segment
    const auto series = [&] {
        world.SetStartingConditions();
        std::vector<int16_t> sizes;
        for (currentGeneration = 1; currentGeneration <= 6; ++currentGeneration) {
            world.IterateCells();
            for (const TSegment* s : world.stateDB->segments) sizes.push_back(s->state.N);
        }
        return sizes;
    };
    const std::vector<int16_t> first = series();
    EXPECT_EQ(series(), first);
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](int16_t n) { return n > 0; }), 12);
}

TEST_F(SimulationTest, SegmentsHoldTheLastGenerationAfterARun) {
    for (int32_t model : {1, 4}) {
        SCOPED_TRACE(model);
        prepare(tree, 40, {{60, 1}, {30, 4}});
        world.settings.demogModel = model;
        build();
        world.SimulateDemography();
        const int32_t last = world.settings.nbGenerations;
        for (const TSegment* s : world.stateDB->segments) {
            ASSERT_EQ(s->state.N, sizeAt(*s, last)) << "segment " << s->id;
            ASSERT_EQ(s->state.BilanMigr, received(*s, last) - sent(*s, last)) << "segment " << s->id;
        }
    }
}

TEST_F(SimulationTest, DeterministicModelRepeatsExactly) {
    prepare(tree, 30, {{60, 1}, {30, 4}});
    world.settings.migrUpDown = 2;
    build();
    world.SimulateDemography();
    const auto first = snapshot(world);
    EXPECT_NE(log.text().find("(first time) ..."), std::string::npos);
    log.clear();
    world.SimulateDemography();
    EXPECT_NE(log.text().find("(resetting) ..."), std::string::npos);
    EXPECT_EQ(snapshot(world), first);
}

TEST_F(SimulationTest, StochasticModelsRepeatWithTheSameSeedOnly) {
    prepare(tree, 30, {{60, 1}, {30, 4}});
    build();
    const auto run = [&](int32_t model, int32_t seed) {
        world.settings.demogModel = model;
        resetRandomState();
        initialize_ran3(-seed);
        world.SimulateDemography();
        return snapshot(world);
    };
    const auto deterministic = run(1, 1);
    for (int32_t model : {2, 3, 4}) {
        SCOPED_TRACE(model);
        const auto first = run(model, 17);
        EXPECT_EQ(run(model, 17), first);
        EXPECT_NE(run(model, 18), first);
        EXPECT_NE(first, deterministic);
    }
}

TEST_F(SimulationTest, OnALoneSegmentOnlyStochasticGrowthDraws) {
    // Without a neighbour nothing is split, so the stochastic split cannot change anything.
    prepare(test::chain(1), 30, {{20, 1}});
    build();
    const auto run = [&](int32_t model) {
        world.settings.demogModel = model;
        world.SimulateDemography();
        return snapshot(world);
    };
    const auto deterministic = run(1);
    EXPECT_EQ(run(3), deterministic);
    EXPECT_NE(run(2), deterministic);
    EXPECT_NE(run(4), deterministic);
}

TEST_F(SimulationTest, ZeroGenerationsSetOnlyTheStartingConditions) {
    prepare(test::chain(2), 0, {{50, 1}});
    build();
    log.clear();
    world.SimulateDemography();
    const std::string text = log.text();
    EXPECT_EQ(text.rfind("\nSet starting conditions ... (first time) ...", 0), 0u) << text;
    EXPECT_NE(text.find("\nSet starting conditions ... done (Duration: "), std::string::npos) << text;
    const auto start = text.find("\n\nDemography simulation over 0 generations ...");
    ASSERT_NE(start, std::string::npos) << text;
    EXPECT_NE(text.find("\nDemography simulation done (Duration: ", start), std::string::npos) << text;
    EXPECT_EQ(currentGeneration, 0);
    EXPECT_EQ(sizeAt(seg(1), 0), 50);
    EXPECT_TRUE(window.displayTimes.empty());
    EXPECT_EQ(window.messagePumps, 0);
}

TEST_F(SimulationTest, MoreGenerationsGrowTheDatabaseAndTheSlider) {
    prepare(test::chain(2), 10, {{50, 1}});
    build();
    world.SimulateDemography();
    EXPECT_EQ(window.sliderStarts, 0);

    world.settings.nbGenerations = 20;
    log.clear();
    world.SimulateDemography();
    EXPECT_NE(log.text().find("\nResize db from 10 to 20 generations!"), std::string::npos) << log.text();
    EXPECT_EQ(world.stateDB->nbGenerations, 20);
    EXPECT_EQ(window.sliderStarts, 1);
    EXPECT_EQ(window.sliderMin, 10000);
    EXPECT_EQ(window.sliderMax, 10000 - 20 * 20);
    EXPECT_EQ(window.sliderGenerations, 20);
    // Generation 20 lies beyond the first database: sizes and migrants must land in the grown one.
    EXPECT_GT(sizeAt(seg(2), 20), 0);
    EXPECT_GT(immigrantsAt(seg(2), 0, 20), 0);
    EXPECT_GT(immigrantsAt(seg(1), 0, 20), 0);
    EXPECT_EQ(currentGeneration, 20);
}

TEST_F(SimulationTest, WindowIsRefreshedAtItsIntervalOnly) {
    prepare(test::chain(2), 25, {{50, 1}});
    build();
    window.refresh = 10;
    world.SimulateDemography();
    EXPECT_EQ(window.displayTimes, (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(window.messagePumps, 25);
    EXPECT_TRUE(window.images.empty());
}

TEST_F(SimulationTest, DensityImagesAreNumberedByGeneration) {
    prepare(test::chain(2), 120, {{50, 1}});
    build();
    window.densityBitmap = true;
    window.bitmapEvery = 50;
    world.SimulateDemography();
    const std::string folder = dir.folder() + "DemographyOutput/Density/";
    ASSERT_EQ(window.images.size(), 2u);
    EXPECT_EQ(window.images[0].first, Density);
    EXPECT_EQ(window.images[0].second, folder + "Density_050.bmp");
    EXPECT_EQ(window.images[1].first, Density);
    EXPECT_EQ(window.images[1].second, folder + "Density_100.bmp");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(SimulationTest, AllThreeImageSeriesInTheirOrder) {
    prepare(test::chain(2), 10, {{50, 1}});
    build();
    window.densityBitmap = window.migrationBitmap = window.occupationBitmap = true;
    window.bitmapEvery = 10;
    world.SimulateDemography();
    const std::string out = dir.folder() + "DemographyOutput/";
    ASSERT_EQ(window.images.size(), 3u);
    EXPECT_EQ(window.images[0], std::make_pair(Density, out + "Density/Density_10.bmp"));
    EXPECT_EQ(window.images[1], std::make_pair(Migration, out + "Migration/Migration_10.bmp"));
    EXPECT_EQ(window.images[2], std::make_pair(Occupation, out + "Occupation/Occupation_10.bmp"));
}

TEST_F(SimulationTest, ZeroIntervalStopsTheRunAndKeepsWhatWasComputed) {
    prepare(test::chain(2), 5, {{50, 1}});
    build();
    world.SimulateDemography();
    const int16_t atOne = sizeAt(seg(1), 1);
    const int16_t atTwo = sizeAt(seg(1), 2);
    ASSERT_GT(atTwo, 0);

    struct Case {
        const char* what;
        int refresh;
        bool density;
        int bitmapEvery;
    };
    for (const Case& c : {Case{"refresh 0", 0, false, 50}, Case{"image interval 0", 10, true, 0}}) {
        SCOPED_TRACE(c.what);
        window.refresh = c.refresh;
        window.densityBitmap = c.density;
        window.bitmapEvery = c.bitmapEvery;
        EXPECT_EQ(failureOf(world), "SimulateDemography() did not work!");
        EXPECT_EQ(currentGeneration, 1);
        EXPECT_EQ(sizeAt(seg(1), 1), atOne);
        EXPECT_EQ(sizeAt(seg(1), 2), 0) << "generation 2 was never computed";
        EXPECT_FALSE(world.dbFresh);
    }

    // An image interval nobody reads may be anything.
    window.refresh = 1;
    window.densityBitmap = false;
    window.bitmapEvery = 0;
    world.SimulateDemography();
    EXPECT_EQ(sizeAt(seg(1), 2), atTwo);
}

TEST_F(SimulationTest, FailureInAFreshRunKeepsTheDatabaseFresh) {
    prepare(test::chain(2), 5, {{50, 1}});
    build();
    window.refresh = 0;
    EXPECT_EQ(failureOf(world), "SimulateDemography() did not work!");
    EXPECT_TRUE(world.dbFresh);
    window.refresh = 1;
    log.clear();
    world.SimulateDemography();
    EXPECT_NE(log.text().find("(first time) ..."), std::string::npos);
}

TEST_F(SimulationTest, FailuresBeforeAndAtTheFirstGeneration) {
    prepare(test::chain(2), 5, {{50, 1}});
    world.BuildWorld();
    EXPECT_EQ(failureOf(world), "Starting conditions couldn't be set!");

    world.BuildDB();
    world.settings.demogModel = 5;
    EXPECT_EQ(failureOf(world), "runMigrationModel(): unknown demographic model!");
    EXPECT_EQ(currentGeneration, 1);
    EXPECT_EQ(sizeAt(seg(1), 1), 0);

    world.settings.demogModel = 1;
    world.settings.dynamicEnvironment = true;  // the drainage was built without its maps
    EXPECT_EQ(failureOf(world), "SimulateDemography() did not work!");
    EXPECT_EQ(currentGeneration, 1);
}

TEST_F(SimulationTest, SizesBeyondSixteenBitsStopTheRunNamingSegmentAndGeneration) {
    // Full segments 1 and 2 pour mostly downstream into 3, which sends only its own emigrants back.
    prepare(confluenceAndMouth, 5, {{32000, 1}, {32000, 2}, {32000, 3}});
    world.settings.carrCap = 32000;
    world.settings.migrUpDown = 0.1f;
    build();
    const std::string message = failureOf(world);
    EXPECT_NE(message.find("segment 3 "), std::string::npos) << message;
    EXPECT_NE(message.find("generation 1"), std::string::npos) << message;
    EXPECT_NE(message.find("32767"), std::string::npos) << message;
    EXPECT_EQ(log.text().find("0 > N="), std::string::npos);
}

TEST_F(SimulationTest, PoissonDrawsBeyondSixteenBitsStopTheRun) {
    // A full segment at the largest count draws above it about every other generation.
    prepare(test::chain(1), 50, {{32767, 1}});
    world.settings.carrCap = 32767;
    world.settings.demogModel = 2;
    build();
    const std::string message = failureOf(world);
    EXPECT_NE(message.find("segment 1 "), std::string::npos) << message;
    EXPECT_NE(message.find("generation " + std::to_string(currentGeneration)), std::string::npos) << message;
    EXPECT_EQ(log.text().find("0 > N="), std::string::npos);
    for (int t = 0; t < currentGeneration; ++t) EXPECT_GT(sizeAt(seg(1), t), 30000) << t;
}

TEST_F(SimulationTest, DynamicMapsApplyAtTheFirstGenerationThatReachesThem) {
    // Chain of 8 with sources on 1, 4 and 8: 8 goes at once, 1 and 4 at 5, 6 at 50; 8 returns at 30.
    prepare(test::chain(8), 60, {{50, 1}, {50, 4}, {50, 8}});
    dir.write("env.txt", "5 a.txt\n5 b.txt\n0 c.txt\n50 d.txt\n30 e.txt\n");
    dir.write("a.txt", "a\n0\n1\n");
    dir.write("b.txt", "b\n0\n4\n");
    dir.write("c.txt", "c\n0\n8\n");
    dir.write("d.txt", "d\n0\n6\n");
    dir.write("e.txt", "e\n1\n8\n");
    world.settings.dynamicEnvironment = true;
    world.settings.dynamicEnvFile = "env.txt";
    build();
    world.SimulateDemography();

    // Populated before `from`, empty from `from` to `to`.
    const auto lost = [&](int id, int from, int to) {
        SCOPED_TRACE("segment " + std::to_string(id));
        EXPECT_GT(sizeAt(seg(id), from - 1), 0);
        for (int t = from; t <= to; ++t) ASSERT_EQ(sizeAt(seg(id), t), 0) << "generation " << t;
    };
    lost(8, 1, 29);
    lost(1, 5, 60);
    lost(4, 5, 60);
    lost(6, 50, 60);
    EXPECT_EQ(immigrantsAt(seg(1), 0, 20), 0);

    int laterSize = 0;
    for (int t = 30; t <= 60; ++t) laterSize += sizeAt(seg(8), t);
    EXPECT_GT(laterSize, 0) << "segment 8 is colonised again after 30";
}

TEST_F(SimulationTest, ImmigrantsSeriesOfOneSegment) {
    prepare(test::chain(3), 4, {{50, 2}});
    build();
    world.SimulateDemography();
    world.outputBaseName = "run";
    world.writeImmigrants(seg(3));
    std::string expected = "Generation Immigrants\n";
    for (int t = 1; t <= 4; ++t)
        expected += std::to_string(t) + " " + std::to_string(received(seg(3), t)) + "\n";
    EXPECT_EQ(test::readFile(dir.file("run_Immigrants_3.nm")), expected);
    EXPECT_GT(received(seg(3), 1), 0);
}

}  // namespace
}  // namespace vandrel
