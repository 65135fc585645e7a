// The genealogy of one replicate: 2n-1 nodes in one array, leaves first, internal nodes in the
// order the coalescent created them, with the statistics, MRCA search and text forms read from it.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "genetics/ArrayAsVector.h"

namespace vandrel {

class OutputLedger;

using IntList = MY_TArrayAsVector<int>;

class TNode {
public:
    TNode() = default;
    virtual ~TNode() = default;
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;

    // Fresh location and time lists (101 slots, growing by 100); both stay null when memory runs out.
    void create_LocationVector();
    // Empties both lists, keeping them allocated.
    void clear_LocationVector();
    // Records that the node was at a cell (database index) at a generation; 0 when the lists are missing.
    int Store_Node_Migration(int cellIndex, int generation);

    std::unique_ptr<IntList> locations;
    std::unique_ptr<IntList> times;
    int segmentIndex = 0;
    int demeIndex = -1;
    int time = 0;
    // Links inside the owning tree's node array; valid as long as that array lives.
    TNode* left = nullptr;
    TNode* right = nullptr;
    TNode* ancestor = nullptr;
    std::unique_ptr<IntList> alleles;
    int siteCount = 0;
    int mutationCount = 0;
    int id = 0;  // 1 ... 2n-1 in the array of its tree
    int leftLeafCount = 0;
    int rightLeafCount = 0;

    bool isLeaf() const { return left == nullptr && right == nullptr; }
};

// What the branch lengths of the bracketed notation count.
enum class BranchLengths {
    ExpectedSubstitutions = 1,  // (ancestor time - own time) x rate
    MutationCounts = 2,         // mutations placed on the branch
};

class TTree {
public:
    explicit TTree(int size = 0);
    virtual ~TTree() = default;
    TTree(const TTree&) = delete;
    TTree& operator=(const TTree&) = delete;
    TTree(TTree&&) = default;
    TTree& operator=(TTree&&) = default;

    // Replaces the node array by 2*size-1 fresh nodes, numbered 1 ... 2*size-1. Returns 0, with no array,
    // when size < 1 or memory runs out (the latter is logged).
    int allocate(int size);

    int nodeCount() const { return nodes ? 2 * leafCount - 1 : 0; }
    TNode& node(int index) { return nodes[static_cast<std::size_t>(index)]; }
    const TNode& node(int index) const { return nodes[static_cast<std::size_t>(index)]; }
    // The last node of the array, or null without nodes.
    TNode* root() { return nodes ? &nodes[static_cast<std::size_t>(2 * leafCount - 2)] : nullptr; }
    const TNode* root() const {
        return nodes ? &nodes[static_cast<std::size_t>(2 * leafCount - 2)] : nullptr;
    }

    void create_LocationVectors();
    void clear_LocationVectors();

    // Mean and standard deviation of the coalescence time over all pairs of leaves; also leaves every
    // internal node's leftLeafCount and rightLeafCount set.
    void computePairwiseStatistics();

    // Id of the most recent common ancestor of the leaves sampled in one segment, -1 when none.
    int FindSampleMRCA(int segmentIndex) const;

    // The tree in bracketed notation, ended by ";" and an end of line.
    void writeBracketed(std::ostream& os, BranchLengths kind, float rate = 0) const;

    // The genealogy dump: header line, then one line per node in array order.
    void writeGenealogy(std::ostream& os) const;
    // Same into a new file; a file that cannot be created is not written.
    void writeGenealogy(const std::string& path, OutputLedger* ledger = nullptr) const;

    int leafCount = 0;
    std::unique_ptr<TNode[]> nodes;
    double pairwiseTimeMean = 0;
    double pairwiseTimeSD = 0;
};

}  // namespace vandrel
