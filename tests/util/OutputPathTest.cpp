// Tests of numbered output paths under the project folder and of the folders they make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "util/OutputPath.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;

// projectFolder is global, so each test gets its own folder and the old value is put back
// afterwards, even when a check fails. Otherwise later tests would write into a folder already
// removed.
class OutputPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = projectFolder;
        projectFolder = dir_.folder();
    }
    void TearDown() override { projectFolder = saved_; }

    test::TempDir dir_;

private:
    std::string saved_;
};

TEST_F(OutputPathTest, NamesAreNumberedBeforeTheExtension) {
    struct Case {
        const char* name;
        int index;
        int count;
        const char* expected;
    };
    // The index is padded with zeros to the number of digits in count: 12 gives two places, 100
    // gives three. A longer index is not cut, and a count of -1 adds no padding. Index -1 means no
    // number at all, while -5 is written with its sign inside the three places, as -05.
    const std::vector<Case> cases = {
        {"GeneticOutput/run.arp", 3, 12, "GeneticOutput/run_03.arp"},
        {"GeneticOutput/run.arp", 7, 100, "GeneticOutput/run_007.arp"},
        {"GeneticOutput/run.arp", 1234, 100, "GeneticOutput/run_1234.arp"},
        {"GeneticOutput/run.arp", 3, -1, "GeneticOutput/run_3.arp"},
        {"GeneticOutput/run.arp", 0, 5, "GeneticOutput/run_0.arp"},
        {"GeneticOutput/run.arp", -1, 12, "GeneticOutput/run.arp"},
        {"GeneticOutput/run.arp", -5, 100, "GeneticOutput/run_-05.arp"},
        {"tree.data.tri", 2, 10, "tree_02.data.tri"},  // the extension starts at the first point
        {"noextension", 4, 10, "noextension_04"},
        {"DemographyOutput/Density/Density.bmp", 12, 1000, "DemographyOutput/Density/Density_0012.bmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeOutputPath(c.name, c.index, c.count), dir_.folder() + c.expected)
            << c.name << " " << c.index << " " << c.count;
    }
}

TEST_F(OutputPathTest, MissingFoldersAreMade) {
    ASSERT_FALSE(fs::exists(dir_.path() / "GeneticOutput"));
    const std::string path = makeOutputPath("GeneticOutput/run.arp", 3, 12);
    EXPECT_EQ(path, dir_.folder() + "GeneticOutput/run_03.arp");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "GeneticOutput"));
    EXPECT_FALSE(fs::exists(path)) << "only folders are made, never the file";

    // Two missing levels are made in one call.
    EXPECT_NE(makeOutputPath("DemographyOutput/Density/Density.bmp", -1, -1), "");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "DemographyOutput" / "Density"));

    // Existing folders are fine.
    EXPECT_EQ(makeOutputPath("GeneticOutput/run.arp", 4, 12), dir_.folder() + "GeneticOutput/run_04.arp");
}

TEST_F(OutputPathTest, MissingProjectFolderIsMadeToo) {
    // The folder name contains a space and does not exist yet, so it has to be made along with the
    // subfolder.
    projectFolder = dir_.folder() + "new project/";
    EXPECT_EQ(makeOutputPath("GeneticOutput/a.coal", -1, -1), projectFolder + "GeneticOutput/a.coal");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "new project" / "GeneticOutput"));
}

// A backslash stays part of the name even though my_string splits paths at it. In "a\b/out.txt"
// just the slash separates, so one folder called "a\b" is made.
TEST_F(OutputPathTest, BackslashDoesNotSeparateFolders) {
    EXPECT_EQ(makeOutputPath("sub\\out.txt", -1, -1), dir_.folder() + "sub\\out.txt");
    EXPECT_FALSE(fs::exists(dir_.path() / "sub"));

    EXPECT_NE(makeOutputPath("a\\b/out.txt", -1, -1), "");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "a\\b"));
}

TEST_F(OutputPathTest, UnmakeableFolderIsLoggedAndGivesNoPath) {
    // A plain file takes the folder's name, which makes creating the folder fail without depending
    // on permissions.
    dir_.write("GeneticOutput", "a file where the folder should be");
    const test::LogCapture log;
    // The failure is reported by an empty path and one log line, not by an exception, so callers
    // have to check for "".
    EXPECT_EQ(makeOutputPath("GeneticOutput/run.arp", 3, 12), "");
    EXPECT_EQ(log.text(), "Cannot create the folder: " + dir_.folder() + "GeneticOutput!\n");
}

TEST_F(OutputPathTest, EmptyProjectFolderGivesRelativePaths) {
    // With no project folder the result has no leading slash, so it is relative to the current
    // folder.
    projectFolder.clear();
    EXPECT_EQ(makeOutputPath("run.arp", 3, 12), "run_03.arp");
}

}  // namespace
}  // namespace vandrel
