// Priors files and the summary-statistics table: what a priors file may hold, how fields are drawn,
// and the table's header, rows and refusals.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Priors.h"
#include "core/SumStatsTable.h"
#include "demography/Random.h"
#include "support/TestFiles.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::LogCapture;
using test::TempDir;

// Runs readPriors on the text and returns the error without its leading part, which names the
// temporary file and the line, so the expected texts need no path. The cut comes at the first ":
// ". Text that raises no TException gives "accepted", which matches none of the expected errors
// and so fails the case.
std::string readError(const TempDir& dir, const std::string& text) {
    const std::string name = dir.write("priors.txt", text);
    try {
        readPriors(name);
    } catch (const TException& e) {
        return e.message().substr(e.message().find(": ") + 2);
    }
    return "accepted";
}

TEST(Priors, AFileThatCannotBeUsedIsRefusedWithItsLine) {
    TempDir dir;
    LogCapture log;
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"carCap uniform 1 2\n", "'carCap' is no field that can be drawn ("},
             {"nbGeneticSims fixed 3\n", "'nbGeneticSims' is no field that can be drawn ("},
             {"# bounds\n\ncarrCap normal 1 2\n",
              "unknown distribution 'normal' (uniform, loguniform or fixed)!"},
             {"carrCap\n", "a distribution must follow the field's name!"},
             {"carrCap uniform 10\n", "uniform takes two bounds!"},
             {"carrCap fixed 10 20\n", "fixed takes one value!"},
             {"carrCap uniform ten 20\n", "'ten' is not a number!"},
             {"carrCap uniform 30 20\n", "the lower bound 30 is above the upper bound 20!"},
             {"carrCap uniform 100 40000\n", "carrCap takes values 0 to 32767, the prior reaches 40000!"},
             {"migrOcc uniform 0 1.5\n", "migrOcc takes values 0 to 1, the prior reaches 1.5!"},
             {"growthRate uniform -1 1\n", "growthRate takes values greater than -1, the prior reaches -1!"},
             {"migrUpDown loguniform 0 2\n", "loguniform bounds must be greater than 0!"},
             {"mutationRate fixed 1e-4\nmutationRate fixed 2e-4\n",
              "mutationRate has a prior already (line 1)!"},
             {"size(Refugium) uniform 10 40000\n",
              "size(Refugium) takes values 0 to 32767, the prior reaches 40000!"},
             {"resize(Lake) uniform -5 10\n", "resize(Lake) takes values 0 or more, the prior reaches -5!"},
             {"demogModel uniform 1 5\n", "demogModel takes values 1 to 4, the prior reaches 5!"},
             {"size() fixed 3\n", "'size()' is no field that can be drawn ("},
             {"size(A) fixed 3\nresize(A) fixed 3\nsize(A) fixed 4\n",
              "size(A) has a prior already (line 1)!"},
         }) {
        SCOPED_TRACE(c.text);
        // Only the start is compared, because the unknown-field message goes on after its opening
        // bracket and that tail is left open here.
        EXPECT_EQ(readError(dir, c.text).substr(0, std::string(c.error).size()), c.error);
    }
    // A file with nothing but comments is refused too, instead of giving an empty list of priors.
    const std::string empty = dir.write("empty.txt", "# nothing\n");
    EXPECT_THROW(readPriors(empty), TException);
    try {
        readPriors(dir.write("bad.txt", "\n# header\ncarrCap uniform 1\n"));
    } catch (const TException& e) {
        EXPECT_EQ(e.message(),
                  "Priors file '" + dir.file("bad.txt") + "', line 3: uniform takes two bounds!");
    }
    try {
        readPriors(dir.file("missing.txt"));
        // Without this failure a call that throws nothing would skip the catch block and pass
        // unnoticed.
        ADD_FAILURE() << "a missing file was read";
    } catch (const TException& e) {
        EXPECT_EQ(e.message(), "File '" + dir.file("missing.txt") + "' could not be opened!");
    }
}

