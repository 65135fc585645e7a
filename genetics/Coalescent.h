// The backward coalescent: one genealogy of the sampled genes, traced from the last simulated
// generation back through the stored sizes and migrants until one lineage is left.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

namespace vandrel {

class TDemeCollection;
class StateDB;

// The database rows of the generation being processed (its sizes and migrants) and of the one
// before (where lineages may go): looked up once per generation instead of once per read.
struct GenerationRows {
    const StateDB* db = nullptr;
    int32_t clock = INT32_MIN;
    const int16_t* now = nullptr;
    const int16_t* before = nullptr;
};

// What lineage moves share while a coalescent runs: they find and create demes through the
// collection being processed, and count themselves for the window's counters.
struct CoalescentState {
    TDemeCollection* collection = nullptr;
    int32_t migrationEvents = 0;
    // Per-call neighbour counts of a migration; grown on demand so that no generation allocates.
    std::vector<int> neighbourScratch;
    // Valid while the database does not change; every buildTree starts afresh.
    GenerationRows rows;
};

inline CoalescentState coalescentState;

// Forgets the current collection and the counter (tests, and before a collection is destroyed).
void resetCoalescentState();

// Runs one coalescent over the collection's active demes and leaves the genealogy in its tree.
// Throws TException when there is no lineage or the generation limit is reached first; the
// replicate number only numbers the image files.
void buildTree(TDemeCollection& collection, int replicateNumber);

}  // namespace vandrel
