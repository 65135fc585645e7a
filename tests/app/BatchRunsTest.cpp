// What a vandrel-batch run reports about itself: failures that come from the population files, the
// seed of runs started together, the files it wrote (and the ones an earlier run left), options whose
// output the run would not reach, runs side by side in their own output folders, and the warnings
// where a user has probably made a mistake.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/BatchRun.h"

namespace {

using vandrel::test::copyExample;
using vandrel::test::readFile;
using vandrel::test::runBatch;
using vandrel::test::runCommand;
using vandrel::test::TempDir;
using vandrel::test::withProjectLine;

using Result = vandrel::test::CommandResult;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The files a run lists after "Output files written (N):".
std::vector<std::string> listedFiles(const std::string& log) {
    std::vector<std::string> files;
    const auto start = log.find("\nOutput files written (");
    if (start == std::string::npos) return files;
    std::size_t line = log.find('\n', start + 1) + 1;
    while (line < log.size() && log.compare(line, 2, "  ") == 0) {
        const std::size_t end = log.find('\n', line);
        files.push_back(log.substr(line + 2, end - line - 2));
        line = end + 1;
    }
    return files;
}

std::vector<std::string> arpFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".arp") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A population file with an error never yields a run that looks complete: the reader's message names
// the file, the line and the fault, and no genetic file is written from what was left.
TEST(BatchRun, PopulationFaultsFailWithTheirRealCause) {
    TempDir dir;
    const std::string project = copyExample(dir);
    const std::string sources = readFile(dir.file("Sources.pop"));
    const std::string samples = readFile(dir.file("GeneSamples.sam"));
    struct Case {
        const char* file;
        const char* content;
        std::string error;
    };
    const Case cases[] = {
        {"GeneSamples.sam", "3\n0\nName Genes SegID\nA 10 1\nB 10 99\nC 10 3\n",
         "ERROR: Population file '" + dir.file("GeneSamples.sam") +
             "', line 5: Segment '99' of population 'B' does not exist in the drainage!\n"},
        {"Sources.pop", "2\n0\nName Size SegID Resize Migration\nR 50 1 0 0\nS 50 42 0 0\n",
         "ERROR: Population file '" + dir.file("Sources.pop") +
             "', line 5: Segment '42' of population 'S' does not exist in the drainage!\n"},
        {"Sources.pop", "0\n0\nName Size SegID Resize Migration\n",
         "ERROR: SimulateGeneticData(): no sampled gene can be traced back: 5 of 5 genetic samples lie on "
         "segments not colonised at generation 300; the source population file 'Sources.pop' holds no "
         "population!\n"},
        {"Sources.pop", "1\n0\nName Size SegID Resize Migration\nR 0 1 0 0\n",
         "ERROR: SimulateGeneticData(): no sampled gene can be traced back: 5 of 5 genetic samples lie on "
         "segments not colonised at generation 300; the source populations ('Sources.pop') put no individual "
         "on the drainage!\n"},
        {"GeneSamples.sam", "0\n0\nName Genes SegID\n",
         "ERROR: SimulateGeneticData(): no sampled gene can be traced back: the genetic sample file "
         "'GeneSamples.sam' holds no sample!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        dir.write("Sources.pop", sources);
        dir.write("GeneSamples.sam", samples);
        dir.write(c.file, c.content);
        std::filesystem::remove_all(dir.file("GeneticOutput"));
        const Result r = runBatch("--seed 3 " + project, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.error);
        EXPECT_TRUE(arpFilesIn(dir.file("GeneticOutput")).empty());
        EXPECT_FALSE(contains(r.out, "Not enough lineages")) << r.out;
    }
}

// Clock seeds of runs started in one hundredth of a second are equal; entropy seeds are not.
TEST(BatchRun, RunsStartedTogetherWithoutASeedGetTheirOwnSeeds) {
    TempDir dir;
    const std::string project = copyExample(dir);
    constexpr int runs = 6;
    std::string command;
    for (int k = 0; k < runs; ++k) {
        command += std::string(VANDREL_BATCH) + " --until build " + project + " > " +
                   dir.file("log" + std::to_string(k)) + " & ";
    }
    ASSERT_EQ(runCommand(command + "wait", dir).status, 0);
    const std::regex seedLine("^Random generator initialized with seed = -([0-9]+)\n");
    std::set<long> seeds;
    for (int k = 0; k < runs; ++k) {
        const std::string log = readFile(dir.file("log" + std::to_string(k)));
        std::smatch match;
        ASSERT_TRUE(std::regex_search(log, match, seedLine)) << log.substr(0, 200);
        const long seed = std::stol(match[1]);
        EXPECT_GE(seed, 1);
        EXPECT_LE(seed, 161803398);
        seeds.insert(seed);
        EXPECT_TRUE(
            contains(log, "The seed was drawn from the system's entropy source; --seed repeats this run.\n"));
    }
    EXPECT_EQ(seeds.size(), static_cast<std::size_t>(runs));
}

// A rerun with fewer replicates, straight after a first run in the same folder: its list of files
// and its batch list name its own replicates only, and the log says what the first run left.
TEST(BatchRun, ARunListsTheFilesItWroteAndNamesThoseOfAnEarlierRun) {
    TempDir dir;
    const std::string project = copyExample(dir);
    ASSERT_EQ(runBatch("--seed 4 " + project, dir).status, 0);
    ASSERT_EQ(arpFilesIn(dir.file("GeneticOutput")).size(), 10u);

    const std::string fewer = withProjectLine(dir, project, 17, "3", "example.txt");
    const Result r = runBatch("--seed 5 " + fewer, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = dir.folder() + "GeneticOutput/example_GeneSamples_DNA";
    std::vector<std::string> expected;
    for (const char* end :
         {".arb", ".coal", ".tmrca", "_1-1.arp", "_1-2.arp", "_1-3.arp", "_mut.trees", "_true.trees"}) {
        expected.push_back(std::filesystem::path(out + end).lexically_normal().string());
    }
    EXPECT_EQ(listedFiles(r.out), expected) << r.out;
    EXPECT_EQ(readFile(out + ".arb"),
              "example_GeneSamples_DNA_1-1.arp\nexample_GeneSamples_DNA_1-2.arp\n"
              "example_GeneSamples_DNA_1-3.arp\n");
    EXPECT_TRUE(contains(r.out, "WARNING: 10 files of an earlier run remain in '" + dir.folder() +
                                    "GeneticOutput' beside this run's and are not part of it: "
                                    "example_GeneSamples_DNA_1-01.arp, example_GeneSamples_DNA_1-02.arp, "
                                    "example_GeneSamples_DNA_1-03.arp, ...\n"))
        << r.out;

    // Without the files of the first run nothing is said.
    for (const std::string& old : arpFilesIn(dir.file("GeneticOutput"))) {
        if (old.find("-0") != std::string::npos || old.find("-10") != std::string::npos) {
            std::filesystem::remove(dir.file("GeneticOutput/" + old));
        }
    }
    const Result clean = runBatch("--seed 5 " + fewer, dir);
    EXPECT_EQ(listedFiles(clean.out), expected);
    EXPECT_FALSE(contains(clean.out, "of an earlier run")) << clean.out;
}

// An option whose output the run would not reach is a usage error, said before anything runs.
TEST(BatchRun, OptionsWhoseOutputTheRunDoesNotReachAreUsageErrors) {
    TempDir dir;
    const std::string project = copyExample(dir);
    const std::string d = dir.file("D.txt"), s = dir.file("S.tsv");
    struct Case {
        std::string arguments;
        std::string why;
    };
    const Case cases[] = {
        {"--distances " + d + " --export-sizes " + s,
         "--export-sizes is written by the demographic simulation, but a run with network operations or "
         "saves and no --until stops after them; add --until demography to run it."},
        {"--trim 1 --save-drainage N.txt S.txt --paup",
         "--paup is written by the genetic simulation, but a run with network operations or saves and no "
         "--until stops after them; add --until genetics to run it."},
        {"--until build --export-segments " + s,
         "--export-segments is written by the demographic simulation, but --until build stops the run before "
         "it."},
        {"--until demography --genealogies",
         "--genealogies is written by the genetic simulation, but --until demography stops the run before "
         "it."},
        {"--until build --immigrants",
         "--immigrants is written by the genetic simulation, but --until build stops the run before it."},
        {"--until demography --genepop",
         "--genepop is written by the genetic simulation, but --until demography stops the run before it."},
        {"--until demography --sumstats " + d,
         "--sumstats is written by the genetic simulation, but --until demography stops the run before it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result r = runBatch(c.arguments + " " + project, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.why + "\nRun with --help for more information.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(d));
    }
}

// The example never needs a scratch file for its history: a TMPDIR that is empty or names no folder
// does not stop it.
TEST(BatchRun, ARunThatNeverSpillsIgnoresTheScratchFolder) {
    TempDir dir;
    const std::string project = copyExample(dir);
    for (const std::string& tmpdir : {std::string(""), dir.file("no-such-folder")}) {
        SCOPED_TRACE(tmpdir);
        const Result r = vandrel::test::runCommand(
            "TMPDIR='" + tmpdir + "' " + std::string(VANDREL_BATCH) + " --seed 1 --quiet " + project, dir);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// A run that stops before the genetic simulation says so in one line, and its log ends a line.
TEST(BatchRun, ARunThatStopsEarlySaysSo) {
    TempDir dir;
    const std::string project = copyExample(dir);
    const std::pair<std::string, std::string> cases[] = {
        {"--distances " + dir.file("D.txt"),
         "\nStopped after the network operations and saves: without --until no simulation runs.\n"},
        {"--until build", "\nStopped after the build (--until build): no simulation ran.\n"},
        {"--until demography",
         "\nStopped after the demographic simulation (--until demography): no genetic simulation ran.\n"},
    };
    for (const auto& [arguments, line] : cases) {
        SCOPED_TRACE(arguments);
        const Result r = runBatch("--seed 1 " + arguments + " " + project, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, line)) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
    }
}

// A project that cuts its drainage when it is built: a --cut after another operation would start
// from the drainage as read again and silently undo that operation.
TEST(BatchRun, ACutAfterAnotherOperationOnACutDrainageIsRefused) {
    TempDir dir;
    const std::string project = withProjectLine(dir, copyExample(dir), 40, "5000", "cut.txt");
    const Result refused = runBatch("--smallest 3 --cut 2000 " + project, dir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(
        refused.err,
        "ERROR: The drainage has been reshaped since it was cut; a cut starts again from the drainage as "
        "read and would undo that. Cut before the other operations, or save the reshaped drainage and "
        "build from the saved files!\n");
    for (const char* arguments : {"--cut 2000 --smallest 3", "--cut 3000 --cut 2000 --trim 1"}) {
        EXPECT_EQ(runBatch(std::string(arguments) + " " + project, dir).status, 0) << arguments;
    }
}

// Many runs of one project at once (a cluster array, GNU parallel): each writes into its own folder,
// and each gets what it would get alone.
TEST(BatchRun, RunsSideBySideWriteIntoTheirOwnOutputFolders) {
    TempDir dir;
    const std::string project = copyExample(dir);
    std::string command;
    for (int k = 1; k <= 2; ++k) {
        const std::string run = std::to_string(k);
        command += "(" + std::string(VANDREL_BATCH) + " --quiet --paup --seed " + run + " --output-dir " +
                   dir.file("run" + run) + " " + project + " > " + dir.file("log" + run) + "; echo $? > " +
                   dir.file("status" + run) + ") & ";
    }
    ASSERT_EQ(runCommand(command + "wait", dir).status, 0);
    const auto filesUnder = [](const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files[std::filesystem::relative(entry.path(), folder).string()] = readFile(entry.path());
            }
        }
        return files;
    };
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(readFile(dir.file("status" + std::to_string(k))), "0\n");
        EXPECT_EQ(arpFilesIn(dir.file("run" + std::to_string(k) + "/GeneticOutput")).size(), 10u);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("GeneticOutput"))) << "nothing beside the project";
    EXPECT_NE(filesUnder(dir.file("run1")), filesUnder(dir.file("run2")));
    ASSERT_EQ(
        runBatch("--quiet --paup --seed 1 --output-dir " + dir.file("alone") + " " + project, dir).status, 0);
    // The PAUP files name their own folder; apart from that the run alone wrote the same files.
    auto alone = filesUnder(dir.file("alone")), first = filesUnder(dir.file("run1"));
    ASSERT_EQ(alone.size(), first.size());
    for (auto& [name, text] : alone) {
        for (std::size_t at; (at = text.find(dir.file("alone"))) != std::string::npos;) {
            text.replace(at, dir.file("alone").size(), dir.file("run1"));
        }
        EXPECT_EQ(text, first[name]) << name;
    }
    EXPECT_TRUE(contains(readFile(dir.file("log1")),
                         dir.file("run1") + "/GeneticOutput/example_GeneSamples_DNA.paup"));
}

