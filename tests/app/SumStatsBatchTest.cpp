// vandrel-batch's reference table for ABC: --sumstats and --priors as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchRun.h"

namespace {

using vandrel::test::readFile;
using vandrel::test::runBatch;
using vandrel::test::runCommand;
using vandrel::test::TempDir;
using vandrel::test::withProjectLine;
using Result = vandrel::test::CommandResult;

// The bundled example with three replicates and `outputs` (0 or 1) on the output lines 31, 33-35.
std::string copyExample(const TempDir& dir, const std::string& outputs) {
    // The count "3" fixes the sizes expected below: a single simulation gives 1 + 3 table rows,
    // three simulations give 1 + 3 * 3, and the last replicate's file ends in `_1-3.arp`.
    return vandrel::test::exampleWithOutputs(dir, "3", outputs);
}

// Splits a tab-separated file into rows of text cells; row 0 is the header. std::getline yields no
// cell after a final tab, so an empty last column makes a row one cell short.
std::vector<std::vector<std::string>> readTable(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(readFile(name));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// The cells are checked by position, so a column added before `mutationRate` shifts the indices
// used here.
TEST(BatchSumStats, PriorsAreDrawnForEachDemographicSimulationAndCarriedIntoTheTable) {
    TempDir dir;
    const std::string project = copyExample(dir, "0");
    // The file names the parameters in another order than the table does: `carrCap` comes last
    // here but is the first parameter column (cell 4).
    dir.write("priors.txt",
              "growthRate loguniform 0.05 0.5\nmutationRate uniform 0.0002 0.002\ncarrCap fixed 150\n");
    // Kept in one string because the same command is run again at the end, to show that seed 5
    // repeats the table.
    const std::string arguments = "--seed 5 --demog-sims 3 --priors " + dir.file("priors.txt") +
                                  " --sumstats " + dir.file("table.tsv") + " " + project;
    const Result r = runBatch(arguments, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto table = readTable(dir.file("table.tsv"));
    ASSERT_EQ(table.size(), 1u + 3 * 3);
    const std::vector<std::string>& header = table[0];
    // Must stop the test on failure: the next check takes `header.begin() + 11`, which a shorter
    // header does not have.
    ASSERT_GE(header.size(), 11u);
    EXPECT_EQ(
        std::vector<std::string>(header.begin(), header.begin() + 11),
        (std::vector<std::string>{"draw", "seed", "replicate", "generator", "carrCap", "growthRate",
                                  "migrCol", "migrOcc", "migrUpDown", "nbGenerations", "mutationRate"}));
    std::vector<std::string> rates;
    for (std::size_t row = 1; row < table.size(); ++row) {
        const auto& cells = table[row];
        ASSERT_EQ(cells.size(), header.size());
        // Rows run through the replicates of one draw before the next draw begins: row 4 gives (4
        // - 1) / 3 + 1 = draw 2 and (4 - 1) % 3 + 1 = replicate 1.
        EXPECT_EQ(cells[0], std::to_string((row - 1) / 3 + 1));
        EXPECT_EQ(cells[2], std::to_string((row - 1) % 3 + 1));
        EXPECT_EQ(cells[3], "exact");
        EXPECT_EQ(cells[4], "150");
        // std::stod throws on text such as "NA", so a row without drawn values fails the test too.
        const double growth = std::stod(cells[5]), mu = std::stod(cells[10]);
        EXPECT_TRUE(growth >= 0.05 && growth <= 0.5) << cells[5];
        EXPECT_TRUE(mu >= 0.0002 && mu <= 0.002) << cells[10];
        // The log names each simulation's draws, in the digits of the table.
        EXPECT_NE(r.out.find("\n\tgrowthRate = " + cells[5] + "\n\tmutationRate = " + cells[10] + "\n"),
                  std::string::npos);
        rates.push_back(cells[5]);
    }
    // Entries 0 and 2 are the first and last replicate of draw 1, entry 3 is the first replicate
    // of draw 2: values are drawn once per demographic simulation, not per replicate.
    EXPECT_EQ(rates[0], rates[2]);
    EXPECT_NE(rates[0], rates[3]);
    // Table only: the outputs of lines 31-35 are off, so nothing is written per replicate.
    EXPECT_FALSE(std::filesystem::exists(dir.file("GeneticOutput")));

    // The second run writes to the same name, so the first text has to be saved before it. A run
    // that appended to the table instead of replacing it would fail here as well.
    const std::string first = readFile(dir.file("table.tsv"));
    ASSERT_EQ(runBatch(arguments, dir).status, 0);
    EXPECT_EQ(readFile(dir.file("table.tsv")), first);
}

TEST(BatchSumStats, TheTableLeavesEveryOtherOutputAsItWas) {
    TempDir dir;
    const std::string project = copyExample(dir, "1");
    const Result plain = runBatch("--seed 9 " + project, dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Both files are read now because the run with --sumstats writes the same names. The third
    // replicate is the telling one: random numbers used up by the statistics of replicates 1 and 2
    // would change it.
    const std::string arp = readFile(dir.file("GeneticOutput/example_GeneSamples_DNA_1-3.arp"));
    const std::string trees = readFile(dir.file("GeneticOutput/example_GeneSamples_DNA_true.trees"));
    const Result r = runBatch("--seed 9 --sumstats " + dir.file("table.tsv") + " " + project, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("GeneticOutput/example_GeneSamples_DNA_1-3.arp")), arp);
    EXPECT_EQ(readFile(dir.file("GeneticOutput/example_GeneSamples_DNA_true.trees")), trees);
    EXPECT_EQ(readTable(dir.file("table.tsv")).size(), 4u);
}

// A draw whose history colonises no sample (here the second, K = 7) keeps its rows with NA statistics
// and its status; the draws after it still run, the log counts it, the run succeeds, and the draw
// leaves no empty output files.
TEST(BatchSumStats, ADrawThatColonisesNoSampleIsMarkedAndTheTableGoesOn) {
    TempDir dir;
    const std::string project = copyExample(dir, "1");
    // Seed 4 with this range makes the second draw the unusable one. Changing the seed, the range
    // or the order in which random numbers are used can move the failure to another draw, and the
    // checks on draw 2 below would then no longer fit.
    dir.write("priors.txt", "carrCap uniform 0 20\n");
    const Result r = runBatch("--seed 4 --demog-sims 3 --priors " + dir.file("priors.txt") + " --sumstats " +
                                  dir.file("table.tsv") + " " + project,
                              dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto table = readTable(dir.file("table.tsv"));
    ASSERT_EQ(table.size(), 1u + 3 * 3);
    const std::vector<std::string>& header = table[0];
    // draw, seed, replicate, generator, the six parameters, then the status.
    ASSERT_EQ(header[10], "status");
    // Cell 10 held `mutationRate` in the test with a prior on it; this priors file does not name
    // that parameter, so the status stands there and the statistics begin at cell 11.
    for (std::size_t row = 1; row < table.size(); ++row) {
        const auto& cells = table[row];
        ASSERT_EQ(cells.size(), header.size());
        const bool unusable = cells[0] == "2";
        EXPECT_EQ(cells[10], unusable ? "uncolonised" : "ok") << row;
        // Compares two truth values: the row consists of NA from cell 11 on exactly when its draw
        // is unusable. A usable row may therefore hold some NA, but not in each statistic.
        EXPECT_EQ(std::count(cells.begin() + 11, cells.end(), "NA") == std::ptrdiff_t(header.size() - 11),
                  unusable)
            << row;
    }
    // Row 4 is the first replicate of draw 2, and cell 4 is `carrCap`.
    EXPECT_EQ(table[4][4], "7");
    EXPECT_NE(r.out.find("\nWARNING: the parameters of draw 2 give no genes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nWARNING: 1 of 3 parameter draws could not be used (status 'uncolonised' in the "
                         "table).\n"),
              std::string::npos)
        << r.out;
    // Shows that files were written for a draw after the unusable one, so the search below does
    // not pass merely because the folder is empty.
    EXPECT_TRUE(std::filesystem::exists(dir.file("GeneticOutput/example_GeneSamples_DNA_3.arb")));
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("GeneticOutput"))) {
        const std::string name = entry.path().filename().string();
        // The number right after `DNA_` is the simulation's, the one after the dash the
        // replicate's: `DNA_1-2` belongs to draw 1 and does not match.
        EXPECT_EQ(name.find("DNA_2"), std::string::npos) << name;
    }

    // Without --priors such a run is no study of draws: it fails as before.
    const std::string empty = withProjectLine(dir, project, 7, "5", "empty.txt");
    // A single simulation without a priors file: what gave rows of NA above now ends the run with
    // status 1.
    const Result fixed = runBatch("--seed 3 --sumstats " + dir.file("fixed.tsv") + " " + empty, dir);
    EXPECT_EQ(fixed.status, 1);
    EXPECT_NE(fixed.err.find("no sampled gene can be traced back"), std::string::npos) << fixed.err;
}

TEST(BatchSumStats, AnUnusablePriorsFileOrTableStopsTheRunBeforeItStarts) {
    TempDir dir;
    const std::string project = copyExample(dir, "0");
    // The range itself is refused, not a drawn value. A uniform draw from 0.2 to 1.2 is at most 1
    // in 80 % of cases, so a check of the drawn value alone would let most runs pass.
    dir.write("priors.txt", "migrCol uniform 0.2 1.2\n");
    const Result badPrior = runBatch("--priors " + dir.file("priors.txt") + " " + project, dir);
    EXPECT_EQ(badPrior.status, 1);
    EXPECT_EQ(badPrior.err, "ERROR: Priors file '" + dir.file("priors.txt") +
                                "', line 1: migrCol takes values 0 to 1, the prior "
                                "reaches 1.2!\n");
    // The log's "Build World" stands for the start of the run. If that wording changes, this check
    // has to follow, or it passes without testing anything.
    EXPECT_EQ(badPrior.out.find("Build World"), std::string::npos);

    const Result badTable = runBatch("--sumstats " + dir.file("missing/table.tsv") + " " + project, dir);
    EXPECT_EQ(badTable.status, 1);
    EXPECT_EQ(badTable.err, "ERROR: --sumstats '" + dir.file("missing/table.tsv") +
                                "' cannot be written: its folder does not exist!\n");
}

// A table named beside the genetic files goes into the folder the run makes for them; a relative name
// whose folder does not exist is refused with the folder it names, taken from the current folder.
TEST(BatchSumStats, ATableBesideTheGeneticFilesGoesIntoTheFolderTheRunMakes) {
    const TempDir dir;
    const std::string project = copyExample(dir, "0");
    // Nothing has created `out/GeneticOutput` when the command starts, and the per-replicate
    // outputs are off, so the folder has to be accepted before it exists and be made for the
    // table's sake.
    const Result r = runBatch("--seed 2 --output-dir " + dir.file("out") + " --sumstats " +
                                  dir.file("out/GeneticOutput/t.tsv") + " " + project,
                              dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readTable(dir.file("out/GeneticOutput/t.tsv")).size(), 4u);  // the header and 3 replicates

    // The `cd` fixes the current folder. The relative name is resolved there and not under
    // --output-dir, so `other/GeneticOutput` does not count as its folder.
    const Result elsewhere =
        runCommand("cd '" + dir.folder() + "' && " + VANDREL_BATCH + " --seed 2 --output-dir " +
                       dir.file("other") + " --sumstats GeneticOutput/t.tsv " + project,
                   dir);
    EXPECT_EQ(elsewhere.status, 1);
    // The current folder may be reported with symbolic links resolved, hence the canonical form.
    // It is taken of the existing folder only, since std::filesystem::canonical throws on a path
    // that does not exist.
    EXPECT_EQ(elsewhere.err, "ERROR: --sumstats 'GeneticOutput/t.tsv' cannot be written: its folder '" +
                                 std::filesystem::canonical(dir.folder()).string() +
                                 "/GeneticOutput' does not exist!\n");
}

TEST(BatchSumStats, TheGeneratorIsChosenOnTheCommandLineOrInThePriorsFileAndNamedInLogAndTable) {
    const TempDir dir;
    const std::string project = copyExample(dir, "0");
    // Runs two demographic simulations under file names of their own, so that runs can be compared
    // afterwards. The sizes come out as one file per simulation, `<name>-sizes_1.tsv` and
    // `<name>-sizes_2.tsv`. EXPECT is used because a fatal ASSERT cannot return from a lambda that
    // yields a value.
    const auto run = [&](const std::string& options, const std::string& name) {
        const std::string table = dir.file(name + ".tsv");
        const Result r = runBatch("--seed 9 --demog-sims 2 --export-sizes " + dir.file(name + "-sizes.tsv") +
                                      " --sumstats " + table + " " + options + " " + project,
                                  dir);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return std::make_pair(r, readTable(table));
    };
    const auto [plain, plainTable] = run("", "plain");
    const auto [exact, exactTable] = run("--generator exact", "exact");
    // Upper case is accepted, while log and table still say "fast". The `again` run uses lower
    // case, so its comparison covers both the repeated seed and the spelling.
    const auto [fast, fastTable] = run("--generator FAST", "fast");
    const auto [again, againTable] = run("--generator fast", "again");
    dir.write("priors.txt", "# the run's generator\ngenerator fast\ngrowthRate fixed 0.2\n");
    const auto [byPriors, byPriorsTable] = run("--priors " + dir.file("priors.txt"), "priors");
    // Here the command line and the priors file disagree; the option wins.
    const auto [overridden, overriddenTable] =
        run("--generator exact --priors " + dir.file("priors.txt"), "overridden");
    // A run with priors draws from each draw's own streams: compared with runs of the same priors.
    dir.write("plain-priors.txt", "growthRate fixed 0.2\n");
    const auto [viaOption, viaOptionTable] =
        run("--generator fast --priors " + dir.file("plain-priors.txt"), "option");
    const auto [exactPriors, exactPriorsTable] =
        run("--priors " + dir.file("plain-priors.txt"), "exact-priors");

    // exact is the default, to the byte; fast is other numbers, but its own seed repeats them.
    EXPECT_EQ(readFile(dir.file("exact-sizes_1.tsv")), readFile(dir.file("plain-sizes_1.tsv")));
    EXPECT_EQ(readFile(dir.file("exact-sizes_2.tsv")), readFile(dir.file("plain-sizes_2.tsv")));
    EXPECT_EQ(exactTable, plainTable);
    EXPECT_NE(readFile(dir.file("fast-sizes_1.tsv")), readFile(dir.file("plain-sizes_1.tsv")));
    EXPECT_EQ(readFile(dir.file("again-sizes_1.tsv")), readFile(dir.file("fast-sizes_1.tsv")));
    EXPECT_EQ(readFile(dir.file("again-sizes_2.tsv")), readFile(dir.file("fast-sizes_2.tsv")));
    EXPECT_EQ(againTable, fastTable);
    // With `growthRate` fixed at 0.2 in each of these runs, the generator is the only thing that
    // can set their sizes apart. The second simulation is compared, so the choice must also hold
    // beyond the first draw.
    EXPECT_EQ(readFile(dir.file("priors-sizes_2.tsv")), readFile(dir.file("option-sizes_2.tsv")));
    EXPECT_EQ(readFile(dir.file("overridden-sizes_2.tsv")), readFile(dir.file("exact-priors-sizes_2.tsv")));
    // Keeps the two equalities above from holding trivially, as they would if the generator had no
    // effect in runs with priors.
    EXPECT_NE(readFile(dir.file("priors-sizes_2.tsv")), readFile(dir.file("overridden-sizes_2.tsv")));

    // The members are references to the results bound above, which outlive the loop.
    const struct {
        const Result& result;
        const std::vector<std::vector<std::string>>& table;
        const char* generator;
    } cases[] = {{plain, plainTable, "exact"},
                 {exact, exactTable, "exact"},
                 {fast, fastTable, "fast"},
                 {byPriors, byPriorsTable, "fast"},
                 {overridden, overriddenTable, "exact"}};
    for (const auto& c : cases) {
        EXPECT_NE(c.result.out.find(std::string("Generator: ") + c.generator + " ("), std::string::npos)
            << c.result.out;
        // A header and two simulations of three replicates: 7 rows.
        ASSERT_EQ(c.table.size(), 1u + 2 * 3);
        // Right after the replicate, which a run with priors numbers after its draw and seed.
        const auto& header = c.table[0];
        const auto replicate = std::find(header.begin(), header.end(), "replicate");
        // Guards the `replicate + 1` read next: the column must exist and must not be the last
        // one.
        ASSERT_TRUE(replicate != header.end() && replicate + 1 != header.end());
        EXPECT_EQ(*(replicate + 1), "generator");
        const auto column = static_cast<std::size_t>(replicate + 1 - header.begin());
        for (std::size_t row = 1; row < c.table.size(); ++row) EXPECT_EQ(c.table[row][column], c.generator);
    }
}

TEST(BatchSumStats, AnUnknownGeneratorIsRefusedBeforeTheRunStarts) {
    const TempDir dir;
    const std::string project = copyExample(dir, "0");
    // A bad option is a usage error with status 2; a bad line in a priors file, as in the cases
    // below, ends with status 1.
    const Result usage = runBatch("--generator slow " + project, dir);
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("--generator"), std::string::npos) << usage.err;

    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case c : {Case{"generator slow\n", "line 1: unknown generator 'slow' (exact or fast)!"},
                         Case{"generator\n", "line 1: generator takes one name (exact or fast)!"},
                         Case{"generator fast\ncarrCap fixed 100\ngenerator exact\n",
                              "line 3: the generator is chosen already (line 1)!"}}) {
        dir.write("priors.txt", c.text);
        const Result r = runBatch("--priors " + dir.file("priors.txt") + " " + project, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "ERROR: Priors file '" + dir.file("priors.txt") + "', " + c.error + "\n");
        EXPECT_EQ(r.out.find("Build World"), std::string::npos);
    }
}

}  // namespace
