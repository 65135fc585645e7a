// What vandrel-batch does with the files around a run: it never writes over an input or one output
// over another, never shares an output folder with another run, finds folders it cannot write before
// it starts, and never ends with exit status 0 after losing what it wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/BatchRun.h"

namespace {

using vandrel::test::copyExample;
using vandrel::test::readFile;
using vandrel::test::runBatch;
using vandrel::test::TempDir;

using Result = vandrel::test::CommandResult;

// The files under the folder with their contents.
std::map<std::string, std::string> contents(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (entry.is_regular_file() && entry.path().filename() != "stderr.txt")
            files[entry.path().string()] = readFile(entry.path().string());
    }
    return files;
}

TEST(BatchFiles, AnOutputOverAnInputOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string project = copyExample(dir);
    dir.write("priors.txt", "carrCap uniform 10 20\n");
    std::filesystem::create_symlink(project, dir.file("link.txt"));
    std::filesystem::create_directory(dir.file("sub"));
    const std::string d = dir.folder();
    struct Case {
        std::string arguments;  // before the project file
        std::string message;    // after "ERROR: "
    };
    const Case cases[] = {
        {"--sumstats " + project,
         "--sumstats '" + project + "' would replace the project file '" + project + "'"},
        {"--priors " + d + "priors.txt --sumstats " + d + "priors.txt",
         "--sumstats '" + d + "priors.txt' would replace the priors file '" + d + "priors.txt'"},
        {"--sumstats " + d + "GeneSamples.sam",
         "--sumstats '" + d + "GeneSamples.sam' would replace the genetic sample file '" + d +
             "GeneSamples.sam'"},
        {"--until demography --export-sizes " + d + "link.txt",
         "--export-sizes '" + d + "link.txt' would replace the project file '" + project + "'"},
        {"--until demography --export-segments " + d + "sub/../Nodes.txt",
         "--export-segments '" + d + "sub/../Nodes.txt' would replace the node file '" + d + "Nodes.txt'"},
        {"--until build --export-geojson " + d + "Segments.txt",
         "--export-geojson '" + d + "Segments.txt' would replace the segment file '" + d + "Segments.txt'"},
        {"--distances " + d + "Sources.pop", "--distances '" + d +
                                                 "Sources.pop' would replace the source population file '" +
                                                 d + "Sources.pop'"},
        {"--keep-sampled --save-drainage " + d + "Sources.pop " + d + "S3.txt",
         "--save-drainage '" + d + "Sources.pop' would replace the source population file '" + d +
             "Sources.pop'"},
        {"--trim 1 --save-drainage " + d + "Segments.txt " + d + "Nodes.txt",
         "--save-drainage '" + d + "Segments.txt' would replace the segment file '" + d + "Segments.txt'"},
        // Two outputs, neither of which exists yet (the drainage pair is in BatchTest).
        {"--until demography --export-sizes " + d + "a.txt --export-segments " + d + "sub/../a.txt",
         "--export-sizes '" + d + "a.txt' and --export-segments '" + d + "sub/../a.txt' name one file"},
    };
    const auto before = contents(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result r = runBatch("--seed 3 --quiet " + c.arguments + " " + project, dir);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.err, "ERROR: " + c.message + "; nothing was written!\n");
        EXPECT_EQ(contents(dir), before);
        EXPECT_FALSE(std::filesystem::exists(dir.file("GeneticOutput")));
    }

    // Its own drainage files are what --save-drainage is meant to replace, and two devices are no clash.
    const Result own =
        runBatch("--quiet --trim 1 --save-drainage " + d + "Nodes.txt " + d + "Segments.txt " + project, dir);
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_NE(readFile(d + "Segments.txt"), before.at(d + "Segments.txt"));
    const Result devices = runBatch(
        "--quiet --until demography --export-sizes /dev/null --export-segments /dev/null " + project, dir);
    EXPECT_EQ(devices.status, 0) << devices.err;

    // An input among the genetic outputs, named as they are.
    std::filesystem::create_directory(dir.file("GeneticOutput"));
    const std::string kept =
        dir.write("GeneticOutput/example_GeneSamples_DNA_priors.txt", "carrCap uniform 10 20\n");
    const Result among = runBatch("--seed 3 --quiet --priors " + kept + " " + project, dir);
    EXPECT_EQ(among.status, 1);
    EXPECT_EQ(among.err, "ERROR: The genetic outputs '" + d +
                             "GeneticOutput/example_GeneSamples_DNA…' would replace the priors file '" +
                             kept + "'; nothing was written!\n");
}

