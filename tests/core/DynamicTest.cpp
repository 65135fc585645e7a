// The dynamic environment: its files, the failures they can cause, applying maps to the keep marks
// and the presence of a segment at a generation, also through the origin links of a cut drainage.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/World.h"
#include "demography/Dynamic.h"
#include "network/Drainage.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/OutputPath.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::FakeWindow;
using test::LogCapture;
using test::TempDir;

using Ids = std::vector<int32_t>;

// A map file: name line, present line, then the ids text as given.
std::string mapText(const std::string& name, const std::string& present, const std::string& ids) {
    return name + "\n" + present + "\n" + ids;
}

// Segments 1 ... 8 in a chain, segment 8 the mouth.
class DynamicTest : public ::testing::Test {
protected:
    // Writes the drainage files but builds nothing: a test first writes the map files it needs,
    // then calls build() or buildFailure(), which add env.txt.
    void SetUp() override {
        test::writeDrainage(dir, world, test::chain(8));
        world.settings.dynamicEnvironment = true;
        world.settings.dynamicEnvFile = "env.txt";
    }

    // The result lives inside world.drainage, so it is good until that drainage is rebuilt or
    // replaced. Tests that build several times take the reference anew after each call.
    const TDynamicVector& build(const std::string& environment) {
        dir.write("env.txt", environment);
        world.BuildWorld();
        return *world.drainage->dynamic;
    }

    // Writes env.txt whatever file the settings name, which lets a test point the settings
    // elsewhere and still call this. An exception of another type passes through and fails the
    // test. A build that succeeds gives "no failure", which then shows up in the comparison with
    // the expected message.
    std::string buildFailure(const std::string& environment) {
        dir.write("env.txt", environment);
        try {
            world.BuildWorld();
        } catch (const TException& e) {
            return e.message();
        }
        return "no failure";
    }

    bool keep(int32_t id) const { return world.drainage->findSegment(id)->keep; }

    // Members are destroyed in reverse order, so world goes before the window it was given a
    // pointer to, and the log capture outlives them both.
    LogCapture log;
    TempDir dir;
    FakeWindow window;
    World world{&window, 1};
};

TEST_F(DynamicTest, MapsAreSortedByGenerationKeepingFileOrderAmongEquals) {
    dir.write("late.txt", mapText("late", "0", "1"));
    dir.write("first.txt", mapText("first", "0", "2"));
    dir.write("second.txt", mapText("second", "1", "3"));
    // The file order is 300, 100, 100. Sorting must bring "late" to the end and leave "first"
    // ahead of "second", which share generation 100.
    const TDynamicVector& dynamic = build("300 late.txt\n100 first.txt\n100 second.txt\n");

    ASSERT_EQ(dynamic.count, 3);
    ASSERT_EQ(dynamic.maps.size(), 3u);
    EXPECT_EQ(dynamic.maps[0].name, "first");
    EXPECT_EQ(dynamic.maps[0].generation, 100);
    EXPECT_EQ(dynamic.maps[1].name, "second");
    EXPECT_EQ(dynamic.maps[1].generation, 100);
    EXPECT_EQ(dynamic.maps[2].name, "late");
    EXPECT_EQ(dynamic.maps[2].generation, 300);
    // The path is the folder and the name joined with nothing between them, so the folder text has
    // to end in its own separator.
    EXPECT_EQ(dynamic.maps[2].path, dir.folder() + "late.txt");
    EXPECT_EQ(dynamic.drainage, world.drainage.get());
}

TEST_F(DynamicTest, ManyMapsAtFewGenerationsKeepTheirFileOrder) {
    // Enough maps that an unstable sort would shuffle equal generations.
    std::string environment;
    // The map's name is its place in the file. Generations run 0, 100, 200, 0, ... since i * 7 % 3
    // cycles through 0, 1, 2, which puts 20 maps on each of three generations.
    for (int i = 0; i < 60; ++i) {
        const std::string name = "m" + std::to_string(i) + ".txt";
        dir.write(name, mapText(std::to_string(i), "1", ""));
        environment += std::to_string((i * 7) % 3 * 100) + " " + name + "\n";
    }
    const TDynamicVector& dynamic = build(environment);
    ASSERT_EQ(dynamic.count, 60);
    for (std::size_t i = 1; i < dynamic.maps.size(); ++i) {
        const TDynamic& before = dynamic.maps[i - 1];
        const TDynamic& after = dynamic.maps[i];
        ASSERT_LE(before.generation, after.generation);
        if (before.generation == after.generation) {
            // Rising names within one generation mean the file order survived the sort.
            EXPECT_LT(std::stoi(before.name), std::stoi(after.name));
        }
    }
}

