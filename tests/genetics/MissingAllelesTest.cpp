// The statistics of genes that lack alleles: on complete genes they are the usual ones, and a missing
// allele leaves its gene out of that site alone.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "genetics/SummaryStatistics.h"

namespace vandrel {
namespace {

GeneTable randomTable(int dataType, std::mt19937& random) {
    GeneTable t;
    t.dataType = dataType;
    t.sites = 12;
    std::uniform_int_distribution<int> allele(-2, 2);
    int first = 0;
    for (int size : {5, 1, 7, 3}) {
        t.samples.push_back({"S" + std::to_string(first), first, size});
        for (int g = 0; g < size * t.sites; ++g) t.alleles.push_back(allele(random));
        first += size;
    }
    t.genes = first;
    return t;
}

void expectClose(double a, double b, const char* what) {
    if (std::isnan(a) || std::isnan(b)) {
        EXPECT_EQ(std::isnan(a), std::isnan(b)) << what;
    } else {
        EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::fabs(a))) << what;
    }
}

void expectSame(const SampleStatistics& a, const SampleStatistics& b) {
    EXPECT_EQ(a.genes, b.genes);
    EXPECT_EQ(a.haplotypes, b.haplotypes);
    EXPECT_EQ(a.segregatingSites, b.segregatingSites);
    expectClose(a.pairwiseDifferences, b.pairwiseDifferences, "pi");
    expectClose(a.haplotypeDiversity, b.haplotypeDiversity, "H");
    expectClose(a.meanAlleles, b.meanAlleles, "alleles");
    expectClose(a.meanGeneDiversity, b.meanGeneDiversity, "geneDiversity");
    expectClose(a.meanSizeVariance, b.meanSizeVariance, "sizeVariance");
    expectClose(a.tajimaD, b.tajimaD, "TajimaD");
}

TEST(MissingAlleles, CompleteGenesGiveTheUsualStatistics) {
    std::mt19937 random(5);
    for (int dataType : {DNA, MICROSAT, STANDARD, SNP}) {
        for (bool genotypic : {false, true}) {
            SCOPED_TRACE(std::to_string(dataType) + (genotypic ? " genotypic" : " haplotypic"));
            GeneTable genes = randomTable(dataType, random);
            genes.genotypic = genotypic;
            const ReplicateStatistics usual = computeStatistics(genes);
            const ReplicateStatistics site = statisticsWithMissingAlleles(genes);
            expectSame(usual.pooled, site.pooled);
            ASSERT_EQ(usual.samples.size(), site.samples.size());
            for (std::size_t i = 0; i < usual.samples.size(); ++i)
                expectSame(usual.samples[i], site.samples[i]);
            ASSERT_EQ(usual.pairFst.size(), site.pairFst.size());
            ASSERT_EQ(usual.pairWcFst.size(), site.pairWcFst.size());
            ASSERT_EQ(usual.pairRst.size(), site.pairRst.size());
            for (std::size_t i = 0; i < usual.pairFst.size(); ++i) {
                expectClose(usual.pairFst[i], site.pairFst[i], "Fst");
                expectClose(usual.pairWcFst[i], site.pairWcFst[i], "WCFst");
                expectClose(usual.pairRst[i], site.pairRst[i], "Rst");
            }
        }
    }
}

// Sample A: genes 0 0, 0 1, ? 1; sample B: 1 1, 1 ?. Site 1 counts A's two genes (0 0) and B's two
// (1 1); site 2 A's three (0 1 1) and B's one.
TEST(MissingAlleles, AMissingAlleleLeavesItsGeneOutOfThatSiteOnly) {
    GeneTable t;
    t.dataType = DNA;
    t.sites = 2;
    t.genes = 5;
    const int m = GeneTable::missing;
    t.alleles = {0, 0, 0, 1, m, 1, 1, 1, 1, m};
    t.samples = {{"A", 0, 3}, {"B", 3, 2}};
    const ReplicateStatistics s = computeStatistics(t);
    EXPECT_EQ(s.samples[0].genes, 3);
    EXPECT_EQ(s.samples[0].segregatingSites, 1);
    EXPECT_DOUBLE_EQ(s.samples[0].pairwiseDifferences, 0 + 2.0 / 3);  // site 2: (9 - 5) / 6
    EXPECT_DOUBLE_EQ(s.samples[1].pairwiseDifferences, 0);            // site 2 has one gene only
    EXPECT_EQ(s.pooled.segregatingSites, 2);
    // No site is complete: every gene is one haplotype.
    EXPECT_EQ(s.pooled.haplotypes, 1);
    // Hudson: within (2/3 + 0) / 2; between: site 1 all 4 pairs differ (1), site 2 B's 1 against
    // A's 0 1 1: 1 of 3 pairs differs.
    EXPECT_DOUBLE_EQ(s.pairFst[0], 1 - (1.0 / 3) / (1 + 1.0 / 3));
}

// Every site weighs by the genes present there, with genotypic data by the individuals that have
// both alleles; the values are the exact ones of tests/genetics/missing_alleles_reference.py.
TEST(MissingAlleles, DifferentiationWeighsEverySiteByTheGenesPresent) {
    const int m = GeneTable::missing;
    GeneTable t;
    t.sites = 3;
    t.alleles = {0, 2, 1, 1, 2, m, 0, m, 1, 0, 3, 1, 2, 2, 0, 1, 3, 1, m, 3, 0, 0, 2, 0,  // A
                 1, 2, 1, 1, 3, 1, 2, 3, m, 1, 3, 0, m, 4, 0, 2, 3, 0};                   // B
    t.genes = 14;
    t.samples = {{"A", 0, 8}, {"B", 8, 6}};
    struct Expected {
        bool genotypic;
        double neiChesser, weirCockerham, rst;
    };
    for (const Expected& e :
         {Expected{false, 0.026831521583285438, 0.052020226267418035, 0.2300330784738347},
          Expected{true, -0.026275115919629059, -0.046751968503937008, 0.12512315270935961}}) {
        SCOPED_TRACE(e.genotypic ? "genotypic" : "haplotypic");
        t.genotypic = e.genotypic;
        t.dataType = MICROSAT;
        const ReplicateStatistics s = computeStatistics(t);
        ASSERT_EQ(s.pairFst.size(), 1u);
        EXPECT_NEAR(s.pairFst[0], e.neiChesser, 1e-14);
        EXPECT_NEAR(s.pairWcFst[0], e.weirCockerham, 1e-14);
        EXPECT_NEAR(s.pairRst[0], e.rst, 1e-14);
        // Sequence-like data keep Hudson's F_ST; the other estimators do not depend on the type.
        t.dataType = SNP;
        const ReplicateStatistics snp = computeStatistics(t);
        EXPECT_NEAR(snp.pairWcFst[0], e.weirCockerham, 1e-14);
        EXPECT_FALSE(std::fabs(snp.pairFst[0] - e.neiChesser) < 1e-6);
    }
}

}  // namespace
}  // namespace vandrel