// A process that runs until it is killed, once its demography has started.
struct Background {
    pid_t pid = -1;
    int out = -1;

    Background(const std::vector<std::string>& arguments, const std::string& errFile) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            std::freopen(errFile.c_str(), "w", stderr);
            std::vector<char*> argv{const_cast<char*>(VANDREL_BATCH)};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VANDREL_BATCH, argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        out = pipeEnds[0];
    }

    // Reads the log until `text` appears; false when the process ended first.
    bool waitFor(const std::string& text) {
        std::string log;
        std::array<char, 4096> buffer{};
        for (ssize_t n; (n = ::read(out, buffer.data(), buffer.size())) > 0;) {
            log.append(buffer.data(), static_cast<std::size_t>(n));
            if (log.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Sends `signal` and returns the exit status, or 128 + the signal that ended it.
    int stop(int signal) {
        ::kill(pid, signal);
        std::array<char, 4096> buffer{};
        while (::read(out, buffer.data(), buffer.size()) > 0) {
        }
        ::close(out);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// The example, and beside it "long.txt", with so many generations that it runs until it is stopped.
std::string longExample(const TempDir& dir) {
    std::string text = readFile(copyExample(dir));
    text.replace(text.find("300\t// number of generations"), 3, "3000000");
    return dir.write("long.txt", text);
}

// A second run into the folder another run writes to is refused at its start, naming the folder and
// writing nothing; the lock goes with the process, however it ends.
TEST(BatchFiles, TwoRunsNeverShareAnOutputFolder) {
    for (const bool ownFolder : {true, false}) {
        SCOPED_TRACE(ownFolder);
        TempDir dir;
        const std::string project = longExample(dir);
        const std::string folder = ownFolder ? dir.file("out") : dir.folder() + "GeneticOutput";
        std::vector<std::string> arguments{"--seed", "5", "--quiet", project};
        if (ownFolder) arguments.insert(arguments.begin(), {"--output-dir", folder});
        Background first(arguments, dir.file("first-stderr.txt"));
        ASSERT_TRUE(first.waitFor("Demography simulation over"));

        const std::string options = ownFolder ? "--output-dir " + folder + " " : "";
        const auto before = contents(dir);
        // A short run, so that a run that is not refused ends by itself.
        const Result second = runBatch("--seed 6 --quiet " + options + dir.file("example.txt"), dir);
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.err, "ERROR: Another run is writing to the output folder '" + folder +
                                  "'; give this run a folder of its own (--output-dir)!\n");
        EXPECT_EQ(second.out.find("Demography simulation"), std::string::npos) << second.out;
        EXPECT_EQ(contents(dir), before);

        EXPECT_EQ(first.stop(SIGKILL), 128 + SIGKILL);
        const Result third = runBatch("--seed 6 --quiet " + options + dir.file("example.txt"), dir);
        EXPECT_EQ(third.status, 0) << third.err;
    }
}

// A folder or file the run cannot write is found before the first generation, with its name, not
// after hours of work. /proc/self/fdinfo is a folder in which nobody, root included, can make a file.
TEST(BatchFiles, OutputsThatCannotBeWrittenAreFoundBeforeTheFirstGeneration) {
    TempDir dir;
    const std::string project = copyExample(dir);
    const std::string unwritable = "/proc/self/fdinfo";
    struct Case {
        std::string arguments;
        std::string message;  // the start of the error line
    };
    const Case cases[] = {
        {"--output-dir " + unwritable, "ERROR: The output folder '" + unwritable + "' cannot be written: "},
        {"--until demography --export-sizes " + unwritable + "/sizes.txt",
         "ERROR: --export-sizes '" + unwritable + "/sizes.txt' cannot be written: "},
        {"--sumstats " + dir.file("none/table.txt"), "ERROR: --sumstats '" + dir.file("none/table.txt") +
                                                         "' cannot be written: its folder does not exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result r = runBatch("--seed 3 --quiet " + c.arguments + " " + project, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out.find("Demography simulation over"), std::string::npos) << r.out;
    }
}

// A closed terminal stops a genetic run as SIGTERM does: the replicates written are complete, and the
// tree files end as tree files must.
TEST(BatchFiles, AHangUpDuringTheCoalescentLeavesCompleteFiles) {
    TempDir dir;
    std::string text = readFile(copyExample(dir));
    text.replace(text.find("10\t// number of genetic"), 2, "1000000");
    const std::string project = dir.write("example.txt", text);
    Background run({"--seed", "5", "--quiet", project}, dir.file("run-stderr.txt"));
    ASSERT_TRUE(run.waitFor("Genetic simulation ("));
    EXPECT_EQ(run.stop(SIGHUP), 128 + SIGHUP);
    for (const char* trees : {"_true.trees", "_mut.trees"}) {
        const std::string written = readFile(dir.folder() + "GeneticOutput/example_GeneSamples_DNA" + trees);
        EXPECT_NE(written.find("\nend;"), std::string::npos) << trees;
    }
    EXPECT_EQ(readFile(dir.file("run-stderr.txt")), "");
}

// A full disk (here a file-size limit, which fails writes as a full disk does) while the table or a
// genetic file is written fails the run and names the file.
TEST(BatchFiles, AFullDiskFailsTheRunNamingTheFile) {
    TempDir dir;
    std::string text = readFile(copyExample(dir));
    text.replace(text.find("10\t// number of genetic"), 2, "100");
    for (const char* output : {"coalescence times", "genetic trees", "MRCA"}) {
        const std::size_t line = text.find(std::string("// generate ") + output);
        text.replace(text.rfind('\n', line) + 1, 1, "0");
    }
    const std::string project = dir.write("example.txt", text);
    struct Case {
        int blocks;  // of 512 bytes
        std::string file;
    };
    // An .arp file holds some 25 kB; the table grows by a row of some 300 bytes per replicate.
    const Case cases[] = {{16, dir.file("GeneticOutput/example_GeneSamples_DNA_1-001.arp")},
                          {52, dir.file("table.txt")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove_all(dir.file("GeneticOutput"));
        const Result r = vandrel::test::runCommand(
            "trap '' XFSZ; ulimit -f " + std::to_string(c.blocks) + "; " + VANDREL_BATCH +
                " --seed 3 --quiet --sumstats " + dir.file("table.txt") + " " + project,
            dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ERROR: File '" + c.file + "' could not be written!\n");
    }
}

// The log is the run's record: a log that cannot be written fails the run, and a reader that goes
// away stops it as a signal does, with the files written complete.
TEST(BatchFiles, ALogThatCannotBeWrittenFailsTheRun) {
    TempDir dir;
    const std::string longProject = longExample(dir);
    const std::string project = dir.file("example.txt");
    const std::string batch = std::string(VANDREL_BATCH) + " --seed 3 --quiet --until demography ";
    for (const char* redirection : {" > /dev/full", " >&-"}) {
        SCOPED_TRACE(redirection);
        const Result r = vandrel::test::runCommand(batch + project + redirection, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ERROR: The log could not be written to standard output!\n");
    }
    // A run far longer than the test: it ends at the next generation once the reader has gone.
    vandrel::test::runCommand(
        "{ " + batch + longProject + "; echo $? > " + dir.file("status.txt") + "; } | head -c 0", dir);
    EXPECT_EQ(readFile(dir.file("status.txt")), std::to_string(128 + SIGPIPE) + "\n");
}

}  // namespace
