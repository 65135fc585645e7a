// When the sampled lineages coalesced: every coalescence of every run (".coal"), the time to the most
// recent common ancestor of the whole sample and of each sample (".tmrca"), and the mean tree lengths.
#pragma once

#include <ostream>

#include "genetics/TDemeCollection.h"
#include "genetics/Tree.h"

namespace vandrel {

// ".coal": header at opening, then per coalescent run a line start and, after mutation, its end.
void writeCoalHeader(std::ostream& out);
// "Simulation<k>" with one independent locus (locus -1), "Sim_<k>_<locus>" with several.
void writeCoalLineStart(std::ostream& out, int replicate, int locus = -1);
// The first recorded generation of every internal node in creation order, then the end of the line.
void writeCoalLineEnd(std::ostream& out, const TTree& tree);

// ".tmrca": one column per sampled deme.
void writeMrcaHeader(std::ostream& out, const TDemeCollection& demes);
// Values of ".tmrca" lines that stand for a coalescence before the first simulated generation: they
// are written as G, a lower bound of the true time, which the node's coalescent time gives.
struct CappedMrcaTimes {
    int capped = 0;   // values written as G although the coalescence lies deeper
    int written = 0;  // values written in all
    int deepest = 0;  // coalescent time of the deepest capped coalescence

    void add(const CappedMrcaTimes& line);
};

// Generations before the last simulated one (G) of the root and of every sample's own MRCA; a
// coalescence below generation 0 counts as G. A sample without genes has no MRCA and gets -1.
CappedMrcaTimes writeMrcaLine(std::ostream& out, const TDemeCollection& demes, int replicate, int locus,
                              int generations);

// Sums over the replicates of a run of the tree length L and the number of mutations m of each
// replicate's mutation pass, and of their squares; kept in floats like the run's other real values.
struct TreeLengthSums {
    float length = 0;
    float lengthSquares = 0;
    float mutations = 0;
    float mutationSquares = 0;

    void add(double treeLength, int mutationCount);
};

// One mean line: "\nMean length of the trees : " sum / K, and with K > 1 " +- " and the standard
// deviation as %10.5f and an end of line. With K = 0 the mean is written as 0.
void writeTreeLengthSummary(std::ostream& out, float sum, float sumSquares, int replicates);
// The per-site mean tree length into "_true.trees" and the mean number of mutations into "_mut.trees".
void writeTreeLengthSummaries(std::ostream& trueTrees, std::ostream& mutTrees, const TreeLengthSums& sums,
                              int replicates, int linkedLoci);

}  // namespace vandrel
