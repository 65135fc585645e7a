// Tests of the mutation models: each marker type's rules on hand-built genealogies, the draw order
// against a plainly recursive reading of the algorithms, and mutation numbers against theory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TreeBuilders.h"
#include "demography/Deviates.h"
#include "demography/Random.h"
#include "genetics/GeneticParameters.h"
#include "genetics/Mutation.h"
#include "support/TestFiles.h"

namespace vandrel {
namespace {

using test::Join;
using test::LogCapture;
using test::makeCaterpillar;
using test::makeTree;

// Every test gets a fresh fixture, hence its own MutationState, and starts from the same seed, so
// the random counts below repeat from run to run and do not depend on which tests ran before.
class MutationTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRandomState();
        seed(-4711);
    }
    void TearDown() override { resetRandomState(); }

    // Tests call this again in mid-course to replay a stream. The capture ends with the function,
    // so text logged while seeding cannot mix with the log that a test compares word for word.
    static void seed(int32_t value) {
        LogCapture quiet;
        initialize_ran3(value);
    }

    // Outlives the single pass: bounds and site rates are put in before a pass, while hits, tree
    // length and mutation number are read after it. Tests that run several passes therefore also
    // check that old results are replaced.
    MutationState mutations;
};

// Alleles are reached through a pointer, so a mutation pass must have filled the node before this
// is called.
int allele(const TNode& n, int site) {
    return (*n.alleles)[site];
}

// Calls check(child, parent) for every branch of the tree.
template <class Check>
void forEachBranch(TTree& tree, Check&& check) {
    for (int i = 0; i < tree.nodeCount(); ++i) {
        TNode& n = tree.node(i);
        // The root has no ancestor and hence no branch; it is skipped here and checked separately
        // where it matters.
        if (n.ancestor) check(n, *n.ancestor);
    }
}

// Times count back into the past, so a parent's time is at least its child's and each difference
// is a branch length in generations.
int sumOfLengths(TTree& tree) {
    int total = 0;
    forEachBranch(tree, [&](TNode& child, TNode& parent) { total += parent.time - child.time; });
    return total;
}

// Eight leaves, unequal branches, total length 213 generations.
TTree fixedTree() {
    // Each join names two nodes and the time of their ancestor, which takes the next free number
    // after the leaves. Here {0, 1, 5} makes node 8 and {8, 4, 20} makes node 10, so the branch
    // above node 8 is 20 - 5 = 15 long. The last list gives the leaves' demes.
    return makeTree(8, {{0, 1, 5}, {2, 3, 12}, {8, 4, 20}, {5, 6, 7}, {9, 10, 31}, {11, 7, 44}, {13, 12, 60}},
                    {0, 0, 0, 1, 1, 1, 2, 2});
}

TEST_F(MutationTest, MicrosatelliteBounds) {
    struct Case {
        int R;
        int lowest;
        int highest;
    };
    // The ancestral state 0 lies in the middle, and an even range has its extra state on the upper
    // side: R = 4 gives -1 to 2. R = 0 sets the same bounds as 10, but the stepwise rules below
    // apply bounds only when the range is not 0.
    const std::vector<Case> cases = {{5, -2, 2}, {4, -1, 2}, {1, 0, 0}, {2, 0, 1}, {10, -4, 5}, {0, -4, 5}};
    for (const Case& c : cases) {
        mutations.setMicrosatBounds(c.R);
        SCOPED_TRACE(c.R);
        EXPECT_EQ(mutations.microsatLowest, c.lowest);
        EXPECT_EQ(mutations.microsatHighest, c.highest);
    }
}

TEST_F(MutationTest, GammaRatesSumToOne) {
    GammaRates rates;
    // A shape of 0 stands for equal rates, so each of six sites gets one sixth.
    rates.build(6, 0.0);
    ASSERT_EQ(rates.siteCount, 6);
    for (const double r : rates.rates) EXPECT_DOUBLE_EQ(r, 1.0 / 6);

    // With four categories the 1000 sites share at most four distinct rates. They come in
    // ascending order, and the sum is compared with a tolerance because a thousand roundings add
    // up.
    rates.build(1000, 0.5, 4);
    ASSERT_EQ(rates.rates.size(), 1000u);
    double sum = 0;
    for (const double r : rates.rates) sum += r;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_TRUE(std::is_sorted(rates.rates.begin(), rates.rates.end()));
    EXPECT_LE(std::set<double>(rates.rates.begin(), rates.rates.end()).size(), 4u);
    EXPECT_GT(rates.rates.front(), 0);
    EXPECT_LT(rates.rates.front(), rates.rates.back());

    rates.build(0, 0.5);
    EXPECT_EQ(rates.siteCount, 0);
    EXPECT_TRUE(rates.rates.empty());
}

TEST_F(MutationTest, GammaRatesRebuildKeepsTheArrayForTheSameSiteCount) {
    GammaRates rates;
    rates.rebuild(50, 0.0, 0);
    const double* before = rates.rates.data();
    rates.rebuild(50, 2.0, 3);
    // The address must not change, so a pointer into the rates stays valid when only shape and
    // categories are new. The values themselves are replaced.
    EXPECT_EQ(rates.rates.data(), before);
    EXPECT_EQ(rates.categories, 3);
    EXPECT_DOUBLE_EQ(rates.alpha, 2.0);
    double sum = 0;
    for (const double r : rates.rates) sum += r;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_LE(std::set<double>(rates.rates.begin(), rates.rates.end()).size(), 3u);

    rates.rebuild(20, 0.0, 0);
    EXPECT_EQ(rates.siteCount, 20);
    for (const double r : rates.rates) EXPECT_DOUBLE_EQ(r, 0.05);
}

