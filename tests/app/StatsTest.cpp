// vandrel-stats against the table vandrel-batch writes: the row of a written .arp is the replicate's
// row, whatever the data type; the same genes as VCF and Genepop give the same row; missing genotypes;
// inputs it must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchRun.h"
#include "app/ObservedFiles.h"
#include "genetics/GeneticParameters.h"

namespace {

using vandrel::test::readFile;
using vandrel::test::runBatch;
using vandrel::test::runCommand;
using vandrel::test::TempDir;
using vandrel::test::withProjectLine;
using Result = vandrel::test::CommandResult;

// Run in `dir`, so that file names stay as short as a user types them.
Result runStats(const std::string& arguments, const TempDir& dir) {
    return runCommand("cd '" + dir.path().string() + "' && " + VANDREL_STATS + " " + arguments, dir);
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    return cells;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The statistic columns of a table row: those from "n" on.
std::vector<std::string> statisticCells(const std::vector<std::string>& header, const std::string& row) {
    const std::vector<std::string> cells = cellsOf(row);
    const auto first = std::find(header.begin(), header.end(), "n") - header.begin();
    return std::vector<std::string>(cells.begin() + first, cells.end());
}

// Equal texts, or numbers equal up to the rounding of sums taken in another order or with shifted
// allele sizes (a variance of sizes).
void expectSameRow(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                   bool rounding) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (expected[k] == actual[k]) continue;
        if (!rounding || expected[k] == "NA" || actual[k] == "NA") {
            ADD_FAILURE() << "column " << k << ": " << expected[k] << " against " << actual[k];
            continue;
        }
        const double a = std::stod(expected[k]), b = std::stod(actual[k]);
        EXPECT_LE(std::fabs(a - b), 1e-9 * std::max(1.0, std::fabs(a))) << "column " << k;
    }
}

struct Case {
    const char* name;
    int dataType;
    bool genotypic;
    int independentLoci;
    int linkedLoci;
    const char* mutationRate;
};