TEST_F(DynamicTest, LogsTheEnvironmentFileAndItsDuration) {
    dir.write("a.txt", mapText("a", "1", ""));
    build("10 a.txt\n");
    const std::string text = log.text();
    const std::string title =
        "\n\t\tRead dynamic envionment '" + dir.folder() + "env.txt' ... done. (Duration: ";
    // The measured time differs from run to run, so the text before it and the unit after it are
    // searched for separately, the second search starting where the first matched.
    const auto at = text.find(title);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(" sec)\n", at), std::string::npos) << text;
}

TEST_F(DynamicTest, EnvironmentLinesThatNameNoMapAreSkipped) {
    dir.write("a.txt", mapText("A", "1", "1"));
    dir.write("b.txt", mapText("B", "1", "1"));
    struct Case {
        const char* label;
        std::string environment;
        std::vector<std::pair<int32_t, std::string>> expected;  // generation, map name
    };
    // A comment is cut off before the name is looked for, so "20 // b.txt" names no map.
    // 2147483647 is the largest int32_t and is kept; 2147483648 is one too many and its line is
    // dropped. A minus sign must touch its digits: "-5" is a generation, "- 5" is not.
    const std::vector<Case> cases{
        {"comments and blank lines",
         "// environment of the test\n\n   \n10 a.txt // first ice\n\t20\tb.txt\t// second\n",
         {{10, "A"}, {20, "B"}}},
        {"no file name", "10\n20 // b.txt\n30 b.txt\n", {{30, "B"}}},
        {"not starting with a number", "a.txt 10\nx10 a.txt\n- 5 a.txt\n40 a.txt\n", {{40, "A"}}},
        {"number too large for 32 bits",
         "99999999999 a.txt\n2147483648 a.txt\n2147483647 b.txt\n",
         {{2147483647, "B"}}},
        {"negative generation", "-5 a.txt\n", {{-5, "A"}}},
        {"CRLF line ends", "10 a.txt\r\n\r\n20 b.txt\r\n", {{10, "A"}, {20, "B"}}},
        {"no line feed after the last line", "10 a.txt\n20 b.txt", {{10, "A"}, {20, "B"}}},
        {"empty file", "", {}},
        {"only a comment", "// nothing here", {}},
    };
    // All cases build in the same world, so a build must not keep maps from the one before: the
    // empty file has to give none right after a case that gave two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TDynamicVector& dynamic = build(c.environment);
        ASSERT_EQ(dynamic.maps.size(), c.expected.size());
        EXPECT_EQ(dynamic.count, static_cast<int32_t>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(dynamic.maps[i].generation, c.expected[i].first);
            EXPECT_EQ(dynamic.maps[i].name, c.expected[i].second);
        }
    }
}

