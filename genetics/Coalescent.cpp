// The backward coalescent: per generation every active deme may merge two lineages and sends
// lineages to the neighbours its parents came from; below generation 0 the sources' sizes, the
// multi-origin exchange and the merge event take over. Lineage moves between demes live here too.
#include "genetics/Coalescent.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "demography/Draws.h"
#include "demography/Random.h"
#include "demography/StateDB.h"
#include "genetics/IdleGenerations.h"
#include "genetics/TDemeCollection.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/Progress.h"
#include "util/TException.h"
#include "util/my_string.h"

namespace vandrel {

void resetCoalescentState() {
    coalescentState.collection = nullptr;
    coalescentState.migrationEvents = 0;
    coalescentState.rows = {};
}

namespace {

// Up to here inverseSize x 0.5 x n x (n-1) is exact in a double (24 + 14 + 14 significant bits),
// so the double product equals the extended-precision one; larger n take the slow path.
constexpr int exactProductLimit = 16384;

// A migration draw whose neighbour is empty in the generation before is drawn again, this often.
constexpr int maxMigrationRedraws = 1000;
// A draw of a second lineage equal to the first is repeated; the last of these gives up.
constexpr int maxPairRedraws = 101;
// The exchange between sources gives up on a lineage after this many draws of its own deme.
constexpr int maxMultiOriginRedraws = 1000;

// floor(u x bound); the bound goes negative only when a deme held fewer parents than the database
// says left it.
inline int drawIndex(double u, int bound) {
    const double scaled = u * bound;
    return bound >= 0 ? static_cast<int>(scaled) : static_cast<int>(std::floor(scaled));
}

// Generations up to 0 and beyond the last one read generation 0, as the database's own rowId() does.
// The clock moves down one generation at a time, so the row before becomes the row now, and a
// settled demography shares one row over many generations: most steps need no lookup at all.
[[gnu::noinline]] const GenerationRows& refreshRows(const StateDB& db) {
    GenerationRows& rows = coalescentState.rows;
    const int32_t c = currentGeneration;
    if (rows.db == &db && rows.clock == c + 1) {
        rows.now = rows.before;
        rows.atNow = rows.atBefore;
        if (c > 0 && !db.sameAsPrevious(c)) {
            const int32_t row = db.rowId(c - 1);
            // Most often the row stored just before, in the same packed block.
            if (row == rows.now - 1 && rows.atNow.block && rows.atNow.index > 0) {
                --rows.atBefore.index;
            } else {
                rows.atBefore = db.place(row);
            }
            rows.before = row;
        }
    } else {
        rows.db = &db;
        rows.now = db.rowId(c);
        rows.before = db.rowId(c - 1);
        rows.atNow = db.place(rows.now);
        rows.atBefore = db.place(rows.before);
    }
    rows.clock = c;
    return rows;
}

inline const GenerationRows& rowsNow(const StateDB& db) {
    const GenerationRows& rows = coalescentState.rows;
    return rows.clock == currentGeneration && rows.db == &db ? rows : refreshRows(db);
}

// Size of a segment at the clock, and in the generation before it.
inline int sizeNow(const StatesOfCell& cell) {
    return rowsNow(*cell.db).atNow[cell.offset];
}
inline int sizeBefore(const StatesOfCell& cell) {
    return rowsNow(*cell.db).atBefore[cell.offset];
}

// The deme's cursor, aimed at `block` when it is not already.
[[gnu::noinline]] void aim(TDeme& deme, const PackedBlock& block) {
    TDeme::Cursor& cursor = deme.cursor;
    cursor.block = &block;
    cursor.words = block.wordData();
    const std::size_t offset = deme.cellStates->offset;
    cursor.size = block.view(offset);
    const auto neighbours = static_cast<std::size_t>(deme.segment->nbNeighbour);
    const bool kept = neighbours <= cursor.immigrants.size();
    cursor.immigrantColumns = kept ? static_cast<int32_t>(neighbours) : -1;
    cursor.leastImmigrants = 0;
    cursor.mostImmigrants = kept ? 0 : INT32_MAX;
    for (std::size_t k = 0; kept && k < neighbours; ++k) {
        const PackedBlock::ColumnView view = block.view(offset + 1 + k);
        cursor.immigrants[k] = view;
        cursor.leastImmigrants += view.base;
        cursor.mostImmigrants += view.base + static_cast<int32_t>(view.mask);
    }
}

inline const TDeme::Cursor& cursorIn(TDeme& deme, const StateDB::RowPlace& place) {
    const TDeme::Cursor& cursor = deme.cursor;
    if (cursor.block != place.block || cursor.words != place.block->wordData()) [[unlikely]]
        aim(deme, *place.block);
    return cursor;
}

// The deme's size, and the immigrants it received from all its neighbours, in a stored row.
inline int sizeAt(TDeme& deme, const StateDB::RowPlace& place) {
    if (place.open) return place.open[deme.cellStates->offset];
    return cursorIn(deme, place).size[place.index];
}
inline int immigrantsAt(TDeme& deme, const StateDB::RowPlace& place) {
    const auto sumInPlace = [&] {
        return place.sum(deme.cellStates->offset + 1, static_cast<std::size_t>(deme.segment->nbNeighbour));
    };
    if (place.open) return sumInPlace();
    const TDeme::Cursor& cursor = cursorIn(deme, place);
    if (cursor.immigrantColumns < 0) return sumInPlace();
    int total = 0;
    for (int32_t k = 0; k < cursor.immigrantColumns; ++k)
        total += cursor.immigrants[std::size_t(k)][place.index];
    return total;
}

// A deme's size at the clock: most often read already, as its size before the last step.
inline int sizeIn(TDeme& deme, const GenerationRows& rows) {
    return deme.knownRow == rows.now ? deme.knownSize : sizeAt(deme, rows.atNow);
}

inline int* scratch(int32_t entries) {
    auto& buffer = coalescentState.neighbourScratch;
    if (static_cast<int32_t>(buffer.size()) < entries) buffer.resize(static_cast<std::size_t>(entries));
    return buffer.data();
}

inline TDemeCollection& currentCollection() {
    return *coalescentState.collection;
}

// After a replicate every node's record holds one place and time. Emptying a record reallocates
// it, so a record of exactly one entry in its first storage is overwritten in place instead: the
// record that results is the same.
bool holdsOneEntry(const TNode& node) {
    return node.locations && node.times && node.locations->count() == 1 && node.times->count() == 1 &&
           node.locations->capacity() == node.locations->initialCapacity() &&
           node.times->capacity() == node.times->initialCapacity();
}

void recordOnly(TNode& node, int cellIndex, int32_t generation) {
    if (holdsOneEntry(node)) {
        (*node.locations)[0] = cellIndex;
        (*node.times)[0] = generation;
        return;
    }
    node.clear_LocationVector();
    node.Store_Node_Migration(cellIndex, generation);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One deme in one generation.

namespace {

[[gnu::noinline, gnu::cold]] void logEmptyDeme(const TDeme& deme) {
    const TSegment& segment = *deme.segment;
    logStream() << "\n\tTDeme::coalesce_lineages() : deme size of population " << segment.id << " ("
                << segment.lon << "E, " << segment.lat << "N) is zero at time " << currentGeneration
                << std::endl;
}

// The pair that merges, and the new node in the genealogy: the rare part of a generation.
template <class Draws>
[[gnu::noinline]] int joinPair(TDeme& deme, int K, TTree& tree, int nextNode, Draws& draws) {
    int n = deme.lineageCount;
    const int i = static_cast<int>(draws.uniform() * n);
    int j = static_cast<int>(draws.uniform() * n);
    int redraws = 0;
    while (j == i) {
        j = static_cast<int>(draws.uniform() * n);
        if (++redraws == maxPairRedraws) return 0;
    }

    TNode& parent = tree.node(nextNode);
    TNode* left = deme.lineages[i];
    TNode* right = deme.lineages[j];
    parent.left = left;
    parent.right = right;
    parent.ancestor = nullptr;
    parent.time = K;
    left->ancestor = &parent;
    right->ancestor = &parent;
    const int32_t clock = currentGeneration;
    recordOnly(parent, deme.segment->cellIndex, clock < 0 ? 0 : clock);

    deme.lineages[i] = &parent;
    --n;
    deme.lineages[j] = deme.lineages[n];
    deme.lineages[n] = nullptr;
    deme.lineageCount = n;
    return 1;
}

// Most generations end here, after one draw: inlined into the generation loop.
template <class Draws>
inline int coalesceIn(TDeme& deme, int K, TTree& tree, int nextNode, Draws& draws) {
    const int n = deme.lineageCount;
    if (n <= 1) return 0;
    if (deme.size == 0) {
        logEmptyDeme(deme);
        return 0;
    }
    // Below the limit every factor and partial product is exact in a double, so one multiply by
    // the number of pairs gives the same bits as the extended-precision product.
    const double P = n < exactProductLimit
                         ? static_cast<double>(deme.inverse()) * static_cast<double>(n * (n - 1) / 2)
                         : static_cast<double>(static_cast<long double>(deme.inverse()) * 0.5L * n * (n - 1));
    if (P == 0) return 0;
    if (draws.uniform() > P) return 0;
    return joinPair(deme, K, tree, nextNode, draws);
}

}  // namespace

int TDeme::coalesce_lineages(int K, TTree& tree, int nextNode) {
    ExactDraws draws;
    return coalesceIn(*this, K, tree, nextNode, draws);
}

namespace {

[[gnu::noinline, gnu::cold]] void logMigrationFromEmptyDeme(const TDeme& deme) {
    const TSegment& segment = *deme.segment;
    logStream() << "\n\t\tWARNING in implementMigration: "
                << "migration from empty deme (seg: " << segment.id << " ("
                << my_string::fromFloat(segment.lon) << "E, " << my_string::fromFloat(segment.lat)
                << "N)) at generation " << currentGeneration << std::endl;
}

// The rest of a deme's migration once a draw r of slot j has fallen among the immigrants: parents
// are now used up, so counts are kept per neighbour.
template <class Draws>
void redistribute(TDeme& deme, Draws& draws);

template <class Draws>
[[gnu::noinline]] void migrateFrom(TDeme& deme, int j, int r, int total, int next, const GenerationRows& rows,
                                   Draws& draws) {
    const TSegment& segment = *deme.segment;
    const int32_t neighbourCount = segment.nbNeighbour;
    const std::size_t immigrants = deme.cellStates->offset + 1;
    int* counts = scratch(neighbourCount);
    for (int32_t k = 0; k < neighbourCount; ++k) counts[k] = rows.atNow[immigrants + std::size_t(k)];
    int left = deme.size;
    int32_t& migrationEvents = coalescentState.migrationEvents;
    bool warned = false;
    int failedDraws = 0;
    bool drawn = true;
    while (j < deme.lineageCount) {
        if (!drawn) {
            // While there are at least as many parents as lineages, parents are sampled without
            // replacement; otherwise every lineage must come from outside.
            const int bound = (next != 0 && deme.lineageCount <= next) ? left : total;
            r = drawIndex(draws.uniform(), bound);
        }
        drawn = false;
        if (r >= total) {
            ++j;
            failedDraws = 0;
            continue;
        }
        int32_t k = 0;
        int cumulative = 0;
        for (; k < neighbourCount; ++k) {
            cumulative += counts[k];
            if (cumulative > r && rows.atBefore[segment.neighbours[k]->cellStates->offset] != 0) break;
        }
        if (k < neighbourCount) {
            deme.moveLineage(j, segment.neighbours[k]);
            --counts[k];
            --left;
            --total;
            ++migrationEvents;
            failedDraws = 0;
        } else if (++failedDraws > maxMigrationRedraws) {
            // The database has immigrants only from neighbours that were empty: nowhere to go.
            if (!warned) {
                logStream() << "\n\tWARNING: Segment " << segment.id << " Gen " << currentGeneration
                            << " -> no populated neighbour found for an immigrant lineage; it stays!"
                            << std::endl;
                warned = true;
            }
            ++j;
            failedDraws = 0;
        }
    }
    if (next == 0 && deme.lineageCount > 0) redistribute(deme, draws);
}

// The deme's immigrants at the clock, kept for the generations that share the row.
[[gnu::noinline]] int readImmigrants(TDeme& deme, const GenerationRows& rows) {
    deme.migrantRow = rows.now;
    deme.migrantTotal = immigrantsAt(deme, rows.atNow);
    return deme.migrantTotal;
}

// Until a lineage turns out to be an immigrant nothing changes but the stream, so the common
// generation is one draw per lineage and a compare, inlined into the generation loop. The
// immigrants are read only when the draws need them: a packed block bounds every deme's total
// (the sum of its columns' least and greatest values), and a draw beyond the greatest, as most
// are, is no immigrant whatever the total.
template <class Draws>
[[gnu::always_inline]] inline void migrate(TDeme& deme, const GenerationRows& rows, int32_t clock,
                                           Draws& draws) {
    const int N = deme.size;
    if (N == 0) logMigrationFromEmptyDeme(deme);
    // The row of the clock holds generation 0 for any clock up to 0, as immigrants(max(c, 0)) wants.
    // The total stays unread (-1) only while the block bounds it above 0: `most` is its greatest.
    int total = -1;
    int most = INT_MAX;
    if (deme.migrantRow == rows.now) {
        total = deme.migrantTotal;
    } else if (rows.atNow.open || cursorIn(deme, rows.atNow).leastImmigrants <= 0) {
        total = readImmigrants(deme, rows);
    } else {
        most = deme.cursor.mostImmigrants;
    }
    if (total == 0 && N != 0) return;

    int next = 0;
    if (clock > 0) {
        next = sizeAt(deme, rows.atBefore);
        // The size at the next step of the clock, should the deme still be active then.
        deme.knownRow = rows.before;
        deme.knownSize = next;
    }
    const int n = deme.lineageCount;
    const bool bySize = next != 0 && n <= next;
    if (!bySize && total < 0) total = readImmigrants(deme, rows);
    if (total >= 0) most = total;
    const int bound = bySize ? N : total;
    for (int j = 0; j < n; ++j) {
        const int r = drawIndex(draws.uniform(), bound);
        if (r < most) {
            if (total < 0) total = readImmigrants(deme, rows);
            if (r < total) {
                migrateFrom(deme, j, r, total, next, rows, draws);
                return;
            }
        }
    }
    if (next == 0 && n > 0) redistribute(deme, draws);
}

}  // namespace

void TDeme::implementMigration() {
    // Called on its own: the database may have changed since the last call.
    migrantRow = knownRow = -1;
    cursor = {};
    coalescentState.rows = {};
    ExactDraws draws;
    migrate(*this, rowsNow(*cellStates->db), currentGeneration, draws);
}

namespace {

template <class Draws>
void redistribute(TDeme& deme, Draws& draws) {
    const int32_t c = currentGeneration;
    const TSegment& segment = *deme.segment;
    logStream() << "\n\tWARNING: Segment " << segment.id << " Gen " << c << " -> Redistribution of "
                << deme.lineageCount << " lineages in neighbouring cells!" << std::endl;
    const int32_t neighbourCount = segment.nbNeighbour;
    int* cumulative = scratch(neighbourCount);
    int populated = 0;
    for (int32_t k = 0; k < neighbourCount; ++k) {
        if (sizeBefore(*segment.neighbours[k]->cellStates) > 0) ++populated;
        cumulative[k] = populated;
    }
    if (populated == 0) {
        // Nowhere to go: the lineages stay where they are.
        logStream() << "\n\tERROR[TDeme::implementMigration]: Lineages are prisonner in Segment "
                    << segment.id << " (" << 0 << "), at generation " << c << std::endl;
        return;
    }
    while (deme.lineageCount > 0) {
        const int r = drawIndex(draws.uniform(), populated);
        int32_t k = 0;
        while (cumulative[k] <= r) ++k;
        deme.moveLineage(0, segment.neighbours[k]);
        ++coalescentState.migrationEvents;
    }
}

template <class Draws>
void multiOriginMigration(TDeme& deme, float m, int ownIndex, Draws& draws) {
    TDemeCollection& collection = currentCollection();
    int i = 0;
    while (i < deme.lineageCount) {
        if (static_cast<float>(draws.uniform()) >= m) {
            ++i;
            continue;
        }
        int j = drawIndex(draws.uniform(), collection.activeCount);
        int redraws = 0;
        while (j == ownIndex) {
            if (redraws == maxMultiOriginRedraws) {
                logStream()
                    << "WARNING:{TDeme::implementMultiOriginMigration}:[Impossible to find 2 different "
                       "demes!, security number reached]"
                    << std::endl;
                return;
            }
            j = drawIndex(draws.uniform(), collection.activeCount);
            ++redraws;
        }
        deme.moveLineage(i, collection.activeDemes[static_cast<std::size_t>(j)]->segment);
        ++coalescentState.migrationEvents;
        ++i;
    }
}

}  // namespace

void TDeme::redistributeLineages() {
    ExactDraws draws;
    redistribute(*this, draws);
}

void TDeme::implementMultiOriginMigration(float m, int ownIndex) {
    ExactDraws draws;
    multiOriginMigration(*this, m, ownIndex, draws);
}

void TDeme::moveLineage(int slot, TSegment* target) {
    TNode* node = lineages[slot];
    --lineageCount;
    lineages[slot] = lineages[lineageCount];
    lineages[lineageCount] = nullptr;
    TDeme* deme = target->deme;
    if (deme == nullptr) {
        TDemeCollection& collection = currentCollection();
        auto& cell = collection.demeTable[static_cast<std::size_t>(target->cellIndex)];
        cell = std::make_unique<TDeme>(target, collection);
        deme = cell.get();
    }
    deme->receiveLineage(node);
}

void TDeme::receiveLineage(TNode* node) {
    if (lineageCount == 0 && incomingCount == 0) {
        TDemeCollection& collection = currentCollection();
        collection.pendingDemes[static_cast<std::size_t>(collection.pendingCount++)] = this;
    }
    incomingLineages[incomingCount++] = node;
    // Read through the deme's cursor, which the deme's next generation reads from again.
    if (size == 0 || sizeAt(*this, rowsNow(*cellStates->db).atBefore) == 0) {
        logStream() << "\n\tWARNING: deme size is zero!" << std::endl;
    }
}

// ---------------------------------------------------------------------------------------------
// The whole genealogy.

namespace {

template <class Draws>
struct Run {
    TDemeCollection& collection;
    const CoalescentInputs& inputs;
    TTree& tree;
    Draws& draws;
    int remaining = 0;
    int nextNode = 0;
    int coalescenceEvents = 0;
    int32_t K = 0;
    bool multiOrigin = false;
    bool gathered = false;
    bool resizeApplied = false;
    // Fast mode: the generations sameLow ... sameHigh read one row (skipIdle); the chances of the
    // demes and their bounds.
    int32_t sameLow = 0, sameHigh = -1;
    // ... and the generations blockLow ... blockHigh read rows of one packed block.
    int32_t blockLow = 0, blockHigh = -1;
    // Thinning is tried again from this coalescent time on; it is not tried while the bounds give
    // nothing a chance below exp(kBusyGeneration) = 0.9 (a candidate every ten generations or more
    // often, where reading the chances of each costs about what the steps it spares cost).
    int32_t thinAgainAt = 0;
    static constexpr double kBusyGeneration = -0.7;
    static constexpr int32_t kStepsWhenBusy = 64;
    std::vector<DemeChances> chances = {}, bounds = {};

    CoalescentCounters counters() const {
        return {K,
                currentGeneration,
                remaining,
                collection.activeCount,
                coalescenceEvents,
                coalescentState.migrationEvents};
    }

    TDeme& active(int index) const { return *collection.activeDemes[static_cast<std::size_t>(index)]; }

    void coalesce(TDeme& deme) {
        if (!coalesceIn(deme, K, tree, nextNode, draws)) return;
        joined(deme);
    }

    void joined(TDeme& deme) {
        --remaining;
        ++nextNode;
        ++coalescenceEvents;
        const auto cell = static_cast<std::size_t>(deme.segment->cellIndex);
        ++collection.coalescencesPerSegment[cell];
        ++collection.totalCoalescencesPerSegment[cell];
    }

    void normalStep() {
        const int32_t clock = currentGeneration;
        // Lineages moved in this pass wait in their new deme's incoming list or in the pending
        // list, so the active list stays as it is until the pass is over.
        const int count = collection.activeCount;
        const int32_t movesBefore = coalescentState.migrationEvents;
        // Every record lives in the one database of the demography.
        const GenerationRows& rows = rowsNow(*inputs.stateDB);
        if (clock > 0) {
            // Nearly every generation: a loop of its own, where the compiler knows the clock's sign.
            for (int d = 0; d < count; ++d) {
                TDeme& deme = active(d);
                deme.setSize(sizeIn(deme, rows));
                coalesce(deme);
                migrate(deme, rows, clock, draws);
            }
        } else {
            for (int d = 0; d < count; ++d) {
                TDeme& deme = active(d);
                sizeAtOrBelowZero(deme, rows);
                coalesce(deme);
                migrate(deme, rows, clock, draws);
            }
        }
        // Only a move empties a deme or fills one; a sample of no gene is dropped at the first step.
        if (coalescentState.migrationEvents != movesBefore || K == 0) {
            collection.compactActiveDemes();
            collection.activatePendingDemes();
        }
    }

    // Fast mode: the generations from the clock down in which every chance stays what it is now,
    // passed at once (IdleGenerations.h). Returns Idle when they all passed without an event,
    // Stepped when the clock stands at the first eventful one and that generation is done.
    enum class Skip { None, Idle, Stepped };
    Skip skipIdle(int32_t maxGenerations) {
        const int32_t clock = currentGeneration;
        if (K == 0 || collection.pendingCount != 0) return Skip::None;
        const StateDB& db = *inputs.stateDB;
        const int32_t most = maxGenerations - K;
        if (clock <= 0) {
            if (multiOrigin || !chancesNow(clock, rowsNow(db), chances)) return Skip::None;
            return passStretch(most);
        }
        if (clock <= 1) return Skip::None;
        // Generation g reads its own row and the one of g - 1: the same row, from g = 2 on.
        if (!(clock <= sameHigh && clock >= sameLow)) {
            sameHigh = clock;
            sameLow = clock + 1;
            while (sameLow - 1 >= 2 && db.sameAsPrevious(sameLow - 1)) --sameLow;
        }
        if (clock >= sameLow) {
            if (!chancesNow(clock, rowsNow(db), chances)) return Skip::None;
            return passStretch(std::min(clock - sameLow + 1, most));
        }
        // Rows of one packed block: thinning against the block's bounds.
        const GenerationRows& rows = rowsNow(db);
        if (rows.atNow.open || rows.atBefore.open || rows.atNow.block != rows.atBefore.block)
            return Skip::None;
        const int32_t block = rows.now / PackedBlock::kRows;
        if (!(clock <= blockHigh && clock >= blockLow)) {
            blockHigh = clock;
            blockLow = clock;
            while (blockLow - 1 >= 2 && db.rowId(blockLow - 2) / PackedBlock::kRows == block) --blockLow;
        }
        const int32_t stretch = std::min(clock - blockLow + 1, most);
        // Where most generations hold an event, thinning costs more than the steps it spares:
        // after such a finding the next generations run as usual (a choice made from the past
        // alone, so the process stays the same).
        if (K < thinAgainAt) return Skip::None;
        if (!boundsInBlock(rows)) return Skip::None;
        const double logBound = logChanceOfNothing(bounds);
        if (logBound < kBusyGeneration) {
            thinAgainAt = K + kStepsWhenBusy;
            return Skip::None;
        }
        const int32_t idle = idleGenerations(logBound, stretch, draws.stream);
        currentGeneration -= idle;
        K += idle;
        if (idle == stretch) return Skip::Idle;
        // A candidate: an eventful generation with the chance of its own chances to the bounds'.
        const int32_t candidate = currentGeneration;
        const GenerationRows& candidateRows = rowsNow(db);
        // The bounds hold every condition of the chances; should they not, the generation runs as usual.
        if (!chancesNow(candidate, candidateRows, chances)) return Skip::None;
        const double logNothing = logChanceOfNothing(chances);
        if (!(draws.uniform() * -std::expm1(logBound) < -std::expm1(logNothing))) {
            --currentGeneration;
            ++K;
            return Skip::Idle;
        }
        NextEvent next;
        firstEvent(chances, logNothing, draws.stream, next);
        eventfulStep(next);
        return Skip::Stepped;
    }

    // The chances of every generation of a stretch in which they stay those of the clock's.
    Skip passStretch(int32_t stretch) {
        if (stretch <= 0) return Skip::None;
        const NextEvent next = nextEvent(chances, stretch, draws.stream);
        currentGeneration -= next.idle;
        K += next.idle;
        if (next.deme < 0) return Skip::Idle;
        eventfulStep(next);
        return Skip::Stepped;
    }

    // The chances of the active demes at the clock (their sizes set as a step sets them); false
    // where a step must run as usual: an empty deme (logged every generation), below 0 a deme
    // with immigrants (all its lineages leave), above it more lineages than parents.
    bool chancesNow(int32_t clock, const GenerationRows& rows, std::vector<DemeChances>& out) {
        out.clear();
        for (int d = 0; d < collection.activeCount; ++d) {
            TDeme& deme = active(d);
            setSizeAt(deme, rows, clock);
            const int N = deme.size;
            const int n = deme.lineageCount;
            if (N <= 0 || n <= 0) return false;
            DemeChances c;
            c.lineages = n;
            if (n >= 2) c.coalescence = std::min(1.0, coalescenceChance(deme, n));
            const int total = deme.migrantRow == rows.now ? deme.migrantTotal : readImmigrants(deme, rows);
            if (total != 0) {
                if (clock <= 0) return false;
                const int next = sizeAt(deme, rows.atBefore);
                if (next == 0 || n > next) return false;
                c.migration = std::min(1.0, double(total) / double(N));
            }
            out.push_back(c);
        }
        return true;
    }

    // The same chances as coalesceIn tests.
    static double coalescenceChance(TDeme& deme, int n) {
        return n < exactProductLimit
                   ? static_cast<double>(deme.inverse()) * static_cast<double>(n * (n - 1) / 2)
                   : static_cast<double>(static_cast<long double>(deme.inverse()) * 0.5L * n * (n - 1));
    }

    // Bounds of the chances over every row of the clock's packed block, from its columns' least
    // sizes and greatest immigrant totals; false where they do not bound a step (a deme with more
    // than four neighbours, an empty deme, more lineages than the least size).
    bool boundsInBlock(const GenerationRows& rows) {
        bounds.clear();
        for (int d = 0; d < collection.activeCount; ++d) {
            TDeme& deme = active(d);
            const TDeme::Cursor& cursor = cursorIn(deme, rows.atNow);
            const int least = cursor.size.base;
            const int n = deme.lineageCount;
            if (cursor.immigrantColumns < 0 || least <= 0 || n <= 0 || n > least) return false;
            DemeChances c;
            c.lineages = n;
            // The float inverse of a size rounds within 2^-24 of it.
            if (n >= 2) c.coalescence = std::min(1.0, double(n) * (n - 1) / 2 / least * (1 + 0x1.0p-20));
            c.migration = std::min(1.0, double(cursor.mostImmigrants) / least);
            bounds.push_back(c);
        }
        return true;
    }

    void setSizeAt(TDeme& deme, const GenerationRows& rows, int32_t clock) {
        if (clock > 0) {
            deme.setSize(sizeIn(deme, rows));
        } else {
            sizeAtOrBelowZero(deme, rows);
        }
    }

    // The generation of the event `next`: the demes before its deme and the trials before it in
    // its deme failed, it succeeds, and the rest of the generation runs as any other.
    void eventfulStep(const NextEvent& next) {
        const int32_t clock = currentGeneration;
        const int count = collection.activeCount;
        const GenerationRows& rows = rowsNow(*inputs.stateDB);
        for (int d = 0; d < count; ++d) {
            TDeme& deme = active(d);
            setSizeAt(deme, rows, clock);
            if (d < next.deme) continue;
            if (d > next.deme) {
                coalesce(deme);
                migrate(deme, rows, clock, draws);
            } else if (next.lineage < 0) {
                if (joinPair(deme, K, tree, nextNode, draws)) joined(deme);
                migrate(deme, rows, clock, draws);
            } else {
                const int total = readImmigrants(deme, rows);
                const int nextSize = sizeAt(deme, rows.atBefore);
                deme.knownRow = rows.before;
                deme.knownSize = nextSize;
                migrateFrom(deme, next.lineage, drawIndex(draws.uniform(), total), total, nextSize, rows,
                            draws);
            }
        }
        collection.compactActiveDemes();
        collection.activatePendingDemes();
    }

    // A deme off every source is no part of a gathered population: it keeps reading the database.
    void sizeAtOrBelowZero(TDeme& deme, const GenerationRows& rows) {
        const PopulationSource* source = deme.segment->sourcePop;
        const int32_t resize = source != nullptr ? source->resize : 0;
        if (resize != 0) {
            if (!resizeApplied) {
                deme.setSize(resize);
                resizeApplied = true;
            }
        } else if (!gathered || source == nullptr) {
            deme.setSize(sizeIn(deme, rows));
        }
    }

    void multiOriginStep() {
        const int32_t clock = currentGeneration;
        const int32_t divergence = inputs.divergenceTime;
        for (int l = 0; l < collection.activeCount; ++l) {
            TDeme& deme = active(l);
            // A deme off every source keeps its lineages and its stored size.
            const PopulationSource* source = deme.segment->sourcePop;
            if (clock == 0) {
                const int32_t resize = source != nullptr ? source->resize : 0;
                deme.setSize(resize != 0 ? resize : sizeNow(*deme.cellStates));
            }
            coalesce(deme);
            if (clock > -divergence) {
                const float m = source != nullptr ? source->migration : 0.0f;
                if (m != 0) multiOriginMigration(deme, m, l, draws);
                deme.mergeIncoming();
            } else if (clock == -divergence) {
                mergeSources();
            }
        }
    }

    // All lineages meet in the first active deme, taken to have 100 individuals.
    void mergeSources() {
        TDeme& first = active(0);
        for (int other = 1; other < collection.activeCount; ++other) {
            TDeme& deme = active(other);
            while (deme.lineageCount > 0) deme.moveLineage(0, first.segment);
        }
        first.setSize(100);
        collection.compactActiveDemes();
    }

    bool isActive(const TDeme* deme) const {
        const auto begin = collection.activeDemes.begin();
        return std::find(begin, begin + collection.activeCount, deme) != begin + collection.activeCount;
    }

    static bool isSourceHome(const TDeme& deme) {
        const PopulationSource* source = deme.segment->sourcePop;
        return source != nullptr && source->segment == deme.segment;
    }

    // The initial populations were spread over neighbours of their sources: lineages there go back
    // to the source segment, whose deme stands for the whole initial population from now on.
    void gather() {
        for (int d = 0; d < collection.activeCount; ++d) {
            TDeme& deme = active(d);
            const PopulationSource* source = deme.segment->sourcePop;
            if (source == nullptr || source->segment == nullptr || source->segment == deme.segment) continue;
            while (deme.lineageCount > 0) deme.moveLineage(0, source->segment);
        }
        for (const auto& [id, segment] : inputs.drainage->segments) {
            const PopulationSource* source = segment->sourcePop;
            if (source == nullptr || source->segment == nullptr || source->segment == segment.get()) continue;
            if (TDeme* home = source->segment->deme)
                home->setSize(sizeAt(*source->segment, 0) + sizeAt(*segment, 0));
        }
        for (const auto& source : inputs.sources->pops) {
            if (source->segment == nullptr) continue;
            TDeme* home = source->segment->deme;
            if (home != nullptr && home->lineageCount + home->incomingCount > 0 && !isActive(home)) {
                collection.activeDemes[static_cast<std::size_t>(collection.activeCount++)] = home;
            }
        }
        int d = 0;
        while (d < collection.activeCount) {
            TDeme& deme = active(d);
            deme.mergeIncoming();
            if (deme.lineageCount == 0 && !isSourceHome(deme)) {
                --collection.activeCount;
                collection.activeDemes[static_cast<std::size_t>(d)] =
                    collection.activeDemes[static_cast<std::size_t>(collection.activeCount)];
                collection.activeDemes[static_cast<std::size_t>(collection.activeCount)] = nullptr;
            } else {
                ++d;
            }
        }
        clearPending();
        gathered = true;
    }

    void clearPending() {
        for (int p = 0; p < collection.pendingCount; ++p)
            collection.pendingDemes[static_cast<std::size_t>(p)] = nullptr;
        collection.pendingCount = 0;
    }
};

// Every node starts the replicate unlinked; leaves record where and when they were sampled.
// Internal nodes are given their record when they are created (see recordOnly); the records of
// nodes a failed replicate did not reach are emptied then.
void prepareTree(TTree& tree, int32_t clock) {
    const int n = tree.leafCount;
    for (int k = 0; k < tree.nodeCount(); ++k) {
        TNode& node = tree.node(k);
        node.ancestor = nullptr;
        if (k < n) {
            recordOnly(node, node.segmentIndex, clock);
        } else {
            node.left = node.right = nullptr;
            node.time = 0;
        }
    }
}

void emptyUnreachedRecords(TTree& tree, int firstUnreached) {
    for (int k = firstUnreached; k < tree.nodeCount(); ++k) tree.node(k).clear_LocationVector();
}

}  // namespace

namespace {

// The generations of one genealogy, from the last stored one back until one lineage is left.
template <class Draws>
void trace(TDemeCollection& collection, const CoalescentInputs& inputs, CoalescentMonitor* monitor,
           int remaining, Draws& draws) {
    Run<Draws> run{collection, inputs, collection.tree, draws};
    run.remaining = remaining;
    run.nextNode = 2 * collection.totalSampleSize - remaining;
    run.multiOrigin = inputs.sources->nbPops() > 1;
    const int32_t maxGenerations = inputs.maxCoalGenerations;
    const bool gatherAtOne = inputs.densityOverflow;

    try {
        while (run.K < maxGenerations && run.remaining > 1) {
            if (monitor && monitor->due(run.K)) monitor->progress(run.K, run.counters());
            progressTick();  // between generations, where the demes are whole
            const int32_t clock = currentGeneration;
            if constexpr (Draws::kind == Generator::Fast) {
                const auto skipped = run.skipIdle(maxGenerations);
                if (skipped == Run<Draws>::Skip::Idle) continue;
                if (skipped == Run<Draws>::Skip::Stepped) {
                    run.clearPending();
                    --currentGeneration;
                    ++run.K;
                    continue;
                }
            }
            if (clock > 0 || !run.multiOrigin) {
                run.normalStep();
            } else {
                run.multiOriginStep();
            }
            run.clearPending();
            if (clock == 1 && gatherAtOne) run.gather();
            --currentGeneration;
            ++run.K;
        }

        --run.K;
        collection.compactActiveDemes();
        collection.activatePendingDemes();
        if (monitor) monitor->finished(run.counters());
        if (run.remaining > 1) {
            throw TException("buildTree():Coalescence process did not converge (still " +
                             std::to_string(run.remaining) + " lineages remaining!)");
        }
    } catch (...) {
        emptyUnreachedRecords(collection.tree, run.nextNode);
        throw;
    }
    if (monitor) monitor->completed();
    currentGeneration = inputs.nbGenerations;
}

}  // namespace

void buildTree(TDemeCollection& collection, const CoalescentInputs& inputs, CoalescentMonitor* monitor) {
    int remaining = 0;
    for (int d = 0; d < collection.activeCount; ++d) {
        remaining += collection.activeDemes[static_cast<std::size_t>(d)]->lineageCount;
    }
    if (remaining == 0) throw TException("buildTree():Not enough lineages to perform coalescence!");

    const int32_t nbGenerations = inputs.nbGenerations;
    currentGeneration = nbGenerations;
    coalescentState.collection = &collection;
    coalescentState.migrationEvents = 0;
    // The database may change between runs: no memo of its rows outlives one.
    coalescentState.rows = {};
    struct ForgetRows {
        ~ForgetRows() { coalescentState.rows = {}; }
    } forgetRows;
    for (const auto& deme : collection.demeTable) {
        if (deme) {
            deme->migrantRow = deme->knownRow = -1;
            deme->cursor = {};
        }
    }
    prepareTree(collection.tree, currentGeneration);

    withDraws(inputs.generator, [&](auto& draws) { trace(collection, inputs, monitor, remaining, draws); });
}

}  // namespace vandrel
