// Summary statistics on tables small enough to work out by hand, the genes taken from a run as the
// Tolvane file writes them, and the names and texts of the table's columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "WriterFixtures.h"
#include "genetics/StatisticsColumns.h"
#include "genetics/SummaryStatistics.h"
#include "genetics/WrittenGenes.h"

namespace vandrel {
namespace {

constexpr double NA = std::numeric_limits<double>::quiet_NaN();

GeneTable table(int dataType, const std::vector<std::vector<int>>& genes,
                std::vector<GeneTable::Sample> samples) {
    GeneTable t;
    t.dataType = dataType;
    t.sites = genes.empty() ? 0 : static_cast<int>(genes[0].size());
    t.genes = static_cast<int>(genes.size());
    for (const auto& gene : genes) t.alleles.insert(t.alleles.end(), gene.begin(), gene.end());
    t.samples = std::move(samples);
    return t;
}

void expectValue(double actual, double expected, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " is " << actual << ", expected NA";
    } else {
        EXPECT_NEAR(actual, expected, 1e-12) << what;
    }
}

struct Expected {
    int genes, haplotypes, S;
    double pi, H;
};

void expectSample(const SampleStatistics& s, const Expected& e, const std::string& name) {
    EXPECT_EQ(s.genes, e.genes) << name;
    EXPECT_EQ(s.haplotypes, e.haplotypes) << name;
    EXPECT_EQ(s.segregatingSites, e.S) << name;
    expectValue(s.pairwiseDifferences, e.pi, name + " pi");
    expectValue(s.haplotypeDiversity, e.H, name + " H");
}

// Sample A: AAAA AAGA AAGA; sample B: GAGT GAGT (A 0, G 1, T 3). Pairs within A differ at 1, 1, 0
// sites; the six pairs between A and B at 3, 3, 2, 2, 2, 2 sites.
const std::vector<std::vector<int>> handGenes = {
    {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {1, 0, 1, 3}, {1, 0, 1, 3}};

TEST(SummaryStatistics, AHandWorkedTable) {
    const ReplicateStatistics dna = computeStatistics(table(DNA, handGenes, {{"A", 0, 3}, {"B", 3, 2}}));
    expectSample(dna.samples[0], {3, 2, 1, 2.0 / 3, 2.0 / 3}, "A");
    expectSample(dna.samples[1], {2, 1, 0, 0, 0}, "B");
    // 16 differences over 10 pairs; haplotype counts 1, 2, 2.
    expectSample(dna.pooled, {5, 3, 3, 1.6, 0.8}, "pooled");
    expectValue(dna.pooled.tajimaD, 0.6989953896984744, "Tajima's D");
    ASSERT_EQ(dna.pairFst.size(), 1u);
    expectValue(dna.pairFst[0], 1 - (1.0 / 3) / (14.0 / 6), "F_ST from differences");

    // Nei and Chesser's G_ST, harmonic mean n~ = 2.4: sites 0 and 3 are fixed differences (H_S 0,
    // H_T 1/2); at site 2, J_S = 7/9 and J_T = 13/18 give H_S = 8/21 and H_T = 5/18 + H_S/(2n~) =
    // 5/14. Summed over sites: 1 - (8/21) / (19/14) = 41/57.
    const ReplicateStatistics standard =
        computeStatistics(table(STANDARD, handGenes, {{"A", 0, 3}, {"B", 3, 2}}));
    expectValue(standard.pairFst[0], 41.0 / 57, "Nei and Chesser's G_ST");

    // Alleles per site 2, 1, 2, 2; size variances 0.3, 0, 0.2, 2.7.
    const ReplicateStatistics microsat =
        computeStatistics(table(MICROSAT, handGenes, {{"A", 0, 3}, {"B", 3, 2}}));
    expectValue(microsat.pooled.meanAlleles, 1.75, "alleles");
    expectValue(microsat.pooled.meanGeneDiversity, 0.4, "gene diversity");
    expectValue(microsat.pooled.meanSizeVariance, 0.8, "size variance");
    expectValue(microsat.samples[0].meanSizeVariance, (1.0 / 3) / 4, "size variance of A");
}

TEST(SummaryStatistics, SamplesNameTheirRowsInAnyOrder) {
    // B listed first, and a sample without genes between them, as the table lists an unused sample.
    const ReplicateStatistics stats =
        computeStatistics(table(DNA, handGenes, {{"B", 3, 2}, {"unused", 0, 0}, {"A", 0, 3}}));
    expectSample(stats.samples[0], {2, 1, 0, 0, 0}, "B");
    expectSample(stats.samples[1], {0, 0, 0, NA, NA}, "unused");
    expectSample(stats.samples[2], {3, 2, 1, 2.0 / 3, 2.0 / 3}, "A");
    expectSample(stats.pooled, {5, 3, 3, 1.6, 0.8}, "pooled");
    ASSERT_EQ(stats.pairFst.size(), 3u);
    expectValue(stats.pairFst[0], NA, "F_ST with an empty sample");
    expectValue(stats.pairFst[1], 1 - (1.0 / 3) / (14.0 / 6), "F_ST of B and A");
}

TEST(SummaryStatistics, ValuesWithoutDefinitionAreNA) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> genes;
        int dataType;
        Expected pooled;
        double alleles, variance, tajima;
    };
    const std::vector<Case> cases = {
        {"one gene", {{1, 2}}, MICROSAT, {1, 1, 0, NA, NA}, 1, NA, NA},
        {"no site", {{}, {}, {}}, MICROSAT, {3, 1, 0, 0, 0}, NA, NA, NA},
        {"three genes", {{0}, {1}, {1}}, DNA, {3, 2, 1, 2.0 / 3, 2.0 / 3}, NA, NA, NA},
        {"no variable site", {{2, 0}, {2, 0}, {2, 0}, {2, 0}}, SNP, {4, 1, 0, 0, 0}, NA, NA, NA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneTable genes = table(c.dataType, c.genes, {{"A", 0, static_cast<int>(c.genes.size())}});
        const ReplicateStatistics stats = computeStatistics(genes);
        expectSample(stats.pooled, c.pooled, "pooled");
        if (c.dataType == MICROSAT) {
            expectValue(stats.pooled.meanAlleles, c.alleles, "alleles");
            expectValue(stats.pooled.meanSizeVariance, c.variance, "size variance");
        }
        expectValue(stats.pooled.tajimaD, c.tajima, "Tajima's D");
    }
    // Two samples alike in every gene give no F_ST: there is no difference to divide by.
    const ReplicateStatistics alike =
        computeStatistics(table(DNA, {{0}, {0}, {0}, {0}}, {{"A", 0, 2}, {"B", 2, 2}}));
    expectValue(alike.pairFst[0], NA, "F_ST of identical samples");
}

TEST(SummaryStatistics, GenesAreTakenAsTheTolvaneFileWritesThem) {
    // Genotypic data: the fifth gene of the first sample has no partner and is not written.
    test::HandBuiltRun run({{"odd", 5}, {"empty", 0}, {"pair", 2}},
                           {{0, 1, 1}, {2, 3, 2}, {7, 4, 3}, {8, 5, 4}, {9, 6, 5}, {10, 11, 6}});
    for (int leaf = 0; leaf < 7; ++leaf) run.setAlleles(leaf, {leaf, 10 * leaf});
    GeneticOutputParameters params;
    params.dataType = MICROSAT;
    params.linkedLoci = 2;
    params.genotypic = true;
    GeneTable one = writtenGenes(params, run.demes);
    EXPECT_EQ(one.sites, 2);
    ASSERT_EQ(one.genes, 6);
    ASSERT_EQ(one.samples.size(), 3u);
    EXPECT_EQ(one.samples[0].count, 4);
    EXPECT_EQ(one.samples[1].count, 0);
    EXPECT_EQ(one.samples[2].first, 4);
    EXPECT_EQ(std::vector<int>(one.gene(4), one.gene(4) + 2), (std::vector<int>{5, 50}));
    EXPECT_TRUE(one.genotypic);
    EXPECT_EQ(one.loci, 1);
    // The ancestral state of every site is the root's.
    test::HandBuiltRun::setNodeAlleles(*run.demes.tree.root(), {3, -1});
    EXPECT_EQ(writtenGenes(params, run.demes).ancestral, (std::vector<int>{3, -1}));

    // Several loci: rows of the haplotype matrix, the unwritten gene's row skipped with it.
    params.independentLoci = 2;
    run.demes.haplotypeMatrix.assign(8, std::vector<int>(4, 0));
    run.demes.ancestralAlleles = {2, 0, 1, 3};
    for (int row = 1; row < 8; ++row) run.demes.haplotypeMatrix[std::size_t(row)] = {row, row, -row, 0};
    GeneTable several = writtenGenes(params, run.demes);
    EXPECT_EQ(several.sites, 4);
    ASSERT_EQ(several.genes, 6);
    EXPECT_EQ(std::vector<int>(several.gene(3), several.gene(3) + 4), (std::vector<int>{4, 4, -4, 0}));
    EXPECT_EQ(std::vector<int>(several.gene(4), several.gene(4) + 4), (std::vector<int>{6, 6, -6, 0}));
    EXPECT_EQ(several.loci, 2);
    EXPECT_EQ(several.ancestral, (std::vector<int>{2, 0, 1, 3}));
}

TEST(SummaryStatistics, ColumnsFollowTheDataType) {
    const std::vector<std::string> labels = {"Up", "Down"};
    const auto has = [](const std::vector<std::string>& columns, const std::string& name) {
        return std::find(columns.begin(), columns.end(), name) != columns.end();
    };
    const std::vector<std::string> dna = statisticsColumns(DNA, labels);
    EXPECT_EQ(std::vector<std::string>(dna.begin(), dna.begin() + 7),
              (std::vector<std::string>{"n", "haplotypes", "S", "pi", "H", "TajimaD", "n_Up"}));
    EXPECT_EQ(std::vector<std::string>(dna.end() - 2, dna.end()),
              (std::vector<std::string>{"Fst_Up_Down", "WCFst_Up_Down"}));
    EXPECT_FALSE(has(dna, "TajimaD_Up"));
    EXPECT_FALSE(has(statisticsColumns(RFLP, labels), "TajimaD"));
    const std::vector<std::string> microsat = statisticsColumns(MICROSAT, labels);
    EXPECT_TRUE(has(microsat, "sizeVariance") && has(microsat, "alleles_Down") && !has(microsat, "TajimaD"));

    // Every column has its value, in the same order.
    const ReplicateStatistics stats =
        computeStatistics(table(MICROSAT, handGenes, {{"A", 0, 3}, {"B", 3, 2}}));
    std::ostringstream row;
    writeStatistics(row, MICROSAT, stats);
    const std::string values = row.str();
    EXPECT_EQ(static_cast<std::size_t>(std::count(values.begin(), values.end(), '\t')), microsat.size());
    EXPECT_EQ(values.substr(0, 24), "\t5\t3\t3\t1.6\t0.8\t1.75\t0.4\t");

    const std::vector<std::string> pairs(microsat.end() - 3, microsat.end());
    EXPECT_EQ(pairs, (std::vector<std::string>{"Fst_Up_Down", "WCFst_Up_Down", "Rst_Up_Down"}));
    EXPECT_EQ(statisticsColumns(SNP, labels).back(), "WCFst_Up_Down");

    // A sample without genes has no haplotypes and no segregating sites to count.
    std::ostringstream empty;
    writeStatistics(empty, DNA, computeStatistics(table(DNA, handGenes, {{"A", 0, 5}, {"none", 0, 0}})));
    const std::vector<std::string> dnaColumns = statisticsColumns(DNA, {"A", "none"});
    std::vector<std::string> texts;
    std::istringstream fields(empty.str().substr(1));
    for (std::string field; std::getline(fields, field, '\t');) texts.push_back(field);
    ASSERT_EQ(texts.size(), dnaColumns.size());
    const std::pair<const char*, const char*> expected[] = {
        {"n_none", "0"}, {"haplotypes_none", "NA"}, {"S_none", "NA"}, {"haplotypes_A", "3"}};
    for (const auto& [name, text] : expected) {
        const auto at = std::find(dnaColumns.begin(), dnaColumns.end(), name) - dnaColumns.begin();
        EXPECT_EQ(texts[static_cast<std::size_t>(at)], text) << name;
    }

    EXPECT_EQ(statisticText(NA), "NA");
    EXPECT_EQ(statisticText(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(statisticText(-0.25), "-0.25");
}

}  // namespace
}  // namespace vandrel