TEST_F(DynamicTest, MapFileContents) {
    struct Case {
        const char* label;
        std::string content;
        std::string name;
        bool present;
        Ids ids;
    };
    const std::vector<Case> cases{
        {"absent map", mapText("Glacier", "0", "5 3\n4\n"), "Glacier", false, {3, 4, 5}},
        {"name comment and trailing blanks removed",
         mapText("  Ice sheet \t // from the atlas", "1", "2"),
         "Ice sheet",
         true,
         {2}},
        {"rest of line 2 ignored", mapText("m", "1 6 7 // present", "2"), "m", true, {2}},
        {"0 and ids outside the drainage left out", mapText("m", "0", "0 9 -3 4 100 1"), "m", false, {1, 4}},
        {"ids across lines and tabs, no final line feed",
         mapText("m", "1", "8\t\t2\n\n  6"),
         "m",
         true,
         {2, 6, 8}},
        {"CRLF line ends", "m\r\n1\r\n3\r\n5\r\n", "m", true, {3, 5}},
        {"line 2 holds 2", mapText("m", "2", "1 2 3"), "m", false, {}},
        {"line 2 holds no number", mapText("m", "yes", "1 2 3"), "m", false, {}},
        {"only a name line", "m\n", "m", false, {}},
        {"empty file", "", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The same file name is rewritten for each case, so the contents must be read again at
        // each build.
        dir.write("m.txt", c.content);
        const TDynamicVector& dynamic = build("1 m.txt\n");
        ASSERT_EQ(dynamic.maps.size(), 1u);
        EXPECT_EQ(dynamic.maps[0].name, c.name);
        EXPECT_EQ(dynamic.maps[0].present, c.present);
        EXPECT_EQ(dynamic.maps[0].segmentIds, c.ids);
    }
}

TEST_F(DynamicTest, BinaryJunkReadsAsNothing) {
    std::string junk;
    for (int round = 0; round < 40; ++round) {
        // Bytes above 127 turn negative where char is signed, so the readers meet negative
        // characters as well as zero bytes. After each line feed (10) come 11, 12, 13 and then 14,
        // so no line begins with a number.
        for (int byte = 0; byte < 256; ++byte) junk += static_cast<char>(byte);
    }
    dir.write("junk.txt", junk);
    const TDynamicVector& fromJunk = build(junk);
    EXPECT_EQ(fromJunk.count, 0);

    // As a map file, the same bytes have a second line that starts with no number, so no ids are
    // read, but the environment line still yields its entry.
    const TDynamicVector& junkMap = build("7 junk.txt\n");
    ASSERT_EQ(junkMap.count, 1);
    EXPECT_TRUE(junkMap.maps[0].segmentIds.empty());
}

TEST_F(DynamicTest, FailuresNameTheMapBeingRead) {
    dir.write("a.txt", mapText("a", "0", "1"));
    // The message gives the name as spelled in the environment file, without the folder. In the
    // first case a.txt is read without trouble before the failure, so the name must have moved on
    // to missing.txt.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"100 a.txt\n200 missing.txt\n", "Reading dynamic maps'missing.txt'!"},
        {"100 maps/ice.txt\n", "Reading dynamic maps'maps/ice.txt'!"},
        {"100 .\n", "Reading dynamic maps'.'!"},  // a folder is no map file
    };
    for (const auto& [environment, message] : cases) {
        SCOPED_TRACE(environment);
        EXPECT_EQ(buildFailure(environment), message);
        // A failed build leaves the world with no drainage at all, not with one that lacks its
        // maps.
        EXPECT_FALSE(world.drainage);
    }
}

// An id that cannot be read would silently drop every id after it.
TEST_F(DynamicTest, AnIdThatCannotBeReadNamesTheMapFileAndLine) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {mapText("m", "1", "3\nx 5"), "line 4: segment id 'x' is not a number!"},
        {mapText("m", "0", "3 12,5"), "line 3: segment id '12,5' is not a number!"},
        {mapText("m", "1", "3\n\n99999999999 5"), "line 5: segment id '99999999999' is out of range!"},
    };
    for (const auto& [content, where] : cases) {
        SCOPED_TRACE(content);
        dir.write("m.txt", content);
        EXPECT_EQ(buildFailure("1 m.txt\n"),
                  "Reading dynamic maps'm.txt'! Map file '" + dir.folder() + "m.txt', " + where);
        EXPECT_FALSE(world.drainage);
    }
}

TEST_F(DynamicTest, AMapNamedOnManyLinesIsReadOnce) {
    // An empty environment gives a drainage with segments 1 ... 8 and no maps. The text is then
    // read directly with a loader of the test's own, which makes the number of loads visible; no
    // folder "maps/" is needed.
    build("");
    TSegmentVector& drainage = *world.drainage;
    std::string environment;
    // Generations are written from 2000 down to 1, so the sort has to reverse them.
    for (int g = 2000; g > 0; --g) environment += std::to_string(g) + " ice.txt\n";
    environment += "5 thaw.txt\n";
    std::vector<std::string> loaded;
    const auto dynamic =
        readDynamicEnvironmentText(drainage, environment, "maps/", [&](const std::string& path) {
            loaded.push_back(path);
            return path == "maps/ice.txt" ? mapText("ice", "0", "1 2 3") : mapText("thaw", "1", "2");
        });
    // One load per file, in order of first mention, although 2001 lines name the two files.
    EXPECT_EQ(loaded, (std::vector<std::string>{"maps/ice.txt", "maps/thaw.txt"}));
    ASSERT_EQ(dynamic->count, 2001);
    EXPECT_EQ(dynamic->maps[0].generation, 1);
    // Generation 5 occurs twice: ice.txt takes index 4 and thaw.txt, named later in the file,
    // index 5. From there on index and generation agree, so generation 2000 is at index 2000.
    EXPECT_EQ(dynamic->maps[5].name, "thaw");
    EXPECT_EQ(dynamic->maps[5].generation, 5);
    EXPECT_EQ(dynamic->maps[2000].generation, 2000);
    EXPECT_EQ(dynamic->maps[2000].segmentIds, (Ids{1, 2, 3}));
    EXPECT_EQ(dynamic->maps[2000].path, "maps/ice.txt");
}

