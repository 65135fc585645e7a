// Coalescence times, MRCA times and tree-length summaries.
#include "genetics/CoalescenceTimes.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "genetics/WriterFormat.h"
#include "network/Drainage.h"

namespace vandrel {

using namespace writer_format;

namespace {

// The generation at which a node was first recorded; 0 for a node the coalescent never reached.
int firstGeneration(const TNode& node) {
    return node.times && node.times->count() > 0 ? (*node.times)[0] : 0;
}

}  // namespace

void writeCoalHeader(std::ostream& out) {
    useClassicLocale(out);
    out << "Coalescence times for every simulations"
        << "\n";
}

void writeCoalLineStart(std::ostream& out, int replicate, int locus) {
    useClassicLocale(out);
    if (locus < 0) {
        out << "Simulation" << replicate;
    } else {
        out << "Sim_" << replicate << "_" << locus;
    }
}

void writeCoalLineEnd(std::ostream& out, const TTree& tree) {
    useClassicLocale(out);
    for (int i = tree.leafCount; i < tree.nodeCount(); ++i) out << " " << firstGeneration(tree.node(i));
    out << "\n";
}

void writeMrcaHeader(std::ostream& out, const TDemeCollection& demes) {
    useClassicLocale(out);
    out << "noSimulation TMRCA ";
    for (int d = 1; d <= demes.sampledDemeCount; ++d) out << "Pop" << d << " ";
    out << "\n";
}

void CappedMrcaTimes::add(const CappedMrcaTimes& line) {
    capped += line.capped;
    written += line.written;
    deepest = std::max(deepest, line.deepest);
}

CappedMrcaTimes writeMrcaLine(std::ostream& out, const TDemeCollection& demes, int replicate, int locus,
                              int generations) {
    useClassicLocale(out);
    CappedMrcaTimes counts;
    // The coalescent records generations below 0 as 0, so G - that generation stops at G; the node's
    // coalescent time, counted from G, keeps the true depth.
    auto write = [&](const TNode& node) {
        out << generations - firstGeneration(node);
        ++counts.written;
        if (node.time > generations) {
            ++counts.capped;
            counts.deepest = std::max(counts.deepest, node.time);
        }
    };
    const TTree& tree = demes.tree;
    const TNode* root = tree.root();
    out << "sim_" << replicate << "_" << locus << " ";
    if (root) {
        write(*root);
    } else {
        out << generations;
    }
    for (int i = 0; i < demes.sampledDemeCount; ++i) {
        const TDeme& deme = *demes.sampledDemes[static_cast<std::size_t>(i)];
        const int mrca = deme.segment ? tree.FindSampleMRCA(deme.segment->cellIndex) : -1;
        out << " ";
        if (mrca < 1 || mrca > tree.nodeCount()) {
            out << -1;
        } else {
            write(tree.node(mrca - 1));
        }
    }
    out << "\n";
    return counts;
}

void TreeLengthSums::add(double treeLength, int mutationCount) {
    const double m = mutationCount;
    length = static_cast<float>(length + treeLength);
    lengthSquares = static_cast<float>(lengthSquares + treeLength * treeLength);
    mutations = static_cast<float>(mutations + m);
    mutationSquares = static_cast<float>(mutationSquares + m * m);
}

void writeTreeLengthSummary(std::ostream& out, float sum, float sumSquares, int replicates) {
    useClassicLocale(out);
    // Without replicates there is nothing to average; 0 reads better than the nan of 0/0.
    const float mean = replicates > 0 ? sum / static_cast<float>(replicates) : 0.0f;
    out << "\nMean length of the trees : " << mean;
    if (replicates > 1) {
        const float k = static_cast<float>(replicates);
        // Rounding can leave a tiny negative variance when all replicates are alike.
        const float variance = std::max((sumSquares - sum * sum / k) / (k - 1.0f), 0.0f);
        // printf's "%10.5f", but immune to the C library's locale.
        std::ostringstream deviation;
        useClassicLocale(deviation);
        deviation << std::fixed << std::setprecision(5) << std::setw(10) << std::sqrt(variance);
        out << " +- " << deviation.str() << "\n";
    }
}

void writeTreeLengthSummaries(std::ostream& trueTrees, std::ostream& mutTrees, const TreeLengthSums& sums,
                              int replicates, int linkedLoci) {
    float length = 0;
    float lengthSquares = 0;
    if (linkedLoci != 0) {
        const float r = static_cast<float>(linkedLoci);
        length = sums.length / r;
        lengthSquares = sums.lengthSquares / (r * r);
    }
    writeTreeLengthSummary(trueTrees, length, lengthSquares, replicates);
    writeTreeLengthSummary(mutTrees, sums.mutations, sums.mutationSquares, replicates);
}

}  // namespace vandrel
