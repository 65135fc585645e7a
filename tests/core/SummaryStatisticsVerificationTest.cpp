// The summary statistics of simulated replicates against population-genetic theory: pairwise
// differences and segregating sites in one deme of constant size, and F_ST for two samples of one
// deme and for two demes that never exchange migrants. Tolerances are four standard errors taken
// from the replicate variance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "GeneticWorld.h"
#include "ReplicateMoments.h"
#include "genetics/Differentiation.h"
#include "genetics/Mutation.h"
#include "genetics/SummaryStatistics.h"
#include "genetics/WrittenGenes.h"

namespace vandrel {
namespace {

using test::Moments;

std::vector<int> allSites(const GeneTable& genes) {
    std::vector<int> sites(static_cast<std::size_t>(genes.sites));
    for (int s = 0; s < genes.sites; ++s) sites[static_cast<std::size_t>(s)] = s;
    return sites;
}

// Sum of numerators over sum of denominators of replicates, with its delta-method standard error:
// the standard deviation of numerator - ratio x denominator over the root of the count, divided by
// the mean denominator.
struct RatioOfSums {
    double ratio = 0, standardError = 0;
    explicit RatioOfSums(const std::vector<std::pair<double, double>>& terms) {
        double numerator = 0, denominator = 0;
        for (const auto& [x, y] : terms) {
            numerator += x;
            denominator += y;
        }
        ratio = numerator / denominator;
        const double n = static_cast<double>(terms.size());
        double squares = 0;
        for (const auto& [x, y] : terms) squares += (x - ratio * y) * (x - ratio * y);
        standardError = std::sqrt(squares / (n - 1) / n) / (denominator / n);
    }
};

// With each generator.
class SummaryStatisticsVerification : public test::GeneticWorld,
                                      public ::testing::WithParamInterface<Generator> {
protected:
    // One demography of constant deme sizes N, with the samples read.
    void constantDemography(const std::vector<test::SegmentSpec>& segments, int N,
                            const std::vector<test::SourceLine>& sources,
                            const std::vector<test::SampleLine>& samples) {
        prepare(segments, 20, sources, samples);
        world.settings.carrCap = static_cast<int16_t>(N);
        world.settings.migrCol = 0;
        world.settings.migrOcc = 0;
        world.settings.generator = GetParam();
        build();
        world.SimulateDemography();
        ASSERT_EQ(readSamples(), 1);
    }

    // One replicate of DNA on `sites` sites at `mu` per sequence: the genes as written.
    GeneTable replicate(int r, int sites, float mu, int dataType = DNA) {
        std::vector<int> sizes;
        for (int d = 0; d < demes().sampledDemeCount; ++d)
            sizes.push_back(demes().sampledDemes[d]->sampleSize);
        EXPECT_EQ(runReplicate(r), "");
        MutationState pass;
        sprinkle_mutations(
            tree(), sizes,
            {.dataType = dataType, .sites = sites, .mu = mu, .kappa = 0.5f, .generator = GetParam()}, r,
            pass);
        GeneticOutputParameters params;
        params.dataType = dataType;
        params.linkedLoci = sites;
        GeneTable genes = writtenGenes(params, demes());
        demes().resetReplicate();
        return genes;
    }
};

TEST_P(SummaryStatisticsVerification, PairwiseDifferencesAndSegregatingSitesInOneDeme) {
    // Infinite sites (many sites, few mutations): E[pi] = 2 N mu, E[S] = 2 N mu sum_{i<n} 1/i. The
    // discrete coalescent of N genes shortens each period of k lineages by one generation, a bias of
    // about n / (2 N a1) = 0.2 % here, far below the standard errors of a few thousand replicates.
    const int N = 1000, n = 10, sites = 4000, replicates = 3000;
    const float mu = 0.0025f;
    constantDemography(test::chain(1), N, {{"Src", N, 1}}, {{"A", n, 1}});
    Moments pi, S;
    for (int r = 1; r <= replicates; ++r) {
        const ReplicateStatistics stats = computeStatistics(replicate(r, sites, mu));
        pi.add(stats.pooled.pairwiseDifferences);
        S.add(stats.pooled.segregatingSites);
    }
    double a1 = 0;
    for (int i = 1; i < n; ++i) a1 += 1.0 / i;
    const double theta = 2.0 * N * static_cast<double>(mu);
    EXPECT_NEAR(pi.mean(), theta, 4 * pi.standardError());
    EXPECT_NEAR(S.mean(), theta * a1, 4 * S.standardError());
}

TEST_P(SummaryStatisticsVerification, FstOfTwoSamplesOfOneDemeIsNearZero) {
    // Genes of one panmictic deme split into two samples: within and between them a pair of genes is
    // a pair of the same deme, so F_ST (Hudson's for DNA, Nei and Chesser's for STANDARD) and Weir and
    // Cockerham's theta have expectation 0 up to the small bias of a ratio, with equal samples and
    // with unequal ones (4 and 16 genes). Theta's numerator, the between-sample variance component,
    // has expectation 0 for any sample sizes, so the ratio of its sum over the replicates to that of
    // the denominator converges to 0 whatever the bias of the per-replicate ratio.
    const int N = 200, n = 20, sites = 2000, replicates = 2000;
    constantDemography(test::chain(1), N, {{"Src", N, 1}}, {{"A", n, 1}});
    const std::vector<std::vector<GeneTable::Sample>> splits = {
        {{"first half", 0, n / 2}, {"second half", n / 2, n / 2}},
        {{"first four", 0, 4}, {"rest", 4, n - 4}}};
    for (const int dataType : {DNA, STANDARD}) {
        SCOPED_TRACE("data type " + std::to_string(dataType));
        std::vector<Moments> fst(splits.size()), theta(splits.size());
        std::vector<std::vector<std::pair<double, double>>> thetaSums(splits.size());
        for (int r = 1; r <= replicates; ++r) {
            GeneTable genes = replicate(r, sites, 0.02f, dataType);
            for (std::size_t split = 0; split < splits.size(); ++split) {
                genes.samples = splits[split];
                const ReplicateStatistics stats = computeStatistics(genes);
                if (!std::isnan(stats.pairFst[0])) fst[split].add(stats.pairFst[0]);
                if (!std::isnan(stats.pairWcFst[0])) theta[split].add(stats.pairWcFst[0]);
                const PairDifferentiation of = pairDifferentiation(genes, allSites(genes)).front();
                thetaSums[split].emplace_back(of.weirCockerhamNumerator, of.weirCockerhamDenominator);
            }
        }
        for (std::size_t split = 0; split < splits.size(); ++split) {
            SCOPED_TRACE(splits[split].front().name);
            EXPECT_GT(fst[split].count, replicates * 9 / 10);
            EXPECT_NEAR(fst[split].mean(), 0, 4 * fst[split].standardError());
            // The per-replicate ratio of unequal samples keeps a bias of the order of its standard error.
            if (split == 0) {
                EXPECT_NEAR(theta[split].mean(), 0, 4 * theta[split].standardError());
            }
            const RatioOfSums pooled(thetaSums[split]);
            EXPECT_NEAR(pooled.ratio, 0, 4 * pooled.standardError);
        }
    }
}

TEST_P(SummaryStatisticsVerification, FstOfDemesWithoutMigrantsIsNearOne) {
    // Two segments that exchange no migrant, each founded by its own source, whose lineages only meet
    // D generations below the start, in one deme of 100. Within a sample two genes meet after N - 1
    // generations on average, between samples after G + D + 99, so pairwise differences give
    // F_ST = 1 - (N - 1) / (G + D + 99), here 0.991. Many sites keep the differences infinite-site.
    const int N = 20, n = 4, G = 20, D = 2000, sites = 20000, replicates = 1500;
    world.settings.divergenceTime = D;
    constantDemography(test::chain(2), N, {{"Upper", N, 1}, {"Lower", N, 2}}, {{"A", n, 1}, {"B", n, 2}});
    Moments fst;
    for (int r = 1; r <= replicates; ++r) fst.add(computeStatistics(replicate(r, sites, 0.05f)).pairFst[0]);
    const double expected = 1 - (N - 1.0) / (G + D + 99.0);
    EXPECT_NEAR(fst.mean(), expected, 4 * fst.standardError());
}

INSTANTIATE_TEST_SUITE_P(Generators, SummaryStatisticsVerification,
                         ::testing::Values(Generator::Exact, Generator::Fast),
                         [](const ::testing::TestParamInfo<Generator>& param) {
                             return std::string(generatorName(param.param));
                         });

}  // namespace
}  // namespace vandrel