TEST(Priors, DrawsStayInTheirBoundsAndFixedOnesDrawNothing) {
    TempDir dir;
    LogCapture log;
    // carrCap is a whole number, so its draws are rounded after drawing: values from 10.4 up to
    // 10.5 give 10, and values from 12.5 to 12.6 give 13. The results can therefore lie just
    // outside the bounds as written.
    const std::vector<Prior> priors = readPriors(
        dir.write("priors.txt",
                  "carrCap uniform 10.4 12.6 # rounded\ngrowthRate loguniform 0.01 1\nmigrOcc fixed 0.25\n"));
    ASSERT_EQ(priors.size(), 3u);

    initialize_ran3(-17);
    TSettings settings;
    std::vector<int> capacities;
    // The outer values 10 and 13 each come from only about 0.1 of the 2.2 wide interval, some 4.5
    // % of the draws. A few dozen draws could miss one of them, 300 hardly can.
    for (int draw = 0; draw < 300; ++draw) {
        drawPriors(priors, settings);
        capacities.push_back(settings.carrCap);
        EXPECT_GE(settings.growthRate, 0.01f);
        EXPECT_LE(settings.growthRate, 1.0f);
        // 0.25 is exact in binary, so comparing floats for equality is sound here.
        EXPECT_EQ(settings.migrOcc, 0.25f);
    }
    EXPECT_EQ(*std::min_element(capacities.begin(), capacities.end()), 10);
    EXPECT_EQ(*std::max_element(capacities.begin(), capacities.end()), 13);
    EXPECT_NE(log.text().find("Parameters drawn from the priors:\n\tcarrCap = "), std::string::npos);
    EXPECT_NE(log.text().find("\n\tmigrOcc = 0.25\n"), std::string::npos);

    // The same seed draws the same values; a fixed prior takes no number from the stream.
    initialize_ran3(-17);
    const std::vector<Prior> onlyFixed = readPriors(dir.write("fixed.txt", "migrOcc fixed 0.25\n"));
    drawPriors(onlyFixed, settings);
    drawPriors(priors, settings);
    // carrCap is the first prior in the list and takes the first number after seeding. Had the
    // fixed prior used one up, carrCap would be drawn from the second number instead of the one
    // behind capacities[0].
    EXPECT_EQ(settings.carrCap, capacities[0]);
}

TEST(Priors, SourcePopulationsTakeTheirDrawsByName) {
    TempDir dir;
    LogCapture log;
    const std::vector<Prior> priors = readPriors(
        dir.write("priors.txt", "carrCap fixed 100\nsize(Up) uniform 10 20\nresize(Up) loguniform 1 1000\n"));
    initialize_ran3(-3);
    TSettings settings;
    for (int draw = 0; draw < 50; ++draw) {
        const std::vector<SourceOverride> sources = drawPriors(priors, settings);
        // Three priors give two overrides: carrCap goes into the settings, while size and resize
        // priors come back in file order, told apart by the resize flag.
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_EQ(sources[0].name, "Up");
        EXPECT_FALSE(sources[0].resize);
        EXPECT_TRUE(sources[0].value >= 10 && sources[0].value <= 20) << sources[0].value;
        EXPECT_TRUE(sources[1].resize);
        EXPECT_TRUE(sources[1].value >= 1 && sources[1].value <= 1000) << sources[1].value;
        // The origin keeps the file and line of the prior, so a later complaint about the value
        // can point to where it was written.
        EXPECT_EQ(sources[1].origin, "Priors file '" + dir.file("priors.txt") + "', line 3");
    }
    EXPECT_NE(log.text().find("\n\tsize(Up) = "), std::string::npos);
}