// The same mutations are counted in three places: the returned total, the branches and the hits
// per site. The sum over the nodes may include the root because its count has to be 0.
TEST_F(MutationTest, SitePassCountsAndHits) {
    for (const int type : {RFLP, STANDARD, DNA}) {
        TTree tree = fixedTree();
        const int total = sprinkle_mutations(
            tree, {3, 3, 2}, {.dataType = type, .sites = 7, .mu = 0.05f, .kappa = 0.5f}, 1, mutations);
        int onBranches = 0;
        for (int i = 0; i < tree.nodeCount(); ++i) {
            onBranches += tree.node(i).mutationCount;
            EXPECT_EQ(tree.node(i).siteCount, 7);
        }
        int hits = 0;
        ASSERT_EQ(mutations.hitsPerSite.count(), 7);
        for (int k = 0; k < 7; ++k) hits += mutations.hitsPerSite[k];
        SCOPED_TRACE(type);
        EXPECT_GT(total, 0);
        EXPECT_EQ(total, onBranches);
        EXPECT_EQ(hits, total);
        EXPECT_EQ(tree.root()->mutationCount, 0);
        EXPECT_EQ(mutations.mutationCount, total);
    }
}

// Each hit flips the state between 0 and 1. From a parent in state 1, two hits give 1, 0, 1, which
// agrees with (1 + 2) % 2 = 1.
TEST_F(MutationTest, RflpStateIsTheParityOfTheMutationsAbove) {
    // With one site every mutation hits it, so two on a branch restore the parent's state.
    bool sawDoubleHit = false;
    for (int rep = 0; rep < 50; ++rep) {
        TTree tree = fixedTree();
        sprinkle_mutations(tree, {8}, {.dataType = RFLP, .sites = 1, .mu = 0.1f}, rep, mutations);
        EXPECT_EQ(allele(*tree.root(), 0), 0);
        forEachBranch(tree, [&](TNode& child, TNode& parent) {
            EXPECT_EQ(allele(child, 0), (allele(parent, 0) + child.mutationCount) % 2);
            if (child.mutationCount == 2) {
                sawDoubleHit = true;
                EXPECT_EQ(allele(child, 0), allele(parent, 0));
            }
        });
    }
    // Without this the check on double hits could pass for want of a single such branch.
    EXPECT_TRUE(sawDoubleHit);
}

// Each hit adds 1 to the allele, so with a single site a child exceeds its parent by exactly the
// number of mutations on its branch.
TEST_F(MutationTest, StandardAllelesCountTheMutationsAbove) {
    TTree tree = fixedTree();
    sprinkle_mutations(tree, {8}, {.dataType = STANDARD, .sites = 1, .mu = 0.1f}, 1, mutations);
    EXPECT_EQ(allele(*tree.root(), 0), 0);
    forEachBranch(tree, [&](TNode& child, TNode& parent) {
        EXPECT_EQ(allele(child, 0), allele(parent, 0) + child.mutationCount);
    });
}

// Bases are coded A G C T = 0 1 2 3. Flipping the lowest bit swaps A with G and C with T, the
// transitions, and dividing by 2 tells purines (0) from pyrimidines (1). The kappa given here is
// the share of transitions among substitutions, not a ratio of rates.
TEST_F(MutationTest, DnaSubstitutionsFollowTheTransitionFraction) {
    for (const float kappa : {1.0f, 0.0f, 0.3f}) {
        SCOPED_TRACE(kappa);
        int single = 0;
        int transitions = 0;
        int towardsLowTarget = 0;  // C from a purine, A from a pyrimidine
        for (int rep = 0; rep < 300; ++rep) {
            TTree tree = makeCaterpillar(30);
            sprinkle_mutations(tree, {30}, {.dataType = DNA, .sites = 1, .mu = 0.02f, .kappa = kappa}, rep,
                               mutations);
            forEachBranch(tree, [&](TNode& child, TNode& parent) {
                const int from = allele(parent, 0);
                const int to = allele(child, 0);
                ASSERT_GE(to, 0);
                ASSERT_LE(to, 3);
                // With transitions only, the base swaps back and forth between two states, so the
                // parity of the mutation number fixes the result for any number of hits.
                if (kappa == 1.0f) {
                    EXPECT_EQ(to, from ^ (child.mutationCount % 2));
                }
                // Only a branch with one mutation shows a single substitution; two can cancel each
                // other or look like one of the other kind.
                if (child.mutationCount != 1) return;
                ++single;
                if (to == (from ^ 1)) {
                    ++transitions;
                } else {
                    EXPECT_NE(to / 2, from / 2);  // purine <-> pyrimidine
                    if (to == (from < 2 ? 2 : 0)) ++towardsLowTarget;
                }
            });
        }
        ASSERT_GT(single, 1000);
        const double p = kappa;
        // For kappa 0 and 1 the standard error is 0, so just the 1e-12 remains and not one
        // substitution of the wrong kind is let through.
        const double se = std::sqrt(p * (1 - p) / single);
        EXPECT_NEAR(static_cast<double>(transitions) / single, p, 4 * se + 1e-12);
        const int transversions = single - transitions;
        // At kappa 1 there are no transversions, and the share below would divide by zero.
        if (transversions > 0) {
            EXPECT_NEAR(static_cast<double>(towardsLowTarget) / transversions, 0.5,
                        4 * std::sqrt(0.25 / transversions));
        }
    }
}

