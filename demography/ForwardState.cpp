/*
 * Copies the database's cell graph and the segments' changing state into parallel vectors sharing
 * one cell index, and writes part of that state back. build must come first, since it sizes the
 * arrays that load, loadKeep and store index without checks. N, the balance and the growth
 * remainder travel both ways, while K and keep only flow in.
 */
#include "demography/ForwardState.h"

#include <limits>
#include <stdexcept>

#include "demography/StateDB.h"
#include "network/Drainage.h"

namespace vandrel {

namespace {

uint8_t kindIndex(int32_t kind) {
    // The range is tested before narrowing, which would turn 257 into 1.
    return kind >= FF && kind <= TT ? static_cast<uint8_t>(kind) : 0;
}

// The segments lie scattered on the heap; asking early for the ones a few steps ahead lets their
// misses overlap instead of coming one after the other.
constexpr std::size_t kAhead = 16;

void prefetchState(const std::vector<TSegment*>& segments, std::size_t i, int forWriting) {
    // Written as a sum because size() - kAhead would wrap for fewer than 16 segments.
    if (i + kAhead < segments.size()) {
        const State* ahead = &segments[i + kAhead]->state;
        // The builtin needs its read/write argument as a compile-time constant, hence two calls.
        if (forWriting) {
            __builtin_prefetch(ahead, 1);
        } else {
            __builtin_prefetch(ahead, 0);
        }
    }
}

// Row slots in 32 bits: half the memory the generation walks through.
uint32_t slotOf(std::size_t slot) {
    if (slot > std::numeric_limits<uint32_t>::max())
        throw std::length_error("a database row beyond 2^32 values");
    return static_cast<uint32_t>(slot);
}

}  // namespace

void ForwardState::build(const StateDB& db) {
    const std::size_t n = db.segments.size();
    id.assign(n, 0);
    sizeSlot.assign(n, 0);
    firstNeighbour.assign(n + 1, 0);
    neighbourCell.clear();
    neighbourKind.clear();
    outgoingSlot.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const TSegment& s = *db.segments[i];
        // neighbourCell stores cellIndex values as array positions, so each must equal the
        // segment's place in the list.
        if (s.cellIndex != static_cast<int32_t>(i)) throw std::logic_error("cell indices out of order");
        id[i] = s.id;
        sizeSlot[i] = slotOf(s.cellStates->offset);
        for (std::size_t j = 0; j < static_cast<std::size_t>(s.nbNeighbour); ++j) {
            const int32_t cell = s.neighbours[j]->cellIndex;
            if (cell < 0 || static_cast<std::size_t>(cell) >= n)
                throw std::logic_error("a neighbour without a cell");
            neighbourCell.push_back(static_cast<uint32_t>(cell));
            neighbourKind.push_back(kindIndex(s.neighbourKind[j]));
            outgoingSlot.push_back(slotOf(s.cellStates->outgoing[j]));
        }
        // Running totals: cells with 2, 0 and 3 neighbours give 0, 2, 2, 5, so an empty cell gets
        // an empty range.
        firstNeighbour[i + 1] = static_cast<uint32_t>(neighbourCell.size());
    }
    // The states stay zero until load copies them in.
    N.assign(n, 0);
    K.assign(n, 0);
    balance.assign(n, 0);
    growthRest.assign(n, 0);
    keep.assign(n, 0);
    db_ = &db;
    builtFrom_.assign(db.segments.begin(), db.segments.end());
    ++version_;
}

bool ForwardState::builtFor(const StateDB& db) const {
    if (db_ != &db || builtFrom_.size() != db.segments.size()) return false;
    // Compares pointers in order, so a replaced or reordered segment counts as a different build.
    for (std::size_t i = 0; i < builtFrom_.size(); ++i) {
        if (builtFrom_[i] != db.segments[i]) return false;
    }
    return true;
}

// Takes constant time by comparing only the database's address and cell count, unlike builtFor's
// walk.
bool ForwardState::madeFor(const StateDB& db) const {
    return db_ == &db && builtFrom_.size() == db.segments.size();
}

// Expects the segments in the order build saw, as position i is taken for cell i.
void ForwardState::load(const std::vector<TSegment*>& segments) {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        prefetchState(segments, i, 0);
        const TSegment& s = *segments[i];
        N[i] = s.state.N;
        K[i] = s.state.K;
        balance[i] = s.state.BilanMigr;
        growthRest[i] = s.state.growthRest;
        keep[i] = s.keep ? 1 : 0;
    }
    ++version_;
}

// Leaves N, balance and growthRest alone, so values not yet stored survive a change of marks.
void ForwardState::loadKeep(const std::vector<TSegment*>& segments) {
    for (std::size_t i = 0; i < segments.size(); ++i) keep[i] = segments[i]->keep ? 1 : 0;
    ++version_;
}

void ForwardState::store(const std::vector<TSegment*>& segments) const {
    for (std::size_t i = 0; i < segments.size(); ++i) {
        prefetchState(segments, i, 1);
        State& st = segments[i]->state;
        st.N = N[i];
        st.BilanMigr = balance[i];
        st.growthRest = growthRest[i];
    }
}

}  // namespace vandrel