// An integer field takes its bounds as written: through a float, 16777217 generations would be 16777216.
TEST(Priors, WholeNumbersOfIntegerFieldsAreReadAsWritten) {
    LogCapture log;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. The divergenceTime bounds
    // are the two largest 32-bit signed integers; as floats both would become 2147483648, which is
    // out of range. The leading plus sign must be accepted as well.
    const std::vector<Prior> priors = readPriorsText(
        "nbGenerations fixed 16777217\ndivergenceTime uniform +2147483646 2147483647\n", "priors.txt");
    ASSERT_EQ(priors.size(), 2u);
    EXPECT_EQ(priors[0].low, 16777217.0);
    EXPECT_EQ(priors[1].low, 2147483646.0);
    EXPECT_EQ(priors[1].high, 2147483647.0);
    TSettings settings;
    initialize_ran3(-17);
    drawPriors(priors, settings);
    EXPECT_EQ(settings.nbGenerations, 16777217);
    EXPECT_GE(settings.divergenceTime, 2147483646);
    EXPECT_NE(log.text().find("\n\tnbGenerations = 16777217\n"), std::string::npos) << log.text();
    // 2147483648 is one past the largest 32-bit signed integer, so it is refused while reading,
    // before a draw could overflow the field. The message shows it with six significant digits.
    EXPECT_EQ(
        test::failureText([] { readPriorsText("nbGenerations fixed 2147483648\n", "p.txt"); }),
        "Priors file 'p.txt', line 1: nbGenerations takes values 0 or more, the prior reaches 2.14748e+09!");
}

// Model choice: the demographic model is drawn like any field, rounded to the nearest model.
TEST(Priors, TheDemographicModelCanBeDrawn) {
    LogCapture log;
    // These bounds give the four models intervals of practically equal width, so they are equally
    // likely. With bounds 1 and 4 the two outer models would get half the weight, and an upper
    // bound of 4.5 or more could round to 5.
    const std::vector<Prior> priors = readPriorsText("demogModel uniform 0.5 4.4999\n", "p.txt");
    initialize_ran3(-5);
    TSettings settings;
    std::set<int32_t> models;
    for (int draw = 0; draw < 60; ++draw) {
        drawPriors(priors, settings);
        models.insert(settings.demogModel);
    }
    EXPECT_EQ(models, (std::set<int32_t>{1, 2, 3, 4}));
    EXPECT_NE(log.text().find("\n\tdemogModel = "), std::string::npos);
}

// Four genes at one site, with samples given as name, first gene and count. "Up" holds alleles 0
// and 1, so it has two haplotypes and a segregating site; "Down" holds 1 and 1 and does not vary.
GeneTable twoSampleGenes() {
    GeneTable genes;
    genes.dataType = DNA;
    genes.sites = 1;
    genes.genes = 4;
    genes.alleles = {0, 1, 1, 1};
    genes.samples = {{"Up", 0, 2}, {"Down", 2, 2}};
    return genes;
}

TEST(SumStatsTable, RowsCarryTheRunAndEverySampleOfTheFile) {
    std::ostringstream out;
    TSettings settings;
    settings.carrCap = 150;
    settings.growthRate = 0.1f;
    settings.nbGenerations = 40;
    settings.mutationRate = 0.0005f;
    settings.setDataType(DNA);
    // carrCap is among the standard parameter columns already and is not repeated, whereas
    // mutationRate is not and gets its own column after them. Naming drawn fields also brings the
    // status column.
    SumStatsTable table(out, {findSettingsField("mutationRate"), findSettingsField("carrCap")});
    // "Up" appears twice in the file; the second "Up" was not usable in this run.
    table.startRun(settings, {"Up", "Mid", "Up", "Down"}, 2);
    table.addReplicate(7, twoSampleGenes());

    std::istringstream lines(out.str());
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    // The pooled gene count "n" is the first statistic, so cutting there leaves the run's own
    // columns. The row is cut at its value 4 between tabs, which the 40 generations do not match.
    EXPECT_EQ(header.substr(0, header.find("\tn\t")),
              "demogSim\treplicate\tgenerator\tcarrCap\tgrowthRate\tmigrCol\tmigrOcc\tmigrUpDown\tnbGeneratio"
              "ns\tmutatio"
              "nRate\tstatus");
    EXPECT_NE(header.find("\tn_Up\t"), std::string::npos);
    // The suffix is the position in the list of names, 3, and not the count of samples called
    // "Up".
    EXPECT_NE(header.find("\tn_Up#3\t"), std::string::npos);
    EXPECT_NE(header.find("\tFst_Up_Down"), std::string::npos);
    EXPECT_EQ(row.substr(0, row.find("\t4\t")), "2\t7\texact\t150\t0.1\t0\t0\t0\t40\t0.0005\tok");
    // Columns Up, Mid (unused: 0 genes, NA even for haplotypes and S), Up#3 (unused), Down.
    EXPECT_NE(row.find("\t2\t2\t1\t1\t1\t0\tNA\tNA\tNA\tNA\t0\tNA\tNA\tNA\tNA\t2\t1\t0\t0\t0\t"),
              std::string::npos)
        << row;
    EXPECT_EQ(std::count(header.begin(), header.end(), '\t'), std::count(row.begin(), row.end(), '\t'));

    // Another run of the same table must bring the same samples and data type.
    EXPECT_THROW(table.startRun(settings, {"Up", "Down"}, 3), TException);
    // The names match those of the first run again, so only the changed data type can cause the
    // refusal.
    settings.setDataType(SNP);
    EXPECT_THROW(table.startRun(settings, {"Up", "Mid", "Up", "Down"}, 3), TException);
}