// No mu is given, so no branch may mutate: whatever bases the root draws must reach every node
// unchanged.
TEST_F(MutationTest, DnaRootBasesAreDrawnAndCopiedWithoutMutations) {
    TTree tree = fixedTree();
    sprinkle_mutations(tree, {8}, {.dataType = DNA, .sites = 400, .kappa = 0.5f}, 1, mutations);
    std::vector<int> counts(4, 0);
    for (int k = 0; k < 400; ++k) ++counts[static_cast<std::size_t>(allele(*tree.root(), k))];
    // A base count is binomial with 400 sites and chance 1/4: mean 100, standard deviation
    // sqrt(75), about 8.7. The band is therefore about 35 either way.
    for (const int c : counts) EXPECT_NEAR(c, 100, 4 * std::sqrt(400 * 0.25 * 0.75));
    forEachBranch(tree, [&](TNode& child, TNode& parent) {
        for (int k = 0; k < 400; ++k) EXPECT_EQ(allele(child, k), allele(parent, k));
    });
}

TEST_F(MutationTest, DnaSiteRatesChooseTheSites) {
    // Only site 2 can mutate; the weights are used for DNA alone.
    mutations.siteRates.rates = {0, 0, 1, 0};
    // Filling the rates by hand bypasses build, so the site count has to be set to match. A
    // nonzero alpha in the parameters makes the DNA pass use these weights.
    mutations.siteRates.siteCount = 4;
    TTree tree = fixedTree();
    const int total = sprinkle_mutations(
        tree, {8}, {.dataType = DNA, .sites = 4, .mu = 0.1f, .alpha = 0.5f, .kappa = 0.5f}, 1, mutations);
    ASSERT_GT(total, 0);
    EXPECT_EQ(mutations.hitsPerSite[2], total);

    TTree rflp = fixedTree();
    const int rflpTotal = sprinkle_mutations(
        rflp, {8}, {.dataType = RFLP, .sites = 4, .mu = 0.1f, .alpha = 0.5f, .kappa = 0.5f}, 1, mutations);
    // RFLP sites are drawn uniformly in spite of the same alpha and weights, so some hits must
    // fall outside site 2.
    EXPECT_LT(mutations.hitsPerSite[2], rflpTotal);
}

TEST_F(MutationTest, MicrosatellitesWithARangeStayInside) {
    // Range 4 means the states -1 to 2. The bounds come from the MutationState and the switch from
    // microsatRange, so the two have to be set together.
    mutations.setMicrosatBounds(4);
    for (const float g : {0.0f, 0.5f}) {
        SCOPED_TRACE(g);
        int downFromTop = 0;
        int upFromBottom = 0;
        for (int rep = 0; rep < 300; ++rep) {
            TTree tree = fixedTree();
            sprinkle_mutations(tree, {8},
                               {.dataType = MICROSAT, .sites = 3, .mu = 0.2f, .gsm = g, .microsatRange = 4},
                               rep, mutations);
            for (int i = 0; i < tree.nodeCount(); ++i) {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_GE(allele(tree.node(i), k), -1);
                    EXPECT_LE(allele(tree.node(i), k), 2);
                }
            }
            // A branch with one mutation over all loci: within the range every step changes the
            // allele, so the one locus that differs is the one that mutated.
            forEachBranch(tree, [&](TNode& child, TNode& parent) {
                if (child.mutationCount != 1) return;
                int k = 0;
                while (k < 3 && allele(child, k) == allele(parent, k)) ++k;
                ASSERT_LT(k, 3);
                // At an edge the only way is inwards: from 2 the allele must fall, and from -1 it
                // must rise.
                if (allele(parent, k) == 2) {
                    EXPECT_LT(allele(child, k), 2);
                    ++downFromTop;
                }
                if (allele(parent, k) == -1) {
                    EXPECT_GT(allele(child, k), -1);
                    ++upFromBottom;
                }
                if (g == 0.0f) {
                    EXPECT_EQ(std::abs(allele(child, k) - allele(parent, k)), 1);
                }
            });
        }
        // These counts make sure that both edges were reached often enough for the checks inside
        // the loop to mean something.
        EXPECT_GT(downFromTop, 10);
        EXPECT_GT(upFromBottom, 10);
    }
}

