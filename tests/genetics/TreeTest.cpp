// Tests of the genealogy: growable lists, node ids, pairwise statistics, sample MRCAs, bracketed
// notation and the genealogy dump, including trees far deeper than any call stack would allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TreeBuilders.h"
#include "genetics/Tree.h"
#include "support/TestFiles.h"

namespace vandrel {
namespace {

using test::Join;
using test::LogCapture;
using test::makeCaterpillar;
using test::makeTree;

// The first argument is the highest starting index, so 4 gives five slots, and the second is how
// many slots are added when the list is full. Capacity and count are separate: an empty list
// already has capacity 5.
TEST(ArrayAsVector, GrowsByDeltaAndClearsBackToItsFirstSize) {
    MY_TArrayAsVector<int> list(4, 3);
    EXPECT_EQ(list.capacity(), 5);
    EXPECT_EQ(list.count(), 0);
    for (int i = 0; i < 6; ++i) list.add(10 * i);
    // The sixth element does not fit in five slots, so the list grows once by its delta: 5 + 3 =
    // 8. The values already stored must survive that growth.
    EXPECT_EQ(list.capacity(), 8);
    EXPECT_EQ(list.count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i], 10 * i);
    list[2] = -7;
    EXPECT_EQ(list[2], -7);

    list.clear();
    // Clearing drops the grown slots as well as the elements, and the next add starts again at
    // index 0.
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), 5);
    list.add(1);
    EXPECT_EQ(list[0], 1);
}

TEST(ArrayAsVector, FixedListRefusesToOverflow) {
    // Highest index 1 gives two slots, and a delta of 0 forbids growth. The third add therefore
    // throws, and it must leave the count at 2.
    MY_TArrayAsVector<int> list(1, 0);
    list.add(1);
    list.add(2);
    EXPECT_THROW(list.add(3), TException);
    EXPECT_EQ(list.count(), 2);
}

