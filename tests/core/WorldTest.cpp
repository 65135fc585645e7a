// The World's build steps, its clock and its output names.
#include <gtest/gtest.h>

#include "core/World.h"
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
using test::TempDir;

// A Y of three segments:  1 --.
//                              >-- 3
//                         2 --'
const std::vector<test::SegmentSpec> confluence{{1, 1, 3}, {2, 2, 3}, {3, 3, 4}};

// Runs a World through building its drainage, building its state database, moving its clock and
// naming its output, and checks both results and failures. Most tests first write input files into
// a temporary directory with writeDrainage, then call BuildWorld, and BuildDB after it where the
// database matters. Messages are read back from the captured log or from the thrown TException.
// GoogleTest creates a new fixture for each test, so settings changed on world do not carry over.
class WorldTest : public ::testing::Test {
protected:
    LogCapture log;
    FakeWindow window;
    // Takes the address of window, so window must stay declared above it: members are built in
    // this order and destroyed in reverse.
    World world{&window, 7};
    TempDir dir;
};

TEST_F(WorldTest, BuildsTheDrainageAndLogsItsSize) {
    test::writeDrainage(dir, world, confluence);
    log.clear();
    world.BuildWorld();
    ASSERT_TRUE(world.drainage);
    EXPECT_EQ(world.drainage->size(), 3);
    EXPECT_FALSE(world.inputDrainage);
    const std::string text = log.text();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("\nBuild World ...\n", 0), 0u) << text;
    EXPECT_NE(text.find("Build world done (Duration: "), std::string::npos);
    EXPECT_NE(text.find("; Segments: 3)\n"), std::string::npos);
    EXPECT_EQ(text.find("meter"), std::string::npos);
}

TEST_F(WorldTest, FailedBuildLeavesNoDrainageAndTheWorldUsable) {
    test::writeDrainage(dir, world, confluence);
    world.BuildWorld();
    world.BuildDB();

    // The second build fails after a good one, so the checks below show that the old drainage and
    // database are dropped rather than kept beside the new settings.
    world.settings.segmentFile = "missing.txt";
    EXPECT_THROW(world.BuildWorld(), TException);
    EXPECT_FALSE(world.drainage);
    EXPECT_FALSE(world.stateDB);
    EXPECT_FALSE(world.dbFresh);

    world.settings.segmentFile = "Segments.txt";
    world.BuildWorld();
    world.BuildDB();
    EXPECT_EQ(world.stateDB->nbCells, 3);
}

TEST_F(WorldTest, DrainageWithoutSegmentsIsRefused) {
    test::writeDrainage(dir, world, confluence);
    // Replaces the segment file with one whose header announces 0 segments and has no rows.
    dir.write("Segments.txt", "Title\nDate\nSegments: 0\nSegID\tFNode\tTNode\tLength\tLon\tLat\t");
    try {
        world.BuildWorld();
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_EQ(e.message(), "The drainage contains no segments!");
    }
    EXPECT_FALSE(world.drainage);
}

TEST_F(WorldTest, BuildDBCreatesThenResetsTheDatabase) {
    test::writeDrainage(dir, world, confluence);
    test::useSmallSettings(world, 25);
    world.BuildWorld();
    // Drops the BuildWorld messages, so that the prefix check below starts at the output of
    // BuildDB.
    log.clear();
    world.BuildDB();
    EXPECT_TRUE(world.dbFresh);
    EXPECT_EQ(log.text().rfind("\nCreate DB for 3 segments and 25 generations ... done. (Duration: ", 0), 0u)
        << log.text();
    EXPECT_EQ(log.text().back(), '\n');

    TSegment* s = world.drainage->findSegment(2);
    // Stores a non-zero size at generation 25, the last one, so that reading 0 later proves the
    // reset reached the end of the range.
    s->state.N = 9;
    StateDB::recordSize(*s, 25);
    const StateDB* db = world.stateDB.get();
    world.BuildDB();
    EXPECT_EQ(world.stateDB.get(), db) << "a second BuildDB resets the database it has";
    EXPECT_EQ(sizeAt(*s, 25), 0);
}