TEST_F(MutationTest, MicrosatelliteStepSizes) {
    struct Case {
        float g;
        bool longStepsExpected;
    };
    // The middle value lies just below 0.001, the smallest g for which longer steps are drawn; it
    // must behave exactly like 0.
    for (const Case c : {Case{0.0f, false}, Case{0.0009f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.g);
        int longSteps = 0;
        int singles = 0;
        for (int rep = 0; rep < 100; ++rep) {
            TTree tree = fixedTree();
            sprinkle_mutations(tree, {8}, {.dataType = MICROSAT, .sites = 1, .mu = 0.05f, .gsm = c.g}, rep,
                               mutations);
            forEachBranch(tree, [&](TNode& child, TNode& parent) {
                // Two steps on one branch could add up to 2 or cancel to 0, so only branches with
                // one mutation reveal a step's size.
                if (child.mutationCount != 1) return;
                ++singles;
                const int step = std::abs(allele(child, 0) - allele(parent, 0));
                EXPECT_GE(step, 1);
                if (step > 1) ++longSteps;
            });
        }
        ASSERT_GT(singles, 50);
        if (c.longStepsExpected) {
            EXPECT_GT(longSteps, 0);
        } else {
            EXPECT_EQ(longSteps, 0);
        }
    }
}

// The mutation trees, the hits of the Tolvane files and the mean lines must tell of the same
// mutations: every locus counts on the branches and in the result, not only the last one.
TEST_F(MutationTest, MicrosatelliteResultAndBranchesCountEveryLocus) {
    TTree tree = fixedTree();
    const int total =
        sprinkle_mutations(tree, {8}, {.dataType = MICROSAT, .sites = 3, .mu = 0.05f}, 1, mutations);
    int onBranches = 0;
    for (int i = 0; i < tree.nodeCount(); ++i) onBranches += tree.node(i).mutationCount;
    int hits = 0;
    for (int k = 0; k < 3; ++k) {
        // Each locus needs a hit of its own; otherwise a total that covered only the last locus
        // could still agree with the other sums.
        EXPECT_GT(mutations.hitsPerSite[k], 0) << k;
        hits += mutations.hitsPerSite[k];
    }
    EXPECT_EQ(total, onBranches);
    EXPECT_EQ(total, hits);
    EXPECT_EQ(mutations.mutationCount, total);
    // The tree length is the expected number of mutations of one locus at the mean rate mu. It is
    // not multiplied by the three loci, nor does it follow the rates they draw.
    EXPECT_NEAR(mutations.treeLength, 0.05 * sumOfLengths(tree), 1e-4);

    // A second pass on the same nodes starts its counts afresh.
    const int again =
        sprinkle_mutations(tree, {8}, {.dataType = MICROSAT, .sites = 3, .mu = 0.05f}, 2, mutations);
    onBranches = 0;
    for (int i = 0; i < tree.nodeCount(); ++i) onBranches += tree.node(i).mutationCount;
    EXPECT_EQ(again, onBranches);
}

// n = 4; leaf branches 0 and 1 have length 0, the others 10 (leaves 0, 1 together), 6, 4, 4.
TTree treeWithZeroBranches() {
    // Leaves 0 and 1 join at time 0 into node 4, leaves 2 and 3 at time 4 into node 5, and these
    // at time 10 into the root, node 6. The branches add up to 10 + 6 + 4 + 4 = 24.
    return makeTree(4, {{0, 1, 0}, {2, 3, 4}, {4, 5, 10}}, {0, 0, 1, 1});
}

TEST_F(MutationTest, ZeroLengthBranchesNeverMutate) {
    for (const int type : {RFLP, DNA, STANDARD, MICROSAT}) {
        TTree tree = treeWithZeroBranches();
        // The huge rate gives node 2, with its branch of length 4, about 200 expected mutations
        // per locus or pass, so a 0 there would be an error. Length 0 has mean 0 at any rate.
        sprinkle_mutations(tree, {2, 2}, {.dataType = type, .sites = 5, .mu = 50.0f, .kappa = 0.5f}, 1,
                           mutations);
        SCOPED_TRACE(type);
        EXPECT_EQ(tree.node(0).mutationCount, 0);
        EXPECT_EQ(tree.node(1).mutationCount, 0);
        EXPECT_GT(tree.node(2).mutationCount, 0);
    }
}

TEST_F(MutationTest, SnpBranchesAreChosenInProportionToTheirLength) {
    const int r = 2400;
    TTree tree = treeWithZeroBranches();
    // Stale values are planted on purpose: the pass must replace the old total and clear the count
    // on node 0, whose branch can never be hit.
    mutations.mutationCount = 17;
    tree.node(0).mutationCount = 5;  // left from an earlier pass
    // Every SNP is exactly one mutation, so the return value equals the number of sites whatever
    // mu is.
    EXPECT_EQ(sprinkle_mutations(tree, {2, 2}, {.dataType = SNP, .sites = r, .mu = 0.001f}, 1, mutations), r);
    // Whatever the SNP placement, the tree length is that of the tree at the rate mu.
    EXPECT_NEAR(mutations.treeLength, 0.001 * 24, 1e-6);

    // Derived leaves name the branch: {0,1} length 10, {2,3} 6, {2} 4, {3} 4; never 0 or 1 alone.
    std::map<std::string, int> seen;
    // The pattern writes a leaf's digit where it is derived and a space where it is not: a
    // mutation above node 4 reads as 0 and 1 followed by two spaces.
    for (int s = 0; s < r; ++s) {
        std::string derived;
        for (int leaf = 0; leaf < 4; ++leaf) derived += allele(tree.node(leaf), s) ? char('0' + leaf) : ' ';
        ++seen[derived];
        EXPECT_EQ(mutations.hitsPerSite[s], 1);
    }
    const std::map<std::string, double> expected = {
        {"01  ", 10.0 / 24}, {"  23", 6.0 / 24}, {"  2 ", 4.0 / 24}, {"   3", 4.0 / 24}};
    int accounted = 0;
    for (const auto& [pattern, p] : expected) {
        SCOPED_TRACE(pattern);
        // For the branch of length 10, r * p = 2400 * 10 / 24 = 1000 with a standard deviation of
        // about 24, so counts from about 904 to 1096 pass.
        EXPECT_NEAR(seen[pattern], r * p, 4 * std::sqrt(r * p * (1 - p)));
        accounted += seen[pattern];
    }
    // Looking up a pattern in seen adds it with count 0 if absent, so the sum to r is what proves
    // that no other pattern occurred.
    EXPECT_EQ(accounted, r);
    // Each SNP is counted on the branch that carries it, for the mutation trees.
    const std::map<int, std::string> branchOf = {{4, "01  "}, {5, "  23"}, {2, "  2 "}, {3, "   3"}};
    for (const auto& [node, pattern] : branchOf)
        EXPECT_EQ(tree.node(node).mutationCount, seen[pattern]) << node;
    EXPECT_EQ(tree.node(0).mutationCount, 0);
    EXPECT_EQ(tree.node(1).mutationCount, 0);
    EXPECT_EQ(tree.root()->mutationCount, 0);
}

TEST_F(MutationTest, SnpThatCannotReachTheFrequencyFails) {
    // Five genes: a minor frequency of 0.5 is out of reach, so every site gives up.
    TTree five = makeTree(5, {{0, 1, 3}, {2, 3, 5}, {5, 4, 9}, {6, 7, 15}}, {0, 0, 1, 1, 1});
    // A left-over total and the return value 0 together show that failed sites do not count as
    // mutations. With five genes the best minor frequency is 2 / 5 = 0.4.
    mutations.mutationCount = 3;
    LogCapture log;
    // No SNP stays on the tree, so none is counted.
    EXPECT_EQ(
        sprinkle_mutations(five, {2, 3}, {.dataType = SNP, .sites = 4, .snpMinFreq = 0.5f}, 7, mutations), 0);
    for (int i = 0; i < five.nodeCount(); ++i) EXPECT_EQ(five.node(i).mutationCount, 0);
    // Four sites fail but the message appears once, and its number is the replicate passed to the
    // call.
    EXPECT_EQ(log.text(),
              "ERROR: {TDemeCollection::sprinkle_mutations} [Impossible to generate enough snp "
              "polymorphisms for simulation 7 !]\n");
    // A failed site still has its hit set to 1, although all its leaves are back in the ancestral
    // state.
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(mutations.hitsPerSite[s], 1);
        for (int leaf = 0; leaf < 5; ++leaf) EXPECT_EQ(allele(five.node(leaf), s), 0);
    }
}

