// Genealogy nodes and tree: allocation, location records, pairwise statistics, MRCA search,
// bracketed notation and the genealogy dump. Walks never recurse: caterpillar trees are deep.
#include "genetics/Tree.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <locale>
#include <new>
#include <vector>

#include "util/Log.h"
#include "util/OutputLedger.h"

namespace vandrel {

// Holds the genealogy in a single array whose nodes link to each other by raw pointers, so
// replacing the array invalidates every link. Each node may carry two parallel lists, cells and
// generations, which must be created before migrations are stored; the ancestor search and the
// dump read them later. The pairwise statistics have to be computed once the links and times are
// set, since the dump only prints the stored results. Failure to allocate the node array or a list
// is logged and reported through null pointers or return values.
void TNode::create_LocationVector() {
    locations.reset();
    times.reset();
    std::unique_ptr<IntList> newLocations;
    std::unique_ptr<IntList> newTimes;
    try {
        newLocations = std::make_unique<IntList>(100, 100);
    } catch (const std::bad_alloc&) {
        logStream() << "\nTNode::create_LocationVector(): unable to allocate memory\n" << std::endl;
    }
    try {
        newTimes = std::make_unique<IntList>(100, 100);
    } catch (const std::bad_alloc&) {
        logStream() << "\nTNode::create_LocationVector(): unable to allocate memory\n" << std::endl;
    }
    // Half a record is of no use to anyone: keep both lists or neither.
    if (newLocations && newTimes) {
        locations = std::move(newLocations);
        times = std::move(newTimes);
    }
}

void TNode::clear_LocationVector() {
    if (locations) locations->clear();
    if (times) times->clear();
}

int TNode::Store_Node_Migration(int cellIndex, int generation) {
    if (!locations || !times) {
        logStream() << "TNode::Store_Node_Migration: Impossible to add migration into the DB :" << id
                    << " at time " << generation << std::endl;
        return 0;
    }
    // Both lists grow together: entry i of one belongs to entry i of the other, and readers rely
    // on that pairing.
    locations->add(cellIndex);
    times->add(generation);
    return 1;
}

TTree::TTree(int size) {
    allocate(size);
}

int TTree::allocate(int size) {
    nodes.reset();
    // The leaf count is set even if the allocation below fails. nodeCount() tests the array
    // itself, so loops over the nodes then run zero times, but code that uses leafCount directly
    // must check `nodes` first.
    leafCount = size;
    pairwiseTimeMean = 0;
    pairwiseTimeSD = 0;
    if (size < 1) return 0;
    try {
        // A binary tree with n leaves has n - 1 internal nodes: 4 leaves need 7 slots. The test
        // for size < 1 comes first because a size of 0 would give -1 here.
        nodes = std::make_unique<TNode[]>(static_cast<std::size_t>(2 * size - 1));
    } catch (const std::bad_alloc&) {
        logStream() << "TTree::TTree(int size) : unable to allocate memory" << std::endl;
        return 0;
    }
    for (int k = 0; k < nodeCount(); ++k) node(k).id = k + 1;
    return 1;
}

void TTree::create_LocationVectors() {
    for (int i = 0; i < nodeCount(); ++i) node(i).create_LocationVector();
}

void TTree::clear_LocationVectors() {
    for (int i = 0; i < nodeCount(); ++i) node(i).clear_LocationVector();
}

namespace {

int leavesBelow(const TNode* child) {
    if (child == nullptr) return 0;
    // A leaf counts as one by itself, as its own counters are not filled. For an internal child
    // the counters must already be set, hence the post-order walk.
    if (child->isLeaf()) return 1;
    return child->leftLeafCount + child->rightLeafCount;
}

}  // namespace

void TTree::computePairwiseStatistics() {
    pairwiseTimeMean = 0;
    pairwiseTimeSD = 0;
    // Four leaves give 6 pairs. The cast comes before the product so that large samples do not
    // overflow int. A single leaf gives 0 pairs and leaves both results at 0.
    const double pairs = static_cast<double>(leafCount) * (leafCount - 1) / 2;
    if (pairs == 0 || !nodes) return;

    // Counts from an earlier call are cleared first, so an internal node the walk does not reach
    // adds no pairs to the sums.
    for (int i = leafCount; i < nodeCount(); ++i) {
        node(i).leftLeafCount = 0;
        node(i).rightLeafCount = 0;
    }
    // Post-order from the root: a node's counts are filled once both children are done.
    struct Frame {
        TNode* node;
        bool childrenDone;
    };
    std::vector<Frame> stack{{root(), false}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        TNode* current = top.node;
        if (current->isLeaf()) {
            stack.pop_back();
        } else if (!top.childrenDone) {
            // The flag is set before the pushes because push_back may move the stack's storage and
            // leave `top` dangling. After a push only the copied pointer `current` may be used.
            top.childrenDone = true;
            if (current->right) stack.push_back({current->right, false});
            if (current->left) stack.push_back({current->left, false});
        } else {
            current->leftLeafCount = leavesBelow(current->left);
            current->rightLeafCount = leavesBelow(current->right);
            stack.pop_back();
        }
    }

    // nL * nR pairs of leaves have their most recent common ancestor at each internal node.
    double s1 = 0;
    double s2 = 0;
    for (int i = leafCount; i < nodeCount(); ++i) {
        const TNode& n = node(i);
        const double pairsHere = static_cast<double>(n.leftLeafCount) * n.rightLeafCount;
        const double t = n.time;
        // Sums are kept in twice the time and halved at the end. If leaves A and B join at 10 and
        // C joins them at 30, the nodes hold 1 and 2 pairs: s1 = 20 + 120 = 140, and the mean is
        // 0.5 * 140 / 3 = 23.3, the average of 10, 30 and 30.
        s1 += 2 * t * pairsHere;
        s2 += 4 * t * t * pairsHere;
    }
    pairwiseTimeMean = 0.5 * s1 / pairs;
    // The variance divides by pairs - 1, so two leaves, which form a single pair, keep a deviation
    // of 0.
    if (pairs > 1) {
        // Rounding can push an exact zero variance just below 0.
        const double variance = (s2 - s1 * s1 / pairs) / (pairs - 1);
        pairwiseTimeSD = variance > 0 ? 0.5 * std::sqrt(variance) : 0;
    }
}

// Takes the ancestor chain of the first leaf in the segment, cuts it down to what each further
// leaf's chain shares, and picks from the rest the node with the greatest first recorded
// generation.
int TTree::FindSampleMRCA(int segmentIndex) const {
    std::unique_ptr<IntList> candidates;
    std::unique_ptr<IntList> kept;
    try {
        candidates = std::make_unique<IntList>(30, 20);
        kept = std::make_unique<IntList>(30, 20);
    } catch (const std::bad_alloc&) {
        logStream() << "\nTTree::FindSampleMRCA(): unable to allocate memory\n" << std::endl;
        return -1;
    }
    // leafCount can be positive without an array, so this has to come before the search over the
    // leaves.
    if (!nodes) return -1;

    const TNode* base = nodes.get();
    auto indexOf = [base](const TNode* n) { return static_cast<int>(n - base); };
    // Lists hold array indices; the marks make "is it a candidate" a lookup instead of a scan.
    std::vector<char> isCandidate(static_cast<std::size_t>(nodeCount()), 0);

    int first = 0;
    while (first < leafCount && node(first).segmentIndex != segmentIndex) ++first;
    if (first == leafCount) return -1;

    // The chain starts above the leaf, so a segment with one sampled leaf yields an ancestor, not
    // the leaf. Only a leaf without an ancestor stands for itself.
    const TNode* start = node(first).ancestor ? node(first).ancestor : &node(first);
    for (const TNode* n = start; n != nullptr; n = n->ancestor) {
        candidates->add(indexOf(n));
        isCandidate[static_cast<std::size_t>(indexOf(n))] = 1;
    }

    for (int leaf = first + 1; leaf < leafCount; ++leaf) {
        if (node(leaf).segmentIndex != segmentIndex) continue;
        kept->clear();
        for (const TNode* n = &node(leaf); n != nullptr; n = n->ancestor) {
            if (isCandidate[static_cast<std::size_t>(indexOf(n))]) kept->add(indexOf(n));
        }
        // Old marks are cleared before the new ones are set. The kept nodes are a subset of the
        // candidates, so the reverse order would wipe their marks.
        for (int i = 0; i < candidates->count(); ++i) {
            isCandidate[static_cast<std::size_t>((*candidates)[i])] = 0;
        }
        for (int i = 0; i < kept->count(); ++i) isCandidate[static_cast<std::size_t>((*kept)[i])] = 1;
        // Swapping reuses both allocations; the old candidates are emptied at the start of the
        // next round.
        std::swap(candidates, kept);
    }
    if (candidates->count() == 0) return -1;

    auto creationTime = [this](int index) {
        const TNode& n = node(index);
        // A node without a recorded time ranks below every node that has a later one. On a tie the
        // earlier candidate stays, which is the one nearer the leaves because chains are collected
        // upwards.
        return n.times && n.times->count() > 0 ? (*n.times)[0] : INT_MIN;
    };
    int best = (*candidates)[0];
    for (int i = 1; i < candidates->count(); ++i) {
        const int c = (*candidates)[i];
        if (creationTime(c) > creationTime(best)) best = c;
    }
    return node(best).id;
}

void TTree::writeBracketed(std::ostream& os, BranchLengths kind, float rate) const {
    const TNode* top = root();
    if (top == nullptr) return;

    auto writeBranch = [&](const TNode* n) {
        if (n == top) return;
        os << ":";
        if (kind == BranchLengths::ExpectedSubstitutions) {
            // A node at time 30 under an ancestor at time 50 spans 20 generations; with a rate of
            // 0.01 it is written as 0.2. The top node has no branch and returns before this.
            const int generations = n->ancestor ? n->ancestor->time - n->time : 0;
            os << static_cast<float>(generations) * rate;
        } else {
            os << n->mutationCount;
        }
    };

    // stage 0: not yet opened, 1: left side written, 2: right side written.
    struct Frame {
        const TNode* node;
        int stage;
    };
    std::vector<Frame> stack{{top, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const TNode* n = f.node;
        if (n->isLeaf()) {
            // Leaf 3 of deme index 0 is written "3.1": the deme is shown counting from 1.
            os << n->id << "." << n->demeIndex + 1;
            writeBranch(n);
            stack.pop_back();
            continue;
        }
        switch (f.stage) {
            case 0:
                os << "(";
                // As in the statistics walk, the stage is stored before the push, which may
                // invalidate `f`. The frame stays on the stack and is resumed once the child's
                // subtree is written. Two leaves with 5 mutations each come out as "(1.1:5,
                // 2.1:5);".
                f.stage = 1;
                if (n->left) stack.push_back({n->left, 0});
                break;
            case 1:
                os << ", ";
                f.stage = 2;
                if (n->right) stack.push_back({n->right, 0});
                break;
            default:
                os << ")";
                writeBranch(n);
                stack.pop_back();
                break;
        }
    }
    os << ";" << std::endl;
}

void TTree::writeGenealogy(std::ostream& os) const {
    os << nodeCount() << " " << pairwiseTimeMean << " " << pairwiseTimeSD << " " << 0 << " " << 0
       << std::endl;
    // Ids start at 1, so -1 is free to mark a missing child or ancestor.
    auto idOf = [](const TNode* n) { return n ? n->id : -1; };
    for (int i = 0; i < nodeCount(); ++i) {
        const TNode& n = node(i);
        const int entries = n.locations ? n.locations->count() : 0;
        os << n.id << "\t" << idOf(n.left) << " " << idOf(n.right) << "\t" << entries << "\t";
        for (int e = 0; e < entries; ++e) {
            os << (*n.locations)[e] << " " << (n.times && e < n.times->count() ? (*n.times)[e] : 0) << "\t";
        }
        os << "\t" << idOf(n.ancestor) << std::endl;
    }
}

void TTree::writeGenealogy(const std::string& path, OutputLedger* ledger) const {
    std::ofstream file = openRecorded(ledger, path, "Tree.tri");
    if (!file) return;
    // Set before anything is written: under another global locale the numbers could gain digit
    // grouping or a decimal comma.
    file.imbue(std::locale::classic());
    writeGenealogy(file);
    closeRecorded(ledger, file, path);
}

}  // namespace vandrel