// Other spellings of one file's path, a link to it among them, name one map.
TEST_F(DynamicTest, AMapIsReadOnceUnderEveryNameOfItsFile) {
    // Real files are needed here, as the file system decides whether two paths lead to one file.
    // The folder "sub" has to exist for "sub/../ice.txt" to resolve.
    build("");
    dir.write("ice.txt", mapText("ice", "0", "1 2 3"));
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("ice.txt"), dir.file("link.txt"));
    std::string environment;
    for (int g = 1; g <= 500; ++g) {
        for (const char* name : {"ice.txt", "./ice.txt", "sub/../ice.txt", "link.txt"})
            environment += std::to_string(g) + " " + name + "\n";
    }
    int loads = 0;
    const auto dynamic =
        readDynamicEnvironmentText(*world.drainage, environment, dir.folder(), [&](const std::string& path) {
            ++loads;
            return test::readFile(path);
        });
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(dynamic->count, 2000);
    // 500 generations with four spellings each give 2000 entries. The last one came in through
    // link.txt and must still carry the ids of the single load.
    EXPECT_EQ(dynamic->maps[1999].segmentIds, (Ids{1, 2, 3}));
}

TEST_F(DynamicTest, MissingEnvironmentFileNamesNoMap) {
    world.settings.dynamicEnvFile = "absent.txt";
    // buildFailure() does write env.txt, but the settings name another file. The quotes are empty
    // because the failure comes before any map is begun.
    EXPECT_EQ(buildFailure(""), "Reading dynamic maps''!");
    EXPECT_FALSE(world.drainage);

    world.settings.dynamicEnvFile = "";  // the project folder itself
    EXPECT_EQ(buildFailure(""), "Reading dynamic maps''!");
}

TEST_F(DynamicTest, ApplyMapSetsTheKeepMarksOfItsSegments) {
    dir.write("off.txt", mapText("off", "0", "2 4 7 4"));
    dir.write("back.txt", mapText("back", "1", "4"));
    dir.write("noop.txt", mapText("noop", "2", "1 2 3 4 5 6 7 8"));
    const TDynamicVector& dynamic = build("10 off.txt\n20 back.txt\n30 noop.txt\n");

    // Maps are applied in turn, each changing the marks of the segments it names and leaving the
    // rest as earlier maps set them. The first names 4 twice, which must act like once.
    dynamic.applyMap(dynamic.maps[0]);
    for (int32_t id = 1; id <= 8; ++id) EXPECT_EQ(keep(id), id != 2 && id != 4 && id != 7) << id;

    dynamic.applyMap(dynamic.maps[1]);
    for (int32_t id = 1; id <= 8; ++id) EXPECT_EQ(keep(id), id != 2 && id != 7) << id;

    dynamic.applyMap(dynamic.maps[2]);
    for (int32_t id = 1; id <= 8; ++id) EXPECT_EQ(keep(id), id != 2 && id != 7) << id;
}

TEST_F(DynamicTest, PresentAtFollowsTheLastMapReachedThatNamesTheSegment) {
    dir.write("away.txt", mapText("away", "0", "5"));
    dir.write("back.txt", mapText("back", "1", "5"));
    dir.write("again.txt", mapText("again", "0", "5 6"));
    dir.write("undo.txt", mapText("undo", "1", "6"));
    // Segment 5 is absent from 100, back from 200 and absent again from 300. Segment 6 is taken
    // away and restored at 300. The test applies no map, so the answers have to come from the maps
    // and not from the keep marks.
    const TDynamicVector& dynamic = build("100 away.txt\n200 back.txt\n300 again.txt\n300 undo.txt\n");
    const TSegment& five = *world.drainage->findSegment(5);
    const TSegment& six = *world.drainage->findSegment(6);
    const TSegment& four = *world.drainage->findSegment(4);

    // Each change is probed on both sides: a map counts from its own generation on, so 99 is still
    // present and 100 is not. Before the first map, even at -1, a segment is present.
    const std::vector<std::pair<int32_t, bool>> fiveAt{{-1, true},   {99, true},  {100, false}, {150, false},
                                                       {199, false}, {200, true}, {250, true},  {300, false}};
    for (const auto& [generation, present] : fiveAt)
        EXPECT_EQ(dynamic.presentAt(five, generation), present) << generation;
    // At 300 the later map of the file, not the earlier, decides.
    EXPECT_TRUE(dynamic.presentAt(six, 299));
    EXPECT_TRUE(dynamic.presentAt(six, 300));
    EXPECT_TRUE(dynamic.presentAt(four, 300));
}