TEST_F(MutationTest, SnpSampleThresholdRescuesSites) {
    // Only a mutation on the branch of leaf 0 or leaf 1 splits the first sample in half.
    TTree five = makeTree(5, {{0, 1, 3}, {2, 3, 5}, {5, 4, 9}, {6, 7, 15}}, {0, 0, 1, 1, 1});
    LogCapture log;
    // The thresholds are alternatives: a site stays if the whole or one sample reaches its own.
    // The whole gets to 0.4 at most and the sample of three to 1/3, so only the first sample can
    // reach 0.5, with 1 of its 2 genes derived.
    sprinkle_mutations(five, {2, 3},
                       {.dataType = SNP, .sites = 50, .snpMinFreq = 0.5f, .snpMinFreqInSample = 0.5f}, 7,
                       mutations);
    EXPECT_EQ(log.text(), "");
    for (int s = 0; s < 50; ++s) {
        EXPECT_NE(allele(five.node(0), s), allele(five.node(1), s));
        for (int leaf = 2; leaf < 5; ++leaf) EXPECT_EQ(allele(five.node(leaf), s), 0);
    }
}

TEST_F(MutationTest, MeanNumberOfMutationsIsRateTimesTreeLength) {
    const float mu = 0.02f;
    const int replicates = 4000;
    TTree tree = fixedTree();
    const double expected = mu * static_cast<float>(sumOfLengths(tree));
    for (const int type : {RFLP, DNA, STANDARD, MICROSAT}) {
        SCOPED_TRACE(type);
        double sum = 0;
        for (int rep = 0; rep < replicates; ++rep) {
            sum += sprinkle_mutations(tree, {8}, {.dataType = type, .sites = 1, .mu = mu, .kappa = 0.5f}, rep,
                                      mutations);
            EXPECT_NEAR(mutations.treeLength, expected, 1e-4);
        }
        // Poisson counts; microsatellite loci add a gamma rate of shape 2 (variance mean^2 / 2).
        const double variance = type == MICROSAT ? expected + expected * expected / 2 : expected;
        // A Poisson count has a variance equal to its mean, so the band of four standard errors
        // shrinks with the square root of the number of replicates.
        EXPECT_NEAR(sum / replicates, expected, 4 * std::sqrt(variance / replicates));
    }
}

