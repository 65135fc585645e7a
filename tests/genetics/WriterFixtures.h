// Hand-made runs for the writer tests: sampled demes on stand-alone segments, a hand-built genealogy
// whose leaves follow the samples, and leaf alleles and recorded generations set by hand.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TreeBuilders.h"
#include "genetics/TDemeCollection.h"
#include "network/Drainage.h"

namespace vandrel::test {

struct SampleGenes {
    std::string name;
    int genes;
};

// A collection as the sample reading leaves it: deme i is sample i, its leaves are consecutive in the
// tree and carry deme index i and the cell index of the deme's segment.
class HandBuiltRun {
public:
    // joins as for makeTree over the total number of genes.
    HandBuiltRun(const std::vector<SampleGenes>& samples, const std::vector<Join>& joins) {
        int total = 0;
        for (const SampleGenes& s : samples) total += s.genes;
        std::vector<int> demeOfLeaf;
        for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
            demeOfLeaf.insert(demeOfLeaf.end(),
                              static_cast<std::size_t>(samples[static_cast<std::size_t>(i)].genes), i);
        }
        demes.tree = makeTree(total, joins, demeOfLeaf);
        demes.totalSampleSize = total;

        int leaf = 0;
        for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
            const SampleGenes& sample = samples[static_cast<std::size_t>(i)];
            // Cell indices apart from the deme positions, so that mixing the two up shows.
            auto segment = std::make_unique<TSegment>(nullptr, 100 + i);
            segment->cellIndex = 3 * i + 2;
            auto deme = std::make_unique<TDeme>(segment.get(), sample.name, sample.genes);
            deme->collectionIndex = i;
            deme->sampledLineages.allocate_list(sample.genes);
            for (int j = 0; j < sample.genes; ++j, ++leaf) {
                TNode& node = demes.tree.node(leaf);
                node.segmentIndex = segment->cellIndex;
                deme->sampledLineages[j] = &node;
            }
            demes.sampledDemes.push_back(deme.get());
            segments_.push_back(std::move(segment));
            owned_.push_back(std::move(deme));
        }
        demes.sampledDemeCount = static_cast<int>(samples.size());
    }

    TNode& leaf(int index) { return demes.tree.node(index); }

    // The alleles of leaf `index` at every site.
    void setAlleles(int index, const std::vector<int>& alleles) { setNodeAlleles(leaf(index), alleles); }

    static void setNodeAlleles(TNode& node, const std::vector<int>& alleles) {
        node.alleles = std::make_unique<IntList>(static_cast<int>(alleles.size()) - 1, 10);
        for (int a : alleles) node.alleles->add(a);
        node.siteCount = static_cast<int>(alleles.size());
    }

    // Records every node as the coalescent would: leaves at the last generation, internal nodes at
    // the generation of their coalescence (given in creation order).
    void recordGenerations(int lastGeneration, const std::vector<int>& internalGenerations) {
        TTree& tree = demes.tree;
        tree.create_LocationVectors();
        for (int i = 0; i < tree.leafCount; ++i)
            tree.node(i).Store_Node_Migration(tree.node(i).segmentIndex, lastGeneration);
        for (int k = 0; k < static_cast<int>(internalGenerations.size()); ++k) {
            tree.node(tree.leafCount + k)
                .Store_Node_Migration(0, internalGenerations[static_cast<std::size_t>(k)]);
        }
    }

private:
    // Declared before the collection: segments outlive the demes, which outlive the collection's links.
    std::vector<std::unique_ptr<TSegment>> segments_;
    std::vector<std::unique_ptr<TDeme>> owned_;

public:
    TDemeCollection demes;
};

}  // namespace vandrel::test
