// The coalescent against exact expectations of the discrete process it implements, over many
// replicates on real demographies: one deme of constant size, and a pair of genes in two segments
// that exchange migrants. Tolerances are four standard errors taken from the replicate variance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeneticWorld.h"
#include "ReplicateMoments.h"
#include "core/Settings.h"
#include "demography/StateDB.h"
#include "genetics/Mutation.h"

namespace vandrel {
namespace {

using test::Moments;
using test::SampleLine;

double treeLength(const TTree& tree) {
    double length = 0;
    for (int k = 0; k < tree.nodeCount(); ++k) {
        const TNode& node = tree.node(k);
        if (node.ancestor) length += node.ancestor->time - node.time;
    }
    return length;
}

// The chance that a uniform draw u of the generator's stream is at most P: u is a multiple of 1e-9
// in [0, 1) in the exact stream, of 2^-53 in the fast one.
double chanceAtMost(double P, Generator generator) {
    const double grain = generator == Generator::Fast ? 0x1.0p-53 : 1e-9;
    return std::min(1.0, (std::floor(P / grain) + 1) * grain);
}

// Every case runs with each generator: the fast one must trace the same process.
class CoalescentVerification : public test::GeneticWorld, public ::testing::WithParamInterface<Generator> {
protected:
    double chanceAtMost(double P) const { return vandrel::chanceAtMost(P, GetParam()); }
};

TEST_P(CoalescentVerification, OneDemeOfConstantSize) {
    // At most one pair merges per generation, with chance p_k = min(1, k(k-1)/2N) while k lineages
    // are left, so k lineages last a geometric number of generations of mean 1/p_k. The first
    // generation has coalescent time 0, so root time + 1 has mean sum 1/p_k, and tree length + n
    // (each leaf loses the first generation) has mean sum k/p_k.
    // The random stream itself is not flawless: with N 10 and n 8 its lagged correlations shorten
    // the mean root time by about 0.03 generations (seen with millions of replicates, and in a bare
    // loop of the same draws, but not with another generator), half a standard error here.
    struct Case {
        int size, genes, replicates;
    };
    for (const Case tc :
         {Case{10, 8, 30000}, Case{10, 2, 100000}, Case{100, 10, 20000}, Case{1000, 20, 4000}}) {
        SCOPED_TRACE("N " + std::to_string(tc.size) + ", n " + std::to_string(tc.genes));
        prepare(test::chain(1), 20, {{"Src", tc.size, 1}}, {{"A", tc.genes, 1}});
        world.settings.carrCap = static_cast<int16_t>(tc.size);
        world.settings.generator = GetParam();
        build();
        world.SimulateDemography();
        for (int t = 0; t <= 20; ++t) ASSERT_EQ(sizeAt(seg(1), t), tc.size) << "generation " << t;
        ASSERT_EQ(readSamples(), 1);

        // The stream compares u with the float 1/N times the number of pairs.
        const float inverse = 1.0f / static_cast<float>(tc.size);
        double expectedRoot = 0, expectedLength = 0;
        for (int k = tc.genes; k >= 2; --k) {
            const double p = chanceAtMost(static_cast<double>(inverse) * (k * (k - 1) / 2));
            expectedRoot += 1 / p;
            expectedLength += k / p;
        }

        Moments root, length;
        for (int r = 0; r < tc.replicates; ++r) {
            ASSERT_EQ(runReplicate(), "");
            root.add(tree().root()->time + 1);
            length.add(treeLength(tree()) + tc.genes);
            demes().resetReplicate();
        }
        EXPECT_NEAR(root.mean(), expectedRoot, 4 * root.standardError());
        EXPECT_NEAR(length.mean(), expectedLength, 4 * length.standardError());
    }
}

TEST_P(CoalescentVerification, MutationsAndPairwiseDifferencesFollowTheTreeLength) {
    // On genealogies of one deme of constant size N: the number of mutations has mean mu times the
    // expected tree length (Poisson on every branch), and two genes differ at mu times twice their
    // coalescence time (DNA on so many sites that a site is practically never hit twice).
    const int N = 200, n = 6, replicates = 6000, sites = 50000;
    const float mu = 0.002f;
    prepare(test::chain(1), 20, {{"Src", N, 1}}, {{"A", n, 1}});
    world.settings.carrCap = static_cast<int16_t>(N);
    world.settings.generator = GetParam();
    build();
    world.SimulateDemography();
    ASSERT_EQ(readSamples(), 1);

    const float inverse = 1.0f / static_cast<float>(N);
    double expectedLength = -n, expectedPairTime = 0;
    for (int k = n; k >= 2; --k) {
        const double p = chanceAtMost(static_cast<double>(inverse) * (k * (k - 1) / 2));
        expectedLength += k / p;
    }
    // A given pair is the one that merges with chance 1/(k(k-1)/2) at each event while both are
    // lineages; its coalescent time is the time of that event, so average over the other pairs'
    // order by simulating their ranks exactly: E[T_pair] = sum over events of P(pair still apart
    // before it) * E[duration of the k-lineage period].
    {
        double apart = 1;  // chance the pair has not merged yet
        for (int k = n; k >= 2; --k) {
            const double p = chanceAtMost(static_cast<double>(inverse) * (k * (k - 1) / 2));
            expectedPairTime += apart * (1 / p);
            apart *= 1 - 2.0 / (k * (k - 1));
        }
        expectedPairTime -= 1;  // the first generation has coalescent time 0
    }

    Moments mutations, differences;
    const std::vector<int> sampleSizes{n};
    MutationState pass;
    for (int r = 0; r < replicates; ++r) {
        ASSERT_EQ(runReplicate(), "");
        mutations.add(sprinkle_mutations(
            tree(), sampleSizes,
            {.dataType = DNA, .sites = sites, .mu = mu, .kappa = 0.5f, .generator = GetParam()}, r + 1,
            pass));
        const IntList& a = *tree().node(0).alleles;
        const IntList& b = *tree().node(1).alleles;
        int differing = 0;
        for (int site = 0; site < sites; ++site) differing += a[site] != b[site] ? 1 : 0;
        differences.add(differing);
        demes().resetReplicate();
    }
    EXPECT_NEAR(mutations.mean(), static_cast<double>(mu) * expectedLength, 4 * mutations.standardError());
    EXPECT_NEAR(differences.mean(), static_cast<double>(mu) * 2 * expectedPairTime,
                4 * differences.standardError());
}

// Where the two lineages of a pair are: together in segment 1 or 2, or one in each.
enum Place { Together1, Together2, Apart };

// The exact distribution of the pair's coalescence time, generation by generation, from the stored
// sizes and migrants: in each generation a pair that is together may merge, then every lineage may
// move to the other segment, the parents of a deme being drawn without replacement.
class PairChain {
public:
    PairChain(const TSegment& one, const TSegment& two, int generations, Place start, Generator generator)
        : segments_{&one, &two}, generations_(generations), generator_(generator) {
        mass_[start] = 1;
    }