// Where a user has probably made a mistake the log says so, and the run goes on.
TEST(BatchRun, LikelyMistakesAreWarnedAbout) {
    TempDir dir;
    const std::string project = copyExample(dir);
    dir.write("GeneSamples.sam", "2\n0\nName Genes SegID\nBig 250 1\nSmall 10 3\n");
    const Result big = runBatch("--seed 3 " + project, dir);
    EXPECT_EQ(big.status, 0) << big.err;
    EXPECT_TRUE(
        contains(big.out,
                 "\n\t\tWARNING: sample 'Big' holds 250 genes, more than the carrying capacity of its "
                 "segment 1 (K = 200)!"))
        << big.out;
    EXPECT_FALSE(contains(big.out, "WARNING: sample 'Small'"));

    // Many emigrants out of small populations: every size the model set to 0 is logged, and counted once
    // at the end.
    std::string busy = withProjectLine(dir, project, 37, "1", "busy.txt");
    busy = withProjectLine(dir, busy, 38, "0.9", "busy.txt");
    const Result r = runBatch("--seed 1 --until demography " + busy, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t corrections = 0;
    for (std::size_t at = 0;
         (at = r.out.find("\nError in State::add_BilanMigr_to_N(): 0 > N= ", at)) != std::string::npos;
         ++at) {
        ++corrections;
    }
    ASSERT_GT(corrections, 0u);
    EXPECT_TRUE(
        contains(r.out, "\nWARNING: " + std::to_string(corrections) +
                            " times a segment sent more migrants than it held and its size was set to "
                            "0; the lines \"Error in State::add_BilanMigr_to_N()\" above list them, "
                            "and the user guide says why they happen.\n"))
        << r.out.substr(r.out.size() - 600);
}

}  // namespace