TEST(TNode, EveryTreeNumbersItsNodesFromOne) {
    TTree first(3);
    // A tree of n leaves holds 2n - 1 nodes, so three leaves give five. Ids are the array index
    // plus one.
    ASSERT_EQ(first.nodeCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(first.node(i).id, i + 1);

    // Trees made one after the other, or made again, do not carry numbers over.
    TTree second(2);
    EXPECT_EQ(second.node(0).id, 1);
    // Reallocating for two leaves leaves three nodes numbered from 1 again, so the last one has id
    // 3.
    first.allocate(2);
    EXPECT_EQ(first.node(2).id, 3);

    TTree third(2);
    EXPECT_EQ(third.node(0).id, 1);
    EXPECT_EQ(third.node(2).id, 3);

    // The tree is constructed directly here because makeTree would set demeIndex to 0 and hide the
    // initial -1. The location and time lists stay null until create_LocationVectors is called.
    const TNode& n = third.node(1);
    EXPECT_EQ(n.demeIndex, -1);
    EXPECT_EQ(n.segmentIndex, 0);
    EXPECT_EQ(n.time, 0);
    EXPECT_EQ(n.left, nullptr);
    EXPECT_EQ(n.ancestor, nullptr);
    EXPECT_EQ(n.locations, nullptr);
    EXPECT_EQ(n.alleles, nullptr);
    // The root is the last node of the array, even before any joins have been linked.
    EXPECT_EQ(third.root(), &third.node(2));
}

TEST(TNode, LocationRecordsNeedTheirLists) {
    TTree tree(3);
    TNode& n = tree.node(4);
    {
        // Without its lists the node cannot store the record: the call returns 0 and logs the
        // node's id, 5, not its array index 4. A stored record returns 1.
        LogCapture log;
        EXPECT_EQ(n.Store_Node_Migration(12, 431), 0);
        EXPECT_EQ(log.text(),
                  "TNode::Store_Node_Migration: Impossible to add migration into the DB :5 at time 431\n");
    }
    tree.create_LocationVectors();
    EXPECT_EQ(n.locations->capacity(), 101);
    EXPECT_EQ(n.locations->delta(), 100);
    // Storing 150 records exceeds the initial 101 slots, so both parallel lists have to grow. The
    // last time stored is 1000 - 149 = 851.
    for (int i = 0; i < 150; ++i) EXPECT_EQ(n.Store_Node_Migration(i, 1000 - i), 1);
    EXPECT_EQ(n.locations->count(), 150);
    EXPECT_EQ((*n.times)[149], 851);
    tree.clear_LocationVectors();
    EXPECT_EQ(n.locations->count(), 0);
    EXPECT_EQ(n.times->count(), 0);
}

TEST(TTree, SingleGeneHasOneNodeAndNoPairs) {
    TTree tree = makeTree(1, {});
    ASSERT_EQ(tree.nodeCount(), 1);
    EXPECT_EQ(tree.root(), &tree.node(0));
    // With one leaf there are no pairs, and the mean and deviation must come out as 0 instead of a
    // division by zero.
    tree.computePairwiseStatistics();
    EXPECT_EQ(tree.pairwiseTimeMean, 0);
    EXPECT_EQ(tree.pairwiseTimeSD, 0);

    std::ostringstream out;
    tree.writeBracketed(out, BranchLengths::MutationCounts);
    // A leaf is written as its id, a dot and its deme index plus one, so deme 0 appears as 1.
    EXPECT_EQ(out.str(), "1.1;\n");
    // Segment 0 is the default, so the lone gene belongs to the sample. Having no ancestor, it is
    // its own MRCA.
    EXPECT_EQ(tree.FindSampleMRCA(0), 1);
}

TEST(TTree, NoLeavesNoNodes) {
    TTree tree(0);
    EXPECT_EQ(tree.nodeCount(), 0);
    EXPECT_EQ(tree.root(), nullptr);
    EXPECT_EQ(tree.allocate(0), 0);
    EXPECT_EQ(tree.FindSampleMRCA(0), -1);
}

// Coalescence time of every pair of leaves, found by walking up from both.
std::vector<double> pairTimesByWalking(const TTree& tree) {
    std::vector<double> times;
    for (int a = 0; a < tree.leafCount; ++a) {
        for (int b = a + 1; b < tree.leafCount; ++b) {
            std::vector<const TNode*> above;
            for (const TNode* n = &tree.node(a); n; n = n->ancestor) above.push_back(n);
            // The climb starts at b itself and stops at the first node also on a's path. It relies
            // on every leaf being joined under one root; otherwise the two paths might never meet.
            const TNode* meet = &tree.node(b);
            while (std::find(above.begin(), above.end(), meet) == above.end()) meet = meet->ancestor;
            times.push_back(meet->time);
        }
    }
    return times;
}

TEST(TTree, PairwiseStatisticsOfThreeLeaves) {
    // Pairs (1,2) meet at time 2, (1,3) and (2,3) at time 5: mean 4, s.d. sqrt(3).
    TTree tree = makeTree(3, {{0, 1, 2}, {3, 2, 5}});
    tree.computePairwiseStatistics();
    EXPECT_DOUBLE_EQ(tree.pairwiseTimeMean, 4.0);
    // The deviation divides by the number of pairs minus one: (4 + 1 + 1) / 2 = 3.
    EXPECT_DOUBLE_EQ(tree.pairwiseTimeSD, std::sqrt(3.0));
    EXPECT_EQ(tree.node(3).leftLeafCount, 1);
    EXPECT_EQ(tree.node(3).rightLeafCount, 1);
    // The product of the two leaf counts is the number of pairs meeting at a node: here 2 * 1 = 2
    // pairs at time 5.
    EXPECT_EQ(tree.node(4).leftLeafCount, 2);
    EXPECT_EQ(tree.node(4).rightLeafCount, 1);
}

TEST(TTree, PairwiseStatisticsAgreeWithWalkingEveryPair) {
    std::mt19937 rng(7);
    for (const int n : {2, 5, 40}) {
        // A random coalescent order with non-decreasing times, some of them tied.
        std::vector<int> lineages(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) lineages[static_cast<std::size_t>(i)] = i;
        std::vector<Join> joins;
        int time = 0;
        for (int k = 0; k < n - 1; ++k) {
            std::shuffle(lineages.begin(), lineages.end(), rng);
            // Steps of 0, 1 or 2 keep a parent from being younger than its children while still
            // allowing ties.
            time += static_cast<int>(rng() % 3);
            joins.push_back({lineages[0], lineages[1], time});
            lineages.erase(lineages.begin(), lineages.begin() + 2);
            // The two joined lineages are replaced by their parent, whose array index is n + k
            // because makeTree places the k-th join there.
            lineages.push_back(n + k);
        }
        TTree tree = makeTree(n, joins);
        tree.computePairwiseStatistics();

        const std::vector<double> times = pairTimesByWalking(tree);
        double mean = 0;
        for (const double t : times) mean += t;
        mean /= static_cast<double>(times.size());
        double squares = 0;
        for (const double t : times) squares += (t - mean) * (t - mean);
        // Two leaves make a single pair, for which dividing by the count minus one would be a
        // division by zero, so the expected deviation is 0.
        const double sd = times.size() > 1 ? std::sqrt(squares / static_cast<double>(times.size() - 1)) : 0;

        SCOPED_TRACE(n);
        // Adding 1 keeps the tolerance above zero when the expected value is 0, which tied times
        // at 0 can produce.
        EXPECT_NEAR(tree.pairwiseTimeMean, mean, 1e-9 * (1 + mean));
        EXPECT_NEAR(tree.pairwiseTimeSD, sd, 1e-7 * (1 + sd));
    }
}

// Five leaves (ids 1-5); id 6 = (3, 1), id 7 = (2, 5), id 8 = (6, 4), root id 9 = (8, 7).
TTree fiveLeafTree() {
    // Joins use array indexes, which are one less than the ids: {2, 0, 3} joins ids 3 and 1 at
    // time 3 and creates index 5, id 6.
    TTree tree = makeTree(5, {{2, 0, 3}, {1, 4, 4}, {5, 3, 6}, {7, 6, 9}});
    tree.create_LocationVectors();
    for (int i = 0; i < 5; ++i) {
        // Giving each leaf its own segment, 10 to 14, lets a test query a single gene or move
        // chosen leaves into a shared segment.
        tree.node(i).segmentIndex = 10 + i;
        tree.node(i).Store_Node_Migration(10 + i, 500);
    }
    // Recorded generations run forward while coalescent times run backward from the leaves' 500,
    // so the join at time 3 is recorded at 497 and the root, at time 9, at 491.
    tree.node(5).Store_Node_Migration(47, 497);
    tree.node(6).Store_Node_Migration(3, 496);
    tree.node(7).Store_Node_Migration(47, 494);
    tree.node(8).Store_Node_Migration(2, 491);
    return tree;
}

TEST(TTree, FindSampleMRCA) {
    struct Case {
        const char* what;
        std::vector<int> sampledLeaves;  // leaves put in segment 99
        int expectedId;
    };
    const std::vector<Case> cases = {
        {"genes that coalesce among themselves give their own subtree root", {0, 2}, 6},
        {"a single gene gives the node where it first coalesced", {3}, 8},
        {"a single gene joining another sample's subtree", {1}, 7},
        {"genes in different subtrees meet only at the root", {1, 3}, 9},
        {"three genes", {0, 2, 3}, 8},
        {"no gene in the segment", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tree is rebuilt for every case, since leaves moved to segment 99 would otherwise
        // stay in the next case's sample.
        TTree tree = fiveLeafTree();
        for (const int leaf : c.sampledLeaves) tree.node(leaf).segmentIndex = 99;
        EXPECT_EQ(tree.FindSampleMRCA(99), c.expectedId);
    }
}

TEST(TTree, FindSampleMRCAPicksTheLatestCreatedCandidate) {
    // Below generation 0 every coalescence is recorded at 0: the first candidate wins the tie.
    TTree tied = fiveLeafTree();
    // Segment 10 holds one leaf, whose path upward is ids 6, 8 and 9. With the recorded
    // generations equal, the nearest node, 6, is expected.
    for (int i = 5; i < 9; ++i) (*tied.node(i).times)[0] = 0;
    EXPECT_EQ(tied.FindSampleMRCA(10), 6);

    // Candidates are ranked by their recorded generation, not by their place on the path.
    TTree odd = fiveLeafTree();
    (*odd.node(7).times)[0] = 499;
    // On the path 6, 8, 9 the generations are now 497, 499 and 491, so 8 wins although 6 is nearer
    // to the leaf.
    EXPECT_EQ(odd.FindSampleMRCA(10), 8);
}

TEST(TTree, BracketedNotationWithMutationCounts) {
    TTree tree = makeTree(3, {{0, 1, 1}, {3, 2, 3}}, {0, 0, 1});
    tree.node(0).mutationCount = 2;
    tree.node(1).mutationCount = 0;
    tree.node(3).mutationCount = 1;
    tree.node(2).mutationCount = 4;
    tree.node(4).mutationCount = 99;  // the root has no branch
    std::ostringstream out;
    tree.writeBracketed(out, BranchLengths::MutationCounts);
    // The number after a colon belongs to the branch above that node, so node 4's own label, 1,
    // follows the closing parenthesis of its subtree.
    EXPECT_EQ(out.str(), "((1.1:2, 2.1:0):1, 3.2:4);\n");
}

TEST(TTree, BracketedNotationWithSubstitutionsPerSite) {
    struct Case {
        int rootTime;
        float rate;
        const char* expected;
    };
    // A branch length is the time difference times the rate: 10 * 0.25 = 2.5. Other lengths are
    // written with six significant digits, as 7 / 3 shows.
    const std::vector<Case> cases = {
        {10, 0.25f, "(1.1:2.5, 2.1:2.5);\n"},
        {7, 1.0f / 3.0f, "(1.1:2.33333, 2.1:2.33333);\n"},
        {3, 0.0f, "(1.1:0, 2.1:0);\n"},
    };
    for (const Case& c : cases) {
        TTree tree = makeTree(2, {{0, 1, c.rootTime}});
        std::ostringstream out;
        tree.writeBracketed(out, BranchLengths::ExpectedSubstitutions, c.rate);
        EXPECT_EQ(out.str(), c.expected);
    }

    // Internal branches are measured between the two nodes' times.
    TTree three = makeTree(3, {{0, 1, 2}, {3, 2, 5}}, {0, 1, 1});
    std::ostringstream out;
    three.writeBracketed(out, BranchLengths::ExpectedSubstitutions, 0.5f);
    // At rate 0.5 the inner branch spans times 2 to 5 and gives 1.5, while the third leaf spans 0
    // to 5 and gives 2.5.
    EXPECT_EQ(out.str(), "((1.1:1, 2.2:1):1.5, 3.2:2.5);\n");
}

TEST(TTree, GenealogyDump) {
    TTree tree = fiveLeafTree();
    // A second record on the root shows that a line can carry several location and generation
    // pairs, and that negative generations are written unchanged.
    tree.node(8).Store_Node_Migration(5, -7);
    // Fields are the id, the left and right child ids, the number of records, the records
    // themselves and the ancestor's id, with -1 where there is no such node.
    const std::string nodeLines =
        "1\t-1 -1\t1\t10 500\t\t6\n"
        "2\t-1 -1\t1\t11 500\t\t7\n"
        "3\t-1 -1\t1\t12 500\t\t6\n"
        "4\t-1 -1\t1\t13 500\t\t8\n"
        "5\t-1 -1\t1\t14 500\t\t7\n"
        "6\t3 1\t1\t47 497\t\t8\n"
        "7\t2 5\t1\t3 496\t\t9\n"
        "8\t6 4\t1\t47 494\t\t9\n"
        "9\t8 7\t2\t2 491\t5 -7\t\t-1\n";

    // Before the pairwise statistics are computed, the mean and deviation after the node count in
    // the header are still 0.
    std::ostringstream first;
    tree.writeGenealogy(first);
    EXPECT_EQ(first.str(), "9 0 0 0 0\n" + nodeLines);

    // Pair times 3, 4, 6, 6 and six times 9: mean 7.3, s.d. sqrt(50.1 / 9).
    tree.computePairwiseStatistics();
    test::TempDir dir;
    tree.writeGenealogy(dir.file("Tree.tri"));
    EXPECT_EQ(test::readFile(dir.file("Tree.tri")), "9 7.3 2.35938 0 0\n" + nodeLines);
}

TEST(TTree, GenealogyDumpOfNodesWithoutRecords) {
    // The children are given in reverse so that the dump must keep left before right, as "2 1".
    // With no record lists, the count is 0 and the record field is empty.
    TTree tree = makeTree(2, {{1, 0, 4}});
    std::ostringstream out;
    tree.writeGenealogy(out);
    EXPECT_EQ(out.str(),
              "3 0 0 0 0\n"
              "1\t-1 -1\t0\t\t3\n"
              "2\t-1 -1\t0\t\t3\n"
              "3\t2 1\t0\t\t-1\n");
}

TEST(TTree, CaterpillarBracketedNotation) {
    TTree tree = makeCaterpillar(4);
    std::ostringstream out;
    tree.writeBracketed(out, BranchLengths::ExpectedSubstitutions, 1.0f);
    // At rate 1 lengths equal time differences. Leaf 3 joins at time 2 and leaf 4 at time 3, while
    // successive joins are one apart.
    EXPECT_EQ(out.str(), "(((1.1:1, 2.1:1):1, 3.1:2):1, 4.1:3);\n");
}

TEST(TTreeAtScale, DeepCaterpillarIsWalkedWithoutRecursion) {
    const int n = 200000;
    TTree tree = makeCaterpillar(n);
    tree.create_LocationVectors();
    for (int i = 0; i < tree.nodeCount(); ++i) tree.node(i).Store_Node_Migration(0, n - tree.node(i).time);

    // There are 200000 * 199999 / 2 = 19,999,900,000 pairs, more than a 32-bit integer holds, so
    // pair counts need a wider type.
    tree.computePairwiseStatistics();
    // The k-th join at time k is the MRCA of k pairs: mean (2n - 1) / 3.
    EXPECT_NEAR(tree.pairwiseTimeMean, (2.0 * n - 1) / 3, 1e-6 * n);
    EXPECT_EQ(tree.root()->leftLeafCount, n - 1);

    // The first and last leaves meet nowhere below the root, which forces the search along the
    // full depth of the tree. The other leaves keep segment 0.
    tree.node(0).segmentIndex = 1;
    tree.node(n - 1).segmentIndex = 1;
    EXPECT_EQ(tree.FindSampleMRCA(1), tree.root()->id);

    std::ostringstream bracketed;
    tree.writeBracketed(bracketed, BranchLengths::MutationCounts);
    const std::string text = bracketed.str();
    // Each join opens one parenthesis, and the left-leaning shape puts them at the very start of
    // the text.
    EXPECT_EQ(std::count(text.begin(), text.end(), '('), n - 1);
    EXPECT_EQ(text.substr(0, 8), "((((((((");
    EXPECT_TRUE(text.ends_with(", 200000.1:0);\n"));

    std::ostringstream dump;
    tree.writeGenealogy(dump);
    const std::string lines = dump.str();
    // One header line plus 2n - 1 node lines makes 2n.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2 * n);
}

}  // namespace
}  // namespace vandrel
