// The backward coalescent: one genealogy of the sampled genes, traced from the last simulated
// generation back through the stored sizes and migrants until one lineage is left.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "demography/FastRandom.h"
#include "demography/StateDB.h"

namespace vandrel {

class TDemeCollection;
class TSegmentVector;
class PopulationVector;

// Counters the coalescent reports while it runs.
struct CoalescentCounters {
    int32_t coalescentTime = 0;
    int32_t clock = 0;
    int32_t remainingLineages = 0;
    int32_t activeDemes = 0;
    int32_t coalescenceEvents = 0;
    int32_t migrationEvents = 0;
};

// What one genealogy is traced through: the stored demography and the run's settings.
struct CoalescentInputs {
    const StateDB* stateDB = nullptr;
    const TSegmentVector* drainage = nullptr;   // the drainage the database was made for
    const PopulationVector* sources = nullptr;  // the source populations of the demography
    int32_t nbGenerations = 0;                  // the last stored generation, where tracing starts
    int32_t maxCoalGenerations = 0;
    int32_t divergenceTime = 0;
    bool densityOverflow = false;            // the initial populations were spread over neighbours
    Generator generator = Generator::Exact;  // the stream its draws come from
};

// Whoever watches a coalescent (the window, a batch runner); tests may pass none.
class CoalescentMonitor {
public:
    virtual ~CoalescentMonitor() = default;
    // Whether `progress` is due at coalescent time K; asked every generation, so a compare only.
    bool due(int32_t K) const { return K >= nextProgress_; }
    // Says, through progressAgainAt, when it is due next.
    virtual void progress(int32_t K, const CoalescentCounters& counters) = 0;
    // The tracing has ended, successfully or not, with these counters.
    virtual void finished(const CoalescentCounters& counters) = 0;
    // The genealogy is complete.
    virtual void completed() = 0;

protected:
    void progressAgainAt(int32_t K) { nextProgress_ = K; }

private:
    int32_t nextProgress_ = 0;
};

// The database rows of the generation being processed (its sizes and migrants) and of the one
// before (where lineages may go): looked up once per generation instead of once per read.
struct GenerationRows {
    const StateDB* db = nullptr;
    int32_t clock = INT32_MIN;
    int32_t now = -1;  // stored row ids (StateDB::rowId)
    int32_t before = -1;
    StateDB::RowPlace atNow;  // where they lie
    StateDB::RowPlace atBefore;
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
// Throws TException when there is no lineage or the generation limit is reached first.
void buildTree(TDemeCollection& collection, const CoalescentInputs& inputs, CoalescentMonitor* monitor);

}  // namespace vandrel