// A draw that gave no genes keeps a row per replicate, with its parameters, its status and NA for every
// statistic; a table without drawn parameters (the window's) has no status column.
TEST(SumStatsTable, ADrawWithoutGenesKeepsItsRowsWithItsStatus) {
    TSettings settings;
    settings.carrCap = 3;
    settings.setDataType(DNA);
    std::ostringstream out;
    SumStatsTable table(out, {findSettingsField("carrCap")});
    table.startRun(settings, {"Up", "Down"}, 4);
    table.addUnusableRun(2, "uncolonised");
    std::istringstream lines(out.str());
    std::string header, row;
    std::getline(lines, header);
    const std::string head =
        std::string("demogSim\treplicate\tgenerator\tcarrCap\tgrowthRate\tmigrCol\tmigrOcc\tmigrUpDown") +
        "\tnbGenerations\tstatus\t";
    EXPECT_EQ(header.substr(0, head.size()), head);
    for (const char* replicate : {"1", "2"}) {
        ASSERT_TRUE(std::getline(lines, row));
        const std::string cells = std::string("4\t") + replicate + "\texact\t3\t0\t0\t0\t0\t0\tuncolonised";
        EXPECT_EQ(row.substr(0, cells.size()), cells);
        std::string statistics;
        // The ten leading columns hold nine tabs between them; each remaining tab in the header
        // stands before one statistic, which must read NA.
        const auto columns = std::count(header.begin(), header.end(), '\t') - 9;
        for (int k = 0; k < columns; ++k) statistics += "\tNA";
        EXPECT_EQ(row.substr(cells.size()), statistics);
    }
    EXPECT_FALSE(std::getline(lines, row));

    std::ostringstream plain;
    SumStatsTable(plain, {}).startRun(settings, {"Up", "Down"}, 1);
    EXPECT_EQ(plain.str().find("status"), std::string::npos);
}

TEST(SumStatsTable, AFileThatCannotBeWrittenIsAnError) {
    TempDir dir;
    EXPECT_THROW(SumStatsTable(dir.file("no/such/folder/table.tsv"), {}), TException);
    // On Linux /dev/full opens normally but refuses writes for lack of space, so this reaches the
    // error path that comes after a successful open.
    SumStatsTable full("/dev/full", {});
    TSettings settings;
    settings.setDataType(DNA);
    // This call stands outside the try block, so an error raised here would fail the test: the
    // failure has to surface when the row is added.
    full.startRun(settings, {"Up", "Down"}, 1);
    try {
        full.addReplicate(1, twoSampleGenes());
        ADD_FAILURE() << "a row was written to a full disk";
    } catch (const TException& e) {
        EXPECT_EQ(e.message(), "File '/dev/full' could not be written!");
    }
}

}  // namespace
}  // namespace vandrel
