// Draws of a study with priors: numbered, each on its own stream, so that chunks made apart give the
// rows of one run and any row can be run again alone; priors on the source populations.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/BatchRun.h"

namespace {

using vandrel::test::readFile;
using vandrel::test::runBatch;
using vandrel::test::TempDir;
using vandrel::test::withProjectLine;
using Result = vandrel::test::CommandResult;

// The example with one replicate per draw and `outputs` (0 or 1) on the output lines 31, 33-35.
std::string studyProject(const TempDir& dir, const std::string& outputs) {
    const std::string project = vandrel::test::exampleWithOutputs(dir, "1", outputs);
    // Priors that always colonise the samples' segments, the source's size among them.
    dir.write("priors.txt",
              "growthRate uniform 0.3 0.6\ncarrCap uniform 150 300\nsize(Refugium) uniform 20 60\n");
    // The caller gets only the project's path. The priors lie beside it as priors.txt in the same
    // folder and have to be passed with --priors.
    return project;
}

// The line ends are dropped, and a final one does not produce an empty last line, so the size is
// the number of lines: a table of 20 rows gives 21 with its header.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Columns count from 0 and are separated by tabs, as in the summary table: 0 is the draw and 1 its
// seed. The column has to exist, because reading past the last one leaves the last field in
// `value`.
std::string cell(const std::string& line, std::size_t column) {
    std::istringstream fields(line);
    std::string value;
    for (std::size_t k = 0; k <= column; ++k) std::getline(fields, value, '\t');
    return value;
}

TEST(BatchDraws, ChunksMadeApartEqualOneRunAndARowRunsAgainAlone) {
    TempDir dir;
    const std::string project = studyProject(dir, "0");
    const std::string priors = " --priors " + dir.file("priors.txt") + " ";
    // The reference for everything below: 20 draws in one run, with one replicate each and so one
    // row each.
    const Result whole = runBatch(
        "--seed 11 --demog-sims 20" + priors + "--sumstats " + dir.file("all.tsv") + " " + project, dir);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<std::string> rows = linesOf(readFile(dir.file("all.tsv")));
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0].substr(0, 32), "draw\tseed\treplicate\tgenerator\tca");
    EXPECT_NE(rows[0].find("\tnbGenerations\tsize(Refugium)\tstatus\tn\t"), std::string::npos);

    std::vector<std::string> merged{rows[0]};
    // Four chunks of five draws cover 1 to 20 without gap or overlap. They share the seed of the
    // whole run, so a draw's values may depend on that seed and its number but not on where the
    // run began.
    for (int first : {1, 6, 11, 16}) {
        const std::string table = dir.file("chunk" + std::to_string(first) + ".tsv");
        const Result chunk = runBatch("--seed 11 --first-draw " + std::to_string(first) + " --demog-sims 5" +
                                          priors + "--sumstats " + table + " " + project,
                                      dir);
        ASSERT_EQ(chunk.status, 0) << chunk.err;
        const std::vector<std::string> lines = linesOf(readFile(table));
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], rows[0]);
        // The header of each chunk has been compared and is skipped here, so that `merged` holds
        // it once, as the whole table does.
        merged.insert(merged.end(), lines.begin() + 1, lines.end());
    }
    EXPECT_EQ(merged, rows);

    std::vector<std::string> seeds, sizes;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // The header takes index 0, so row r is draw r.
        EXPECT_EQ(cell(rows[r], 0), std::to_string(r));
        seeds.push_back(cell(rows[r], 1));
        const int size = std::stoi(cell(rows[r], 10));
        // Both bounds of the prior on size(Refugium), 20 and 60, are allowed values.
        EXPECT_TRUE(size >= 20 && size <= 60) << rows[r];
        sizes.push_back(cell(rows[r], 10));
    }
    std::sort(seeds.begin(), seeds.end());
    // unique() returns the end only if it found no equal neighbours, and sorting has made equal
    // seeds neighbours. No two draws may thus share a stream.
    EXPECT_EQ(std::unique(seeds.begin(), seeds.end()), seeds.end());
    std::sort(sizes.begin(), sizes.end());
    // Sizes may repeat among 20 draws from 41 possible values, so only more than five different
    // ones are asked for: enough to show that the prior is really drawn from.
    EXPECT_GT(std::unique(sizes.begin(), sizes.end()) - sizes.begin(), 5);

    // The rerun command of the user guide, with the row's draw and seed.
    const std::string& chosen = rows[13];
    // --draw-seed takes the seed from the row itself, in place of the --seed of the study.
    // --first-draw has to be given as well, since the draw's number is part of the row being
    // compared.
    const Result again = runBatch("--draw-seed " + cell(chosen, 1) + " --first-draw 13" + priors +
                                      "--sumstats " + dir.file("row.tsv") + " " + project,
                                  dir);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(linesOf(readFile(dir.file("row.tsv"))), (std::vector<std::string>{rows[0], chosen}));
}