// A straight recursive reading of the mutation algorithms, to check that the walks over the tree
// draw the same numbers in the same order.
namespace reference {

// Mirrors what a pass writes. Alleles are held by node and then site, a node's index is its id
// minus 1, and all start at 0, the ancestral state of the types that draw no root.
struct Pass {
    explicit Pass(int nodes, int r)
        : alleles(static_cast<std::size_t>(nodes), std::vector<int>(static_cast<std::size_t>(r), 0)),
          counts(static_cast<std::size_t>(nodes), 0),
          hits(static_cast<std::size_t>(r), 0) {}
    std::vector<std::vector<int>> alleles;
    std::vector<int> counts;
    std::vector<int> hits;
    double treeLength = 0;
    int total = 0;
};

// Draws from the same generator state as the tested code. Equal seeds therefore give equal results
// only if both sides ask for the same deviates in the same order.
double u() {
    return ran3(ran3Control);
}

int childMutations(const TNode& parent, const TNode& child, double rate, Pass& p) {
    // The mean is rounded to float before it is added and before the Poisson draw. The tree
    // lengths are compared for exact equality, so this rounding must stay as it is.
    const float mean = static_cast<float>((parent.time - child.time) * rate);
    p.treeLength += mean;
    return static_cast<int>(poisson_dev(mean));
}

struct SiteModel {
    int r;
    int type;
    float kappa;
    std::vector<double> weights;  // empty: uniform sites
    double rate;
};

// Visits a node before its children. The left child's mutation number is drawn and its whole
// subtree finished before the right child's number is drawn; drawing both numbers first would
// shift every later deviate.
void sites(const SiteModel& s, const TNode& node, const TNode* parent, int m, Pass& p) {
    const auto i = static_cast<std::size_t>(node.id - 1);
    std::vector<int>& a = p.alleles[i];
    if (parent) {
        // The parent's mutations are already applied at this point, so the copy carries everything
        // that happened above the branch.
        a = p.alleles[static_cast<std::size_t>(parent->id - 1)];
    } else {
        // A DNA root takes one draw per site in ascending order: a draw of 0.6 gives int(2.4) = 2,
        // the base C. The other types start at 0 and take no draw.
        for (int k = 0; k < s.r; ++k) a[static_cast<std::size_t>(k)] = s.type == DNA ? int(4 * u()) : 0;
    }
    p.counts[i] = m;
    p.total += m;
    for (int j = 0; j < m; ++j) {
        int site = 0;
        if (s.weights.empty()) {
            site = int(u() * s.r);
        } else {
            const double x = u();
            double cumulative = 0;
            // Weights are summed from the last site down. With weights 0.1, 0.2, 0.3, 0.4 and x =
            // 0.5, site 3 brings 0.4, which is too little, and site 2 brings 0.7 and is chosen.
            // Should rounding keep the sum below x, site 0 remains.
            for (int k = s.r - 1; k >= 0; --k) {
                cumulative += s.weights[static_cast<std::size_t>(k)];
                if (cumulative > x) {
                    site = k;
                    break;
                }
            }
        }
        ++p.hits[static_cast<std::size_t>(site)];
        int& b = a[static_cast<std::size_t>(site)];
        if (s.type == RFLP) {
            b = 1 - b;
        } else if (s.type == STANDARD) {
            // Like the RFLP flip above, this takes no further draw, whereas a DNA hit takes one
            // for a transition and two for a transversion.
            b += 1;
        } else if (u() < s.kappa) {
            static const int transition[4] = {1, 0, 3, 2};
            b = transition[b];
        } else {
            // Purines go to 2 or 3 and pyrimidines to 0 or 1. A draw below 0.5 picks the lower
            // code: from G, 0.3 gives C and 0.7 gives T.
            static const int firstTarget[4] = {2, 2, 0, 0};
            b = firstTarget[b] + (u() < 0.5 ? 0 : 1);
        }
    }
    for (const TNode* child : {node.left, node.right}) {
        if (child) sites(s, *child, &node, childMutations(node, *child, s.rate, p), p);
    }
}

// Runs one locus over the whole tree, so the caller finishes a locus before starting the next.
// Node counts and hits add up over the loci, while the allele is the one of this site alone.
void microsat(const TNode& node, const TNode* parent, int m, int site, double rate, double gsm, int R,
              const MutationState& bounds, Pass& p) {
    const auto i = static_cast<std::size_t>(node.id - 1);
    int& a = p.alleles[i][static_cast<std::size_t>(site)];
    a = parent ? p.alleles[static_cast<std::size_t>(parent->id - 1)][static_cast<std::size_t>(site)] : 0;
    p.counts[i] += m;
    for (int j = 0; j < m; ++j) {
        ++p.total;
        ++p.hits[static_cast<std::size_t>(site)];
        // Without a geometric part the step is 1 and no deviate is used, which keeps the stream in
        // line with the strict stepwise model.
        const int step = gsm != 0 ? 1 + geometric_dev(gsm) : 1;
        const int lo = bounds.microsatLowest;
        const int hi = bounds.microsatHighest;
        // At an edge the direction is forced and no number is drawn. Drawing one and ignoring it
        // would give valid alleles but put the later draws out of step.
        if (R != 0 && a == lo) {
            a += step;
        } else if (R != 0 && a == hi) {
            a -= step;
        } else {
            a += u() < 0.5 ? -step : step;
        }
        // A long step may overshoot and then stops at the edge: with bounds -2 to 2, a step of 4
        // down from 1 would reach -3 and ends at -2.
        if (R != 0) a = a < lo ? lo : (a > hi ? hi : a);
    }
    for (const TNode* child : {node.left, node.right}) {
        if (child)
            microsat(*child, &node, childMutations(node, *child, rate, p), site, rate, gsm, R, bounds, p);
    }
}

// Sum of the branch means at one rate, added up in the order of the recursive passes.
void addLengths(const TNode& node, double rate, double& length) {
    for (const TNode* child : {node.left, node.right}) {
        if (!child) continue;
        // Each branch is rounded to float and added to a double in depth-first order. Another
        // order or precision could change the last digits, and the caller compares exactly. No
        // random number is used.
        length += static_cast<float>((node.time - child->time) * rate);
        addLengths(*child, rate, length);
    }
}

double lengthAt(const TNode& root, double rate) {
    double length = 0;
    addLengths(root, rate, length);
    return length;
}

// Returns the node whose branch covers position x of the depth-first layout, or null.
const TNode* branchAt(const TNode& node, long long x, long long& start) {
    for (const TNode* child : {node.left, node.right}) {
        if (!child) continue;
        const long long length = node.time - child->time;
        // The interval is half open: a branch of length 10 starting at 0 covers 0 to 9, and one of
        // length 0 covers nothing and can never be chosen.
        if (start <= x && x < start + length) return child;
        start += length;
        if (const TNode* found = branchAt(*child, x, start)) return found;
    }
    return nullptr;
}

// Marks the node below the hit branch and all its descendants, since a SNP mutates once and is
// inherited unchanged.
void markBelow(const TNode& node, int site, Pass& p) {
    p.alleles[static_cast<std::size_t>(node.id - 1)][static_cast<std::size_t>(site)] = 1;
    for (const TNode* child : {node.left, node.right}) {
        if (child) markBelow(*child, site, p);
    }
}

}  // namespace reference