// The drainage as read (segments 1 ... 3) and a cut of it: segments 11, 12 from 1, 21, 22 from 2, 31 from 3.
class CutDrainageTest : public DynamicTest {
protected:
    // Replaces the parent's set-up instead of extending it: the input drainage is built with its
    // maps first, then the cut is read and the two are put in the places the world keeps for them.
    void SetUp() override {
        test::writeDrainage(dir, world, test::chain(3));
        world.settings.dynamicEnvironment = true;
        world.settings.dynamicEnvFile = "env.txt";
        dir.write("ice.txt", mapText("ice", "0", "2"));
        dir.write("thaw.txt", mapText("thaw", "1", "2"));
        dir.write("env.txt", "100 ice.txt\n200 thaw.txt\n");
        world.BuildWorld();

        // This has to follow BuildWorld(), since it points the world at the files of the cut,
        // which the build would otherwise read. The ids are chosen so that the tens digit names
        // the input segment.
        test::writeDrainage(cutDir, world, {{11, 1, 2}, {12, 2, 3}, {21, 3, 4}, {22, 4, 5}, {31, 5, 6}});
        world.settings.dynamicEnvironment = false;
        auto cut =
            readDrainage(projectFolder + world.settings.nodeFile, projectFolder + world.settings.segmentFile);
        for (const auto& [id, segment] : cut->segments) {
            // Integer division finds the origin: 21 / 10 and 22 / 10 both give 2.
            segment->origin = world.drainage->findSegment(id / 10);
        }
        // The input drainage must be moved out before the cut takes its place, or it would be
        // destroyed along with its maps. Moving the owner leaves the segments where they are, so
        // the origin links stay valid.
        world.inputDrainage = std::move(world.drainage);
        world.drainage = std::move(cut);
        // The maps moved with the input drainage and need this link to reach the segments of the
        // cut. The pointer is taken from world.drainage because cut is empty after the move.
        world.inputDrainage->dynamic->cut = world.drainage.get();
    }

    // The maps hang on the input drainage here, while keep() looks up segments in world.drainage,
    // which is the cut.
    const TDynamicVector& dynamic() const { return *world.inputDrainage->dynamic; }

    TempDir cutDir;
};

TEST_F(CutDrainageTest, ApplyMapMarksTheInputSegmentAndEverySegmentCutFromIt) {
    dynamic().applyMap(dynamic().maps[0]);
    EXPECT_FALSE(world.inputDrainage->findSegment(2)->keep);
    EXPECT_TRUE(world.inputDrainage->findSegment(1)->keep);
    // The map names input segment 2, so exactly 21 and 22 lose their mark; neither id appears in
    // the map file.
    for (const int32_t id : {11, 12, 21, 22, 31}) EXPECT_EQ(keep(id), id / 10 != 2) << id;

    dynamic().applyMap(dynamic().maps[1]);
    for (const int32_t id : {11, 12, 21, 22, 31}) EXPECT_TRUE(keep(id)) << id;
}

TEST_F(CutDrainageTest, PresentAtAsksTheInputSegment) {
    // Piece 22 comes from segment 2, absent from 100 up to 199. Looking for 22 itself in the maps
    // would find nothing and report it present at 150. Segment 12, cut from 1, is named by no map
    // through its origin and stays present.
    const TSegment& piece = *world.drainage->findSegment(22);
    const TSegment& other = *world.drainage->findSegment(12);
    EXPECT_TRUE(dynamic().presentAt(piece, 99));
    EXPECT_FALSE(dynamic().presentAt(piece, 150));
    EXPECT_TRUE(dynamic().presentAt(piece, 200));
    EXPECT_TRUE(dynamic().presentAt(other, 150));
}

}  // namespace
}  // namespace vandrel
