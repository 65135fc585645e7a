// The pairwise differentiation estimators on unequal samples (4 and 25 genes) at several loci,
// against the exact recomputation of tests/genetics/differentiation_reference.py, which works gene by
// gene and genotype by genotype from the published formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "genetics/Differentiation.h"
#include "genetics/SummaryStatistics.h"

namespace vandrel {
namespace {

using Genes = std::vector<std::vector<int>>;

// Rows are genes and columns are loci; in genotypic data two neighbouring rows make one
// individual. Allele 2 occurs in this sample alone, while 3 and -2 occur only in B, so the
// estimators meet alleles that one sample lacks.
const Genes sampleA = {{0, 0, 1, 2}, {2, -1, 0, 1}, {-1, 2, 2, 0}, {1, 0, 1, 0}};
const Genes sampleB = {{3, 1, 3, -2},  {1, 3, -1, -1},  {-1, -1, 0, 0}, {3, 3, 0, 0},   {-1, 3, 0, -2},
                       {-2, 1, 0, 3},  {0, 0, -2, 0},   {-2, 1, -2, 0}, {0, 1, 0, 0},   {3, 0, 3, 1},
                       {0, 0, 3, 1},   {-1, -2, 0, -1}, {0, 0, 3, 0},   {0, 0, -1, -2}, {-2, -2, -1, 0},
                       {0, 1, 3, -2},  {-2, 0, -1, 0},  {0, 3, -2, 3},  {0, 0, -2, 0},  {3, -2, 0, 1},
                       {0, 0, -2, -2}, {0, -2, 1, -1},  {3, -2, -1, 1}, {0, 0, 3, 3},   {0, 3, 1, 1}};

// Lays the genes out row by row, all of a before b, so the allele of gene g at site s sits at g *
// sites + s. The rows must share one length and a must not be empty, because the number of sites
// is read from its first row.
GeneTable twoSamples(int dataType, const Genes& a, const Genes& b, bool genotypic) {
    GeneTable t;
    t.dataType = dataType;
    t.sites = static_cast<int>(a.front().size());
    t.genotypic = genotypic;
    for (const Genes* sample : {&a, &b}) {
        for (const auto& gene : *sample) t.alleles.insert(t.alleles.end(), gene.begin(), gene.end());
    }
    t.genes = static_cast<int>(a.size() + b.size());
    // A sample is its name, its first gene and its number of genes: with 4 and 25 genes, B starts
    // at gene 4.
    t.samples = {{"A", 0, static_cast<int>(a.size())},
                 {"B", static_cast<int>(a.size()), static_cast<int>(b.size())}};
    return t;
}

std::vector<int> everySite(const GeneTable& t) {
    std::vector<int> sites;
    for (int s = 0; s < t.sites; ++s) sites.push_back(s);
    return sites;
}

TEST(Differentiation, EachEstimatorMatchesItsRecomputationOnUnequalSamples) {
    struct Case {
        const char* what;
        bool genotypic;
        int genesOfB;
        double neiChesser, weirCockerham, rst;
    };
    const Case cases[] = {
        {"haplotypic, 4 and 25 genes", false, 25, 0.0052481551535817992, 0.016746577722187479,
         -0.093106456021530962},
        {"genotypic, 2 and 12 individuals", true, 24, 0.012225851609892674, 0.032971533893098502,
         -0.089041880617845875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The genotypic case takes 24 of B's 25 genes, because an odd gene would have no partner
        // to form an individual with.
        const Genes b(sampleB.begin(), sampleB.begin() + c.genesOfB);
        const GeneTable genes = twoSamples(MICROSAT, sampleA, b, c.genotypic);
        const std::vector<PairDifferentiation> pairs = pairDifferentiation(genes, everySite(genes));
        // Two samples form a single pair, and the lines below index it without a further check.
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_NEAR(pairs[0].neiChesserGst, c.neiChesser, 1e-14) << "Nei and Chesser's G_ST";
        EXPECT_NEAR(pairs[0].weirCockerhamTheta, c.weirCockerham, 1e-14) << "Weir and Cockerham's theta";
        EXPECT_NEAR(pairs[0].slatkinRst, c.rst, 1e-14) << "Slatkin's R_ST";

        // In the table: F_ST of MICROSAT and STANDARD is Nei and Chesser's, of DNA it stays Hudson's;
        // theta is the same for every data type.
        for (const int dataType : {MICROSAT, STANDARD, DNA}) {
            const ReplicateStatistics stats =
                computeStatistics(twoSamples(dataType, sampleA, b, c.genotypic));
            if (dataType != DNA) {
                EXPECT_NEAR(stats.pairFst[0], c.neiChesser, 1e-14);
            }
            EXPECT_NEAR(stats.pairWcFst[0], c.weirCockerham, 1e-14);
        }
    }
}

TEST(Differentiation, FixedDifferencesGiveOneAndTooFewGenesGiveNA) {
    // Every estimator is 1 when the samples share no allele and vary not within: H_S = 0 (Nei and
    // Chesser), b = c = 0 (Weir and Cockerham), MSW = 0 (R_ST).
    const GeneTable fixed = twoSamples(MICROSAT, {{0, 5}, {0, 5}}, {{1, 5}, {1, 5}, {1, 5}}, false);
    // Locus 1 is fixed for 0 in A and for 1 in B; locus 2 holds 5 in every gene. The estimators
    // must still reach exactly 1, so a locus without variation may not pull them down.
    const PairDifferentiation one = pairDifferentiation(fixed, {0, 1}).front();
    EXPECT_DOUBLE_EQ(one.neiChesserGst, 1);
    EXPECT_DOUBLE_EQ(one.weirCockerhamTheta, 1);
    EXPECT_DOUBLE_EQ(one.slatkinRst, 1);

    struct Case {
        const char* what;
        Genes a, b;
        bool genotypic;
    };
    // NA arises in three ways: a sample of one gene has no pair to compare within it, one
    // individual per sample leaves no variation among individuals, and identical genes turn the
    // ratios into 0 / 0.
    const Case cases[] = {
        {"one gene in a sample", {{0}}, {{1}, {0}}, false},
        {"one individual in each sample", {{0}, {1}}, {{1}, {1}}, true},
        {"no variation at all", {{2}, {2}}, {{2}, {2}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneTable genes = twoSamples(MICROSAT, c.a, c.b, c.genotypic);
        const PairDifferentiation pair = pairDifferentiation(genes, everySite(genes)).front();
        // NaN compares unequal even to itself, so the check asks isnan instead of comparing with
        // an expected value.
        EXPECT_TRUE(std::isnan(pair.neiChesserGst) && std::isnan(pair.weirCockerhamTheta) &&
                    std::isnan(pair.slatkinRst));
    }
}

}  // namespace
}  // namespace vandrel