TEST(BatchDraws, ARowRunAgainWritesItsFilesAgain) {
    TempDir dir;
    const std::string project = studyProject(dir, "1");
    const std::string priors = " --priors " + dir.file("priors.txt") + " ";
    // Draws 4 to 6, this time with the output files switched on. The chunk and the rerun write to
    // folders of their own, so neither replaces the files of the other.
    const Result chunk =
        runBatch("--seed 3 --first-draw 4 --demog-sims 3" + priors + "--sumstats " + dir.file("t.tsv") +
                     " --output-dir " + dir.file("chunk") + " " + project,
                 dir);
    ASSERT_EQ(chunk.status, 0) << chunk.err;
    // Index 2 is the second draw of the chunk, number 5, because the header comes first and draw 4
    // follows it.
    const std::string row = linesOf(readFile(dir.file("t.tsv")))[2];
    ASSERT_EQ(cell(row, 0), "5");
    const Result again =
        runBatch("--draw-seed " + cell(row, 1) + " --first-draw 5" + priors + "--sumstats " +
                     dir.file("r.tsv") + " --output-dir " + dir.file("again") + " " + project,
                 dir);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(linesOf(readFile(dir.file("r.tsv")))[1], row);
    // The name carries the draw's number in the study, 5, and not its place in the chunk, 2. That
    // is what lets the same name be looked up in both folders.
    const std::string arp = "/GeneticOutput/example_GeneSamples_DNA_5_5-1.arp";
    std::vector<std::string> first = linesOf(readFile(dir.file("chunk") + arp));
    std::vector<std::string> second = linesOf(readFile(dir.file("again") + arp));
    ASSERT_EQ(first.size(), second.size());
    // Line 3 counts the draws of the run that wrote the file: "#5. of 3" against "#5. of 1".
    EXPECT_EQ(first[2], "#5. of 3 Demographic simulation");
    // The one line that may differ is made equal, so that the comparison covers all the others.
    first[2] = second[2];
    EXPECT_EQ(first, second);
}

TEST(BatchDraws, ProgressCountsTheRowsOfTheTable) {
    TempDir dir;
    const std::string project = studyProject(dir, "0");
    const Result r = runBatch("--seed 2 --demog-sims 3 --progress --priors " + dir.file("priors.txt") +
                                  " --sumstats " + dir.file("t.tsv") + " " + project,
                              dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // The last replicate of every run is always shown; the table's rows count on across the runs.
    for (const char* row : {"table: row 1 of 3", "table: row 2 of 3", "table: row 3 of 3, "})
        EXPECT_NE(r.err.find(row), std::string::npos) << row << " in " << r.err;
    // Speed and remaining time depend on the machine, so only the words around them are checked.
    // Progress is written to standard error, which is therefore not empty although the run
    // succeeds.
    EXPECT_NE(r.err.find(" rows/s, "), std::string::npos);
    EXPECT_NE(r.err.find(" left"), std::string::npos);
}

TEST(BatchDraws, DrawOptionsNeedPriorsAndSourcePriorsAKnownSource) {
    TempDir dir;
    const std::string project = studyProject(dir, "0");
    struct Case {
        std::string arguments;
        int status;
        std::string error;
    };
    dir.write("unknown.txt", "carrCap fixed 200\n\nresize(Spring) uniform 0 100\n");
    // The first three cases can be refused from the options alone and give status 2. The last
    // needs the priors file to be read and its name looked up among the source populations, so it
    // is a failure of the run with status 1.
    for (const Case& c : std::vector<Case>{
             {"--first-draw 3", 2, "--first-draw numbers the draws of --priors, which is not given.\n"},
             {"--draw-seed 12", 2, "--draw-seed numbers the draws of --priors, which is not given.\n"},
             {"--priors " + dir.file("priors.txt") + " --draw-seed 12 --demog-sims 2", 2,
              "--draw-seed runs one draw again: --demog-sims must be 1.\n"},
             {"--priors " + dir.file("unknown.txt"), 1,
              "ERROR: Priors file '" + dir.file("unknown.txt") +
                  "', line 3: no source population is named 'Spring' in 'Sources.pop'!\n"},
         }) {
        SCOPED_TRACE(c.arguments);
        const Result r = runBatch(c.arguments + " " + project, dir);
        EXPECT_EQ(r.status, c.status);
        // Only the beginning is compared, as more text may follow the message. substr() from 0
        // also copes with an error shorter than expected.
        EXPECT_EQ(r.err.substr(0, c.error.size()), c.error);
    }
}

}  // namespace
