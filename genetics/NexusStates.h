// How the alleles of one replicate become the states of a NEXUS data matrix: DNA keeps its bases,
// every other marker type becomes standard data with the symbols it uses declared.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "genetics/Tree.h"

namespace vandrel {

// One row of a NEXUS matrix: a leaf and how many of its alleles the row holds.
struct NexusTaxon {
    const TNode* leaf;
    int sites;
};

// RFLP and SNP alleles (0/1) are their own states. Microsatellite repeat numbers and STANDARD allele
// numbers do not fit in one symbol, so each locus numbers the alleles its taxa carry in ascending
// order (state 0 is the smallest) and names them in CHARSTATELABELS.
class NexusStates {
public:
    // Standard data has at most this many states in IQ-TREE: 0-9, then A-V.
    static constexpr int maxStates = 32;

    NexusStates(int dataType, const std::vector<NexusTaxon>& taxa);

    // What follows "datatype=" up to and including its ";", then the state labels when there are any.
    void writeFormat(std::ostream& out) const;
    // The symbol of an allele at a site; "?" (missing) for one beyond the last state.
    char symbol(int site, int allele) const;
    // Loci whose alleles outnumber the states, the rest of them written as missing.
    int overfullLoci() const;

private:
    int dataType_;
    // Per locus, the alleles in state order (only for the types that number them).
    std::vector<std::vector<int>> alleles_;
    int allelesOffset_ = 0;  // added to an allele to name its state, as the Tolvane files write it
};

}  // namespace vandrel