// A random genealogy of n leaves in three samples, times increasing with creation.
TTree randomTree(int n, unsigned seedValue) {
    // The tree has a generator of its own, so building it takes nothing from the stream that is
    // being compared.
    std::mt19937 rng(seedValue);
    std::vector<int> lineages;
    for (int i = 0; i < n; ++i) lineages.push_back(i);
    std::vector<Join> joins;
    int time = 0;
    for (int k = 0; k < n - 1; ++k) {
        std::shuffle(lineages.begin(), lineages.end(), rng);
        // Times rise by 1 to 9 at each join, so every branch has a positive length.
        time += 1 + static_cast<int>(rng() % 9);
        joins.push_back({lineages[0], lineages[1], time});
        lineages.erase(lineages.begin(), lineages.begin() + 2);
        // The two joined lineages give way to their ancestor, numbered n + k as makeTree numbers
        // its nodes; for 25 leaves the first is node 25.
        lineages.push_back(n + k);
    }
    std::vector<int> demes;
    for (int i = 0; i < n; ++i) demes.push_back(i * 3 / n);
    return makeTree(n, joins, demes);
}

// Compares all nodes, inner ones included, which relies on node i having the id i + 1. The counts
// can be left out because the SNP reference does not keep them.
void expectSameAlleles(TTree& tree, const reference::Pass& p, int r, bool countsToo,
                       const MutationState& mutations) {
    for (int i = 0; i < tree.nodeCount(); ++i) {
        const TNode& n = tree.node(i);
        if (countsToo) {
            EXPECT_EQ(n.mutationCount, p.counts[static_cast<std::size_t>(i)]) << "node " << i;
        }
        for (int k = 0; k < r; ++k) {
            EXPECT_EQ(allele(n, k), p.alleles[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)])
                << "node " << i << " site " << k;
        }
    }
    for (int k = 0; k < r; ++k) EXPECT_EQ(mutations.hitsPerSite[k], p.hits[static_cast<std::size_t>(k)]);
}

TEST_F(MutationTest, SitePassDrawsInRecursiveOrder) {
    const int r = 12;
    struct Case {
        int type;
        float alpha;
    };
    // DNA runs with and without weights, RFLP without alpha, and STANDARD with an alpha that must
    // have no effect on its sites.
    for (const Case c : {Case{DNA, 0}, Case{DNA, 0.7f}, Case{RFLP, 0}, Case{STANDARD, 0.7f}}) {
        SCOPED_TRACE(c.type);
        mutations.siteRates.build(r, 0.7, 4);
        TTree tree = randomTree(25, 3);
        reference::SiteModel model{r, c.type, 0.4f, {}, 0.05f};
        if (c.alpha != 0 && c.type == DNA) model.weights = mutations.siteRates.rates;

        // The tree and the rates are ready before the seed is set. The reference runs first, and
        // the same seed is set again before the tested pass so that both read one stream from its
        // start.
        seed(-99);
        reference::Pass expected(tree.nodeCount(), r);
        reference::sites(model, *tree.root(), nullptr, 0, expected);

        seed(-99);
        const int total = sprinkle_mutations(
            tree, {8, 8, 9}, {.dataType = c.type, .sites = r, .mu = 0.05f, .alpha = c.alpha, .kappa = 0.4f},
            1, mutations);
        // Guards against an agreement that rests on hardly any mutations.
        EXPECT_GT(total, 20);
        EXPECT_EQ(total, expected.total);
        EXPECT_EQ(mutations.treeLength, expected.treeLength);
        expectSameAlleles(tree, expected, r, true, mutations);
    }
}