    double meanCoalescenceTime() {
        double mean = 0;
        for (int c = generations_; c >= 1; --c) {
            const int K = generations_ - c;
            double next[3] = {0, 0, 0};
            for (int s = 0; s < 2; ++s) {
                const Place together = s == 0 ? Together1 : Together2;
                const Place other = s == 0 ? Together2 : Together1;
                const double m = mass_[together];
                const int N = size(s, c);
                const double q = chanceAtMost(static_cast<double>(1.0f / static_cast<float>(N)), generator_);
                mean += m * q * K;
                // The first lineage is an immigrant with chance I/N; when it went, the second with
                // (I-1)/(N-1), otherwise again with I/N.
                const double a = migrants(s, c) / double(N);
                const double b = N > 1 ? (migrants(s, c) - 1) / double(N - 1) : 0;
                const double stay = m * (1 - q);
                next[other] += stay * a * b;
                next[Apart] += stay * (a * (1 - b) + (1 - a) * a);
                next[together] += stay * (1 - a) * (1 - a);
            }
            // Apart: each lineage moves on its own, to the segment of the other lineage or past it.
            const double a1 = migrants(0, c) / double(size(0, c));
            const double a2 = migrants(1, c) / double(size(1, c));
            const double m = mass_[Apart];
            next[Together2] += m * a1 * (1 - a2);
            next[Together1] += m * (1 - a1) * a2;
            next[Apart] += m * (a1 * a2 + (1 - a1) * (1 - a2));
            std::copy(next, next + 3, mass_);
        }
        // At generation 1 the gather step brings everything home to the source segment, which then
        // stands for both initial populations; below 0 the pair merges with chance 1/(N1 + N2).
        const int gathered = sizeAt(*segments_[0], 0) + sizeAt(*segments_[1], 0);
        const double p = chanceAtMost(static_cast<double>(1.0f / static_cast<float>(gathered)), generator_);
        const double left = mass_[Together1] + mass_[Together2] + mass_[Apart];
        mean += left * (generations_ + (1 - p) / p);
        return mean;
    }

private:
    int size(int s, int c) const { return sizeAt(*segments_[s], c); }
    // Migrants that arrived in segment s from the other one at generation c.
    int migrants(int s, int c) const { return immigrantsAt(*segments_[s], 0, c); }

