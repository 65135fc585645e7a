// Hand-built genealogies for the genetics tests: leaves first, then one internal node per join in
// creation order, the last join being the root.
#pragma once

#include <vector>

#include "genetics/Tree.h"

namespace vandrel::test {

struct Join {
    int left;   // array index of the left child
    int right;  // array index of the right child
    int time;   // coalescent time of the new node
};

// A tree of n leaves from n - 1 joins; demes[i] is the deme index of leaf i (0 when not given).
inline TTree makeTree(int n, const std::vector<Join>& joins, const std::vector<int>& demes = {}) {
    TTree tree(n);
    for (int i = 0; i < n; ++i) {
        tree.node(i).demeIndex = i < static_cast<int>(demes.size()) ? demes[static_cast<std::size_t>(i)] : 0;
    }
    for (int k = 0; k < static_cast<int>(joins.size()); ++k) {
        const Join& j = joins[static_cast<std::size_t>(k)];
        TNode& parent = tree.node(n + k);
        parent.left = &tree.node(j.left);
        parent.right = &tree.node(j.right);
        parent.time = j.time;
        parent.left->ancestor = &parent;
        parent.right->ancestor = &parent;
    }
    return tree;
}

// Each new leaf joins everything so far: depth n - 1, internal node n + k at time k + 1.
inline TTree makeCaterpillar(int n) {
    std::vector<Join> joins;
    int top = 0;
    for (int k = 0; k < n - 1; ++k) {
        joins.push_back({top, k + 1, k + 1});
        top = n + k;
    }
    return makeTree(n, joins);
}

}  // namespace vandrel::test