TEST_F(MutationTest, MicrosatellitePassDrawsInRecursiveOrder) {
    const int r = 4;
    const float mu = 0.02f;
    struct Case {
        float g;
        int R;
    };
    for (const Case c : {Case{0, 0}, Case{0.3f, 0}, Case{0.3f, 5}}) {
        SCOPED_TRACE(c.g);
        mutations.setMicrosatBounds(c.R);
        TTree tree = randomTree(25, 5);

        seed(-7);
        reference::Pass expected(tree.nodeCount(), r);
        for (int site = 0; site < r; ++site) {
            // Each locus first draws its rate from a gamma of shape 2 with mean mu: the second
            // argument 2 / 0.02 = 100 gives 2 / 100 = 0.02.
            const double rate = gamma_dev(2, 2 / mu);
            double gsm = 0;
            // From this threshold on, a locus draws its own step parameter from a beta with mean
            // g: for g = 0.3, a = 60.2 and b = 0.7 * 60.2 / 0.3, about 140.5, so a / (a + b) =
            // 0.3. Below it no beta is drawn.
            if (c.g >= 0.001) {
                const double a = 199 * c.g + 0.5;
                gsm = beta_dev(a, (1 - c.g) * a / c.g);
            }
            reference::microsat(*tree.root(), nullptr, 0, site, rate, gsm, c.R, mutations, expected);
        }

        seed(-7);
        const int total = sprinkle_mutations(
            tree, {8, 8, 9}, {.dataType = MICROSAT, .sites = r, .mu = mu, .gsm = c.g, .microsatRange = c.R},
            1, mutations);
        EXPECT_EQ(total, expected.total);
        // The tree length is the trees' own, at the mean rate, whatever rates the loci drew.
        EXPECT_EQ(mutations.treeLength, reference::lengthAt(*tree.root(), mu));
        expectSameAlleles(tree, expected, r, true, mutations);
    }
}

TEST_F(MutationTest, SnpPlacementFollowsTheDepthFirstLayout) {
    const int r = 30;
    TTree tree = randomTree(25, 11);
    const std::vector<int> sizes = {8, 8, 9};
    const int n = 25;
    const float f = 0.2f;
    const float fs = 0.4f;

    seed(-31);
    reference::Pass expected(tree.nodeCount(), r);
    long long total = 0;
    for (int i = 0; i < tree.nodeCount(); ++i) {
        if (tree.node(i).ancestor) total += tree.node(i).ancestor->time - tree.node(i).time;
    }
    for (int s = 0; s < r; ++s) {
        expected.hits[static_cast<std::size_t>(s)] = 1;
        // A rejected position is drawn again from the whole tree, up to 20000 times for a site,
        // and each attempt takes exactly one uniform number.
        for (int attempt = 0; attempt < 20000; ++attempt) {
            long long start = 0;
            // With a draw below 1, x runs from 0 to total - 1, one position for each generation of
            // branch length.
            const auto x = static_cast<long long>(reference::u() * static_cast<double>(total));
            if (const TNode* hit = reference::branchAt(*tree.root(), x, start))
                reference::markBelow(*hit, s, expected);
            auto derived = [&](int from, int to) {
                int v = 0;
                for (int leaf = from; leaf < to; ++leaf)
                    v += expected.alleles[static_cast<std::size_t>(leaf)][static_cast<std::size_t>(s)];
                return v;
            };
            const int v = derived(0, n);
            // The quotient must be taken in float: 5 derived of 25 genes give exactly the float
            // 0.2 and pass, while the double 5.0 / 25 is slightly less than 0.2f and would fail.
            bool ok = float(std::min(v, n - v)) / float(n) >= f;
            int first = 0;
            for (const int size : sizes) {
                const int vd = derived(first, first + size);
                // One sample reaching the second threshold is enough. A sample of 8 needs 4 of the
                // rarer allele, since 3 / 8 = 0.375 falls short of 0.4; a sample of 9 also needs
                // 4.
                ok = ok || float(std::min(vd, size - vd)) / float(size) >= fs;
                first += size;
            }
            if (ok) break;
            // Only the leaves are cleared, so inner nodes keep the marks of rejected attempts. The
            // comparison at the end includes the inner nodes and expects the same there.
            for (int leaf = 0; leaf < n; ++leaf)
                expected.alleles[static_cast<std::size_t>(leaf)][static_cast<std::size_t>(s)] = 0;
        }
    }

    seed(-31);
    sprinkle_mutations(tree, sizes, {.dataType = SNP, .sites = r, .snpMinFreq = f, .snpMinFreqInSample = fs},
                       1, mutations);
    expectSameAlleles(tree, expected, r, false, mutations);
}

}  // namespace
}  // namespace vandrel