    const TSegment* segments_[2];
    int generations_;
    Generator generator_;
    double mass_[3] = {0, 0, 0};
};

TEST_P(CoalescentVerification, PairsInTwoSegmentsExchangingMigrants) {
    // The source on segment 1 fills it and spills the same number into segment 2; the model then
    // keeps both populated while migrants go both ways. Model 1 over a few generations holds every
    // row open; model 4 over thousands of generations on larger demes reads packed blocks whose
    // rows all differ (where the fast coalescent finds its eventful generations by thinning).
    struct History {
        const char* title;
        int model, generations, capacity, replicates;
        float migration;
    };
    for (const History h : {History{"model 1, open rows", 1, 60, 30, 100000, 0.3f},
                            History{"model 4, packed rows", 4, 2000, 300, 20000, 0.02f}}) {
        SCOPED_TRACE(h.title);
        const std::vector<SampleLine> together1{{"A", 2, 1}}, together2{{"B", 2, 2}},
            apart{{"A", 1, 1}, {"B", 1, 2}};
        const struct {
            const char* title;
            const std::vector<SampleLine>& samples;
            Place start;
        } cases[] = {{"both in segment 1", together1, Together1},
                     {"both in segment 2", together2, Together2},
                     {"one in each", apart, Apart}};
        prepare(test::chain(2), h.generations, {{"Src", 2 * h.capacity, 1}}, together1);
        world.settings.carrCap = static_cast<int16_t>(h.capacity);
        world.settings.demogModel = h.model;
        world.settings.densityOverflow = true;
        world.settings.migrOcc = h.migration;
        // A stochastic deme that emigrates more when it shrinks may empty itself; one rate keeps
        // both near their capacity.
        if (h.model == 4) world.settings.migrCol = h.migration;
        world.settings.generator = GetParam();
        build();
        world.SimulateDemography();
        ASSERT_EQ(seg(1).nbNeighbour, 1);
        ASSERT_EQ(seg(2).nbNeighbour, 1);
        ASSERT_EQ(seg(2).sourcePop, seg(1).sourcePop);
        int migrantsSeen = 0;
        for (int t = 0; t <= h.generations; ++t) {
            // The chain assumes every generation populated with room for both lineages.
            for (int id : {1, 2}) {
                ASSERT_GE(sizeAt(seg(id), t), 2) << "segment " << id << " at " << t;
                if (t > 0) {
                    ASSERT_LE(immigrantsAt(seg(id), 0, t), sizeAt(seg(id), t));
                }
            }
            migrantsSeen += immigrantsAt(seg(1), 0, t) + immigrantsAt(seg(2), 0, t);
        }
        ASSERT_GT(migrantsSeen, h.generations) << "the segments hardly exchange migrants";

        for (const auto& tc : cases) {
            SCOPED_TRACE(tc.title);
            useSamples(tc.samples);
            ASSERT_EQ(readSamples(), 1);
            Moments time;
            for (int r = 0; r < h.replicates; ++r) {
                ASSERT_EQ(runReplicate(), "");
                time.add(tree().root()->time);
                demes().resetReplicate();
            }
            const double expected =
                PairChain(seg(1), seg(2), h.generations, tc.start, GetParam()).meanCoalescenceTime();
            EXPECT_NEAR(time.mean(), expected, 4 * time.standardError());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Generators, CoalescentVerification,
                         ::testing::Values(Generator::Exact, Generator::Fast),
                         [](const ::testing::TestParamInfo<Generator>& param) {
                             return std::string(generatorName(param.param));
                         });

}  // namespace
}  // namespace vandrel
