// The image series of vandrel-batch as a user runs it: options, file names and formats, no display.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/Command.h"
#include "support/TestFiles.h"

namespace vandrel::test {
namespace {

CommandResult runBatch(const std::string& arguments, const TempDir& dir) {
    return runCommand(std::string(VANDREL_BATCH) + " " + arguments, dir);
}

// Runs write beside the project file, so each test works on its own copy. Call it once per
// TempDir: copy_file throws when the target already exists.
std::string copyExample(const TempDir& dir) {
    for (const char* name : {"example.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"}) {
        std::filesystem::copy_file(std::string(VANDREL_EXAMPLES) + "/" + name, dir.file(name));
    }
    return dir.file("example.txt");
}

// The files under the folder, relative to it.
std::set<std::string> filesUnder(const TempDir& dir, const std::string& folder) {
    std::set<std::string> files;
    // Iterating over a missing folder would throw. The empty set lets a run that wrote nothing
    // show up as a plain mismatch.
    if (!std::filesystem::exists(dir.path() / folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / folder)) {
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), dir.path()).string());
    }
    return files;
}

TEST(BatchSeries, WrongImageOptionsAreUsageErrors) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // The last case gives --image-format no value of its own, so the next word on the command line
    // is the project path.
    for (const std::string& options : {"--density-bmp 0", "--migration-bmp -5", "--occupation-bmp x",
                                       "--genetic-bmp 0", "--image-format gif", "--image-format"}) {
        const CommandResult r = runBatch(options + " " + project, dir);
        // Usage errors end with 2, while the folder and disk failures tested below end with 1.
        EXPECT_EQ(r.status, 2) << options << "\n" << r.err;
    }
}

TEST(BatchSeries, EachSeriesHasItsOwnIntervalAndTheFormatsExtension) {
    for (const std::string format : {"bmp", "png"}) {
        // A fresh folder for each format: copying the example twice into one would throw, and the
        // png listing would also hold the bmp pictures.
        TempDir dir;
        const std::string project = copyExample(dir);  // 300 generations
        // Over 300 generations an interval of 100 gives pictures at 100, 200 and 300, one of 150
        // gives 150 and 300, and one of 300 just the last. No picture of generation 0 is expected,
        // and the set comparison below fails on extra files too.
        const CommandResult r = runBatch(
            "--seed 3 --until demography --density-bmp 100 --migration-bmp 150 "
            "--occupation-bmp 300 --image-format " +
                format + " " + project,
            dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string e = "." + format;
        EXPECT_EQ(
            filesUnder(dir, "DemographyOutput"),
            (std::set<std::string>{
                "DemographyOutput/Density/Density_100" + e, "DemographyOutput/Density/Density_200" + e,
                "DemographyOutput/Density/Density_300" + e, "DemographyOutput/Migration/Migration_150" + e,
                "DemographyOutput/Migration/Migration_300" + e,
                "DemographyOutput/Occupation/Occupation_300" + e}))
            << format;
        EXPECT_NE(r.out.find("  " + dir.folder() + "DemographyOutput/Density/Density_100" + e),
                  std::string::npos)
            << "the closing list names the pictures";
    }
}

TEST(BatchSeries, SeveralDemographicSimulationsKeepTheirOwnPictures) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // Without --image-format the pictures are bmp. With two simulations the simulation's number
    // follows the generation, as in Occupation_300_2; the single simulation above has no such
    // suffix.
    const CommandResult r =
        runBatch("--seed 3 --until demography --demog-sims 2 --occupation-bmp 300 " + project, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesUnder(dir, "DemographyOutput"),
              (std::set<std::string>{"DemographyOutput/Occupation/Occupation_300_1.bmp",
                                     "DemographyOutput/Occupation/Occupation_300_2.bmp"}));
}

TEST(BatchSeries, PicturesNeedNoDisplayWhateverPlatformIsSet) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // xcb is Qt's X11 platform, which cannot start without a display, and env removes the
    // variables that would lead to one. A run that obeyed QT_QPA_PLATFORM would therefore fail
    // here.
    const CommandResult xcb =
        runCommand("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + std::string(VANDREL_BATCH) +
                       " --seed 3 --until demography --density-bmp 300 " + project,
                   dir);
    EXPECT_EQ(xcb.status, 0) << xcb.err;
    EXPECT_EQ(xcb.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "DemographyOutput/Density/Density_300.bmp"));
}

TEST(BatchSeries, AFolderThatCannotBeMadeStopsTheRun) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // A plain file holding the name blocks the folder even for a user whom permissions would not
    // stop.
    dir.write("DemographyOutput", "a file where the folder should be");
    const CommandResult r = runBatch("--seed 3 --until demography --density-bmp 100 " + project, dir);
    EXPECT_EQ(r.status, 1);
    // Found before the first generation, with the folder's name.
    EXPECT_EQ(r.err,
              "ERROR: The output folder '" + dir.folder() + "DemographyOutput' could not be created!\n");
    EXPECT_EQ(r.out.find("Demography simulation"), std::string::npos) << r.out;
}

// A picture that does not fit on the disk (here a file-size limit, which fails writes as a full disk
// does) fails the run naming it, and no cut picture is left to pass for one.
TEST(BatchSeries, APictureOnAFullDiskFailsTheRunAndIsRemoved) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // Passing a file-size limit normally kills the process with SIGXFSZ. The trap makes the shell
    // ignore the signal, the program inherits that, and its write returns an error it can report.
    // The limit has to stay below the size of one picture.
    const CommandResult r = runCommand("trap '' XFSZ; ulimit -f 64; " + std::string(VANDREL_BATCH) +
                                           " --seed 3 --until demography --density-bmp 100 " + project,
                                       dir);
    const std::string picture = dir.folder() + "DemographyOutput/Density/Density_100.bmp";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ERROR: The picture '" + picture + "' could not be written (is the disk full?)!\n");
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_EQ(r.out.find("Output files written"), std::string::npos) << r.out;
}

TEST(BatchSeries, TheCoalescenceImagesFollowTheProject) {
    TempDir dir;
    const std::string project = copyExample(dir);
    std::string text = readFile(project);
    const std::string line = "0\t// generate coalescence image output? (0/1)";
    // The line must be found before the edit, because replace throws on npos. Just its first
    // character changes, from 0 to 1.
    ASSERT_NE(text.find(line), std::string::npos);
    text.replace(text.find(line), 1, "1");
    dir.write("example.txt", text);
    const CommandResult r = runBatch("--seed 3 " + project, dir);  // 10 replicates of one locus
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<std::string> files = filesUnder(dir, "GeneticOutput");
    // The first and last of the ten replicates, with the absence of 011 below, pin down the count
    // and the three-digit padding.
    for (const std::string& name : {"NumCoal/NumCoal_001.bmp", "NumCoal/NumCoal_010.bmp",
                                    "CoalTree/CoalTree_001.bmp", "CoalTree/CoalTree_010.bmp"}) {
        EXPECT_TRUE(files.count("GeneticOutput/" + name)) << name;
    }
    EXPECT_FALSE(files.count("GeneticOutput/NumCoal/NumCoal_011.bmp"));
}

}  // namespace
}  // namespace vandrel::test