TEST(Stats, EveryDataTypeGivesTheTableRowFromArpVcfAndGenepop) {
    for (const Case& c : std::vector<Case>{
             {"DNA", vandrel::DNA, false, 1, 200, "0.002"},
             {"DNA", vandrel::DNA, true, 3, 40, "0.002"},
             {"RFLP", vandrel::RFLP, false, 1, 30, "0.01"},
             {"RFLP", vandrel::RFLP, true, 1, 30, "0.01"},
             {"MICROSAT", vandrel::MICROSAT, false, 1, 8, "0.02"},
             {"MICROSAT", vandrel::MICROSAT, true, 4, 3, "0.02"},
             {"STANDARD", vandrel::STANDARD, false, 1, 10, "0.02"},
             {"STANDARD", vandrel::STANDARD, true, 1, 10, "0.02"},
             {"SNP", vandrel::SNP, false, 1, 50, "0.01"},
             {"SNP", vandrel::SNP, true, 2, 25, "0.01"},
         }) {
        SCOPED_TRACE(std::string(c.name) + (c.genotypic ? " genotypic" : " haplotypic"));
        TempDir dir;
        std::string project = vandrel::test::copyExample(dir);
        const std::pair<int, std::string> lines[] = {{17, "2"},
                                                     {19, std::to_string(c.dataType)},
                                                     {20, std::to_string(c.independentLoci)},
                                                     {21, std::to_string(c.linkedLoci)},
                                                     {22, c.genotypic ? "1" : "0"},
                                                     {23, c.mutationRate}};
        for (const auto& [line, value] : lines)
            project = withProjectLine(dir, project, line, value, "example.txt");
        const Result run = runBatch("--seed 21 --sumstats " + dir.file("table.tsv") + " " + project, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> table = linesOf(readFile(dir.file("table.tsv")));
        ASSERT_EQ(table.size(), 3u);
        const std::vector<std::string> header = cellsOf(table[0]);
        const std::string samples = "--samples " + dir.file("GeneSamples.sam") + " ";
        const std::string type = std::string("--data-type ") + c.name + " ";
        for (int k = 1; k <= 2; ++k) {
            const std::string arp = dir.file("GeneticOutput/example_GeneSamples_" + std::string(c.name) +
                                             "_1-" + std::to_string(k) + ".arp");
            const Result fromArp = runStats(samples + arp, dir);
            ASSERT_EQ(fromArp.status, 0) << fromArp.err;
            const std::vector<std::string> observed = linesOf(fromArp.out);
            ASSERT_EQ(observed.size(), 2u);
            EXPECT_EQ(cellsOf(observed[0]), statisticCells(header, table[0]));
            EXPECT_EQ(cellsOf(observed[1]), statisticCells(header, table[static_cast<std::size_t>(k)]));

            // The same genes as VCF (with its map) and as Genepop.
            const auto data = vandrel::stats::readArp(readFile(arp), arp);
            const int ploidy = c.genotypic ? 2 : 1;
            dir.write("genes.vcf", vandrel::test::vcfText(data, ploidy));
            dir.write("genes.map", vandrel::test::sampleMapText(data, ploidy));
            dir.write("genes.gen", vandrel::test::genepopText(data, ploidy));
            const Result fromVcf = runStats(
                samples + type + "--map " + dir.file("genes.map") + " " + dir.file("genes.vcf"), dir);
            ASSERT_EQ(fromVcf.status, 0) << fromVcf.err;
            const Result fromGenepop =
                runStats(samples + type + "-o " + dir.file("gen.tsv") + " " + dir.file("genes.gen"), dir);
            ASSERT_EQ(fromGenepop.status, 0) << fromGenepop.err;
            EXPECT_EQ(linesOf(fromVcf.out)[0], observed[0]);
            EXPECT_EQ(linesOf(readFile(dir.file("gen.tsv")))[0], observed[0]);
            // Only the size variance of microsatellites sees sizes shifted per site.
            const bool shifted = c.dataType == vandrel::MICROSAT;
            expectSameRow(cellsOf(observed[1]), cellsOf(linesOf(fromVcf.out)[1]), shifted);
            expectSameRow(cellsOf(observed[1]), cellsOf(linesOf(readFile(dir.file("gen.tsv")))[1]), shifted);
        }
    }
}

// Two samples of two diploid individuals at three loci; "0" is a missing allele. Worked by hand:
//   A: locus 1 alleles 1 1 2 -   locus 2 1 1 1 1   locus 3 1 2 - -
//   B: locus 1 2 2 2 2           locus 2 1 2 - 2   locus 3 1 1 2 2
TEST(Stats, MissingGenotypesAreLeftOutOfTheirSiteOnly) {
    TempDir dir;
    dir.write("two.sam", "2\n0\nName Genes SegID\nA 4 1\nB 4 2\n");
    dir.write("two.gen",
              "hand-worked\nL1\nL2\nL3\nPop\nA , 001001 001001 001002\nA , 002000 001001 000000\n"
              "Pop\nB , 002002 001002 001001\nB , 002002 000002 002002\n");
    const Result r = runStats("--samples two.sam --data-type STANDARD two.gen", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> header = cellsOf(lines[0]), row = cellsOf(lines[1]);
    ASSERT_EQ(row.size(), header.size());
    const auto value = [&](const std::string& column) {
        const auto at = std::find(header.begin(), header.end(), column);
        return at == header.end() ? std::string("no column")
                                  : row[static_cast<std::size_t>(at - header.begin())];
    };
    // A: locus 1 has 3 genes (1 1 2): h = (9 - 5) / 6 = 2/3; locus 2 none varies; locus 3 two genes (1 2): h
    // = 1.
    EXPECT_EQ(value("n_A"), "4");
    EXPECT_EQ(value("S_A"), "2");
    EXPECT_EQ(std::stod(value("pi_A")), 2.0 / 3 + 1);
    // B: locus 2 has 3 genes (1 2 2): h = 2/3; locus 3 (1 1 2 2): h = (16 - 8) / 12 = 2/3.
    EXPECT_EQ(value("S_B"), "2");
    EXPECT_EQ(std::stod(value("pi_B")), 2.0 / 3 + 2.0 / 3);
    // Haplotypes compare genes at the sites no gene lacks: none here, so every gene is alike.
    EXPECT_EQ(value("haplotypes"), "1");
    // The differentiation estimators read the file as diploid: an individual lacking an allele at a
    // locus is left out of that locus (locus 1: A's first individual and B's two; locus 2: A's two and
    // B's first; locus 3: A's first and B's two). Exact values of
    // tests/genetics/missing_alleles_reference.py.
    EXPECT_NEAR(std::stod(value("Fst_A_B")), 1.0 / 7, 1e-12);
    EXPECT_NEAR(std::stod(value("WCFst_A_B")), 3.0 / 11, 1e-12);
}

// Tolvane files from other programs list haplotypes with their counts and may mark missing bases.
TEST(Stats, ArpHaplotypesWithCountsAreTheirGenesOneByOne) {
    TempDir dir;
    dir.write("two.sam", "2\n0\nName Genes SegID\nA 4 1\nB 3 2\n");
    const std::string profile =
        "[Profile]\n  NbSamples=2\n  DataType=DNA\n  GenotypicData=0\n  MissingData='?'\n"
        "[Data]\n[[Samples]]\n";
    dir.write("counts.arp",
              profile +
                  "SampleName=\"A\"\nSampleSize=4\nSampleData={\n h1 3 AAGT\n h2 1 AC?T # note\n}\n"
                  "SampleName=\"B\"\nSampleSize=3\nSampleData={\n h1 2 AAGT\n h3 1 GCGT }\n");
    dir.write("genes.arp",
              profile +
                  "SampleName=\"A\"\nSampleSize=4\nSampleData={\n a1 1 AAGT\n a2 1 AAGT\n"
                  " a3 1 AAGT\n a4 1 AC?T\n}\nSampleName=\"B\"\nSampleSize=3\nSampleData={\n b1 1 AAGT\n"
                  " b2 1 AAGT\n b3 1 GCGT\n}\n");
    const Result counts = runStats("--samples two.sam counts.arp", dir);
    ASSERT_EQ(counts.status, 0) << counts.err;
    EXPECT_EQ(runStats("--samples two.sam genes.arp", dir).out, counts.out);
    const std::vector<std::string> lines = linesOf(counts.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(cellsOf(lines[0])[0], "n");
    EXPECT_EQ(cellsOf(lines[1])[0], "7");
    dir.write("size.arp", profile + "SampleName=\"A\"\nSampleSize=5\nSampleData={\n h1 3 AAGT\n}\n");
    const Result wrongSize = runStats("--samples two.sam size.arp", dir);
    EXPECT_EQ(wrongSize.status, 1);
    EXPECT_EQ(wrongSize.err, "ERROR: File 'size.arp', line 9: sample 'A' has SampleSize=5 but 3 genes!\n");
}

// The differentiation columns read an individual as two consecutive genes of a genotypic table: the
// readers say when the file is genotypic and keep each individual's genes side by side.
TEST(Stats, GenotypicFilesGiveTablesOfIndividuals) {
    const std::string arp =
        "[Profile]\n NbSamples=1\n DataType=STANDARD\n GenotypicData=1\n[Data]\n[[Samples]]\n"
        "SampleName=\"A\"\nSampleSize=3\nSampleData={\n i1 2 1 5\n    2 6\n i2 1 3 7\n 4 8\n}\n";
    struct FileCase {
        const char* name;
        vandrel::stats::ObservedData data;
        bool genotypic;
        int loci;
        std::vector<std::vector<int>> genes;
    };
    const std::vector<FileCase> cases = {
        {"arp, an individual twice",
         vandrel::stats::readArp(arp, "g.arp"),
         true,
         2,
         {{1, 5}, {2, 6}, {1, 5}, {2, 6}, {3, 7}, {4, 8}}},
        {"diploid Genepop",
         vandrel::stats::readGenepop("t\nL1, L2\nPop\nA , 0102 0506\nA , 0304 0708\n", "g.gen"),
         true,
         2,
         {{1, 5}, {2, 6}, {3, 7}, {4, 8}}},
        {"haploid and diploid Genepop",
         vandrel::stats::readGenepop("t\nL1, L2\nPop\nA , 01 05\nA , 0304 0708\n", "g.gen"),
         false,
         2,
         {{1, 5}, {3, 7}, {4, 8}}},
    };
    const auto names = vandrel::stats::readSampleNames("1\n0\nName Genes SegID\nA 3 1\n", "g.sam");
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const vandrel::GeneTable table =
            vandrel::stats::geneTableOf(c.data, names, "g.sam", vandrel::STANDARD);
        EXPECT_EQ(table.genotypic, c.genotypic);
        EXPECT_EQ(table.loci, c.loci);
        ASSERT_EQ(table.genes, static_cast<int>(c.genes.size()));
        for (int row = 0; row < table.genes; ++row) {
            EXPECT_EQ(std::vector<int>(table.gene(row), table.gene(row) + table.sites),
                      c.genes[static_cast<std::size_t>(row)])
                << "gene " << row;
        }
    }
}

TEST(Stats, InputThatCannotBeUsedIsRefusedNamingFileLineAndSample) {
    TempDir dir;
    vandrel::test::copyExample(dir);
    dir.write(
        "one.vcf",
        "##fileformat=VCFv4.2\n##contig=<ID=1>\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"GT\">\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tm1\tx9\n1\t5\t.\tA\tC\t.\tPASS\t.\tGT\t0|"
        "1\t1|1\n");
    dir.write("short.map", "m1 Mouth\n");
    dir.write("stranger.map", "m1 Mouth\nx9 Lake\n");
    dir.write("loci.gen", "title\nL1, L2\nPop\nMouth , 101 102\nMouth , 101\n");
    dir.write("empty.arp", "[Profile]\n\tDataType=DNA\n\tGenotypicData=0\n[Data]\n\t[[Samples]]\n");
    dir.write("few.gen", "title\nL1\nPop\nMouth , 101\n");
    struct Bad {
        std::string arguments;
        std::string error;
    };
    for (const Bad& b : std::vector<Bad>{
             {"--map short.map one.vcf",
              "ERROR: File 'one.vcf': VCF sample 'x9' is not in the map 'short.map'!"},
             {"--map stranger.map one.vcf",
              "ERROR: File 'stranger.map', line 2: sample 'Lake' is not in the genetic sample file "
              "'GeneSamples.sam'!"},
             {"loci.gen",
              "ERROR: File 'loci.gen', line 5: an individual of sample 'Mouth' has 1 loci, the "
              "individuals before it 2!"},
             {"empty.arp", "ERROR: File 'empty.arp' holds no sample (no SampleName= and SampleData=)!"},
             {"few.gen", "ERROR: File 'GeneSamples.sam', line 5: sample 'Middle' has no data in 'few.gen'!"},
             {"one.vcf", "ERROR: A VCF file needs --map"},
             {"missing.arp", "ERROR: File 'missing.arp' could not be opened!"},
         }) {
        SCOPED_TRACE(b.arguments);
        const Result r = runStats("--samples GeneSamples.sam " + b.arguments, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(0, b.error.size()), b.error);
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