TEST_F(WorldTest, DatabaseTooLargeForMemoryIsAClearError) {
    test::writeDrainage(dir, world, test::chain(1000));
    // 1000 segments by 1000000000 generations makes 10^12 pairs. BuildWorld still succeeds with
    // this setting; the refusal comes from BuildDB.
    world.settings.nbGenerations = 1000000000;
    world.BuildWorld();
    try {
        world.BuildDB();
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_NE(e.message().find("1000 segments and 1000000000 generations needs"), std::string::npos)
            << e.message();
    }
    EXPECT_FALSE(world.stateDB);
    // A smaller count is enough to recover; the drainage is still there and needs no second
    // BuildWorld.
    world.settings.nbGenerations = 10;
    world.BuildDB();
    EXPECT_EQ(world.stateDB->nbGenerations, 10);
}

TEST_F(WorldTest, NegativeNumberOfGenerationsIsRefused) {
    test::writeDrainage(dir, world, confluence);
    world.settings.nbGenerations = -5;
    world.BuildWorld();
    EXPECT_THROW(world.BuildDB(), TException);
}

TEST_F(WorldTest, ClockNeedsADrainageAndFollowsTheGenerationTime) {
    // The unary plus turns each lambda into a plain function pointer, giving both the one type the
    // braced list needs. Before BuildWorld, drainage is empty and get() yields null.
    for (const auto& call : {+[](World& w) { w.getTime(w.drainage.get()); },
                             +[](World& w) { w.setTime(w.drainage.get(), 3); }}) {
        EXPECT_THROW(call(world), TException);
    }
    try {
        world.setTime(nullptr, 1);
    } catch (const TException& e) {
        EXPECT_EQ(e.message(), "setTime(): no segments are created!");
    }
    try {
        world.getTime(nullptr);
    } catch (const TException& e) {
        EXPECT_EQ(e.message(), "getTime(): no segments are created!");
    }

    test::writeDrainage(dir, world, confluence);
    world.settings.realTimeBP = 12000;
    world.settings.generationTime = 25;
    world.BuildWorld();
    // Time BP counts down as generations go up: 12000 - 4 * 25 = 11900. One step forward gives
    // 11875, and two steps back reach generation 3 at 12000 - 75 = 11925.
    world.setTime(world.drainage.get(), 4);
    EXPECT_EQ(currentGeneration, 4);
    EXPECT_EQ(currentTimeBP, 11900);
    world.nextGeneration();
    EXPECT_EQ(world.getTime(world.drainage.get()), 5);
    EXPECT_EQ(currentTimeBP, 11875);
    world.previousGeneration();
    world.previousGeneration();
    EXPECT_EQ(currentGeneration, 3);
    EXPECT_EQ(currentTimeBP, 11925);
}

TEST_F(WorldTest, GeneticOutputNameTakesTheBasesOfBothFiles) {
    struct Case {
        const char* project;
        const char* samples;
        int dataType;
        const char* expected;
    };
    // Each name is project base, sample base and data type joined by underscores. Both slash
    // styles end a directory, only the last extension goes (rhone.v2.txt gives rhone.v2), and a
    // dot inside a directory name, as in a/b.c/proj, does not count.
    const Case cases[] = {
        {"runs/p1.txt", "data/GeneSamples.sam", 2, "p1_GeneSamples_DNA"},
        {"settings", "GeneSamples.sam", 2, "settings_GeneSamples_DNA"},
        {"C:\\runs\\rhone.v2.txt", "samples", 0, "rhone.v2_samples_MICROSAT"},
        {"a/b.c/proj", "x.y/s.sam", 4, "proj_s_SNP"},
    };
    for (const Case& c : cases) {
        world.settings.projectFileName = c.project;
        world.settings.sampleFile = c.samples;
        world.settings.setDataType(c.dataType);
        EXPECT_EQ(world.geneticOutputName(), c.expected) << c.project;
    }
}

}  // namespace
}  // namespace vandrel
