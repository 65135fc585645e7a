#include "demography/StartingConditions.h"

#include <ostream>
#include <stdexcept>
#include <unordered_set>

#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "util/Clock.h"
#include "util/Counts.h"
#include "util/Log.h"
#include "util/TException.h"

namespace vandrel {

void ChangeGlobalK(const std::vector<TSegment*>& segments, int16_t k) {
    for (TSegment* s : segments) s->state.K = k;
}

void SetInitialDensities(PopulationVector& sources, bool densityOverflow, float rate) {
    overflowFactor = (rate >= 0 && rate <= 1) ? rate : 1.0f;
    for (const auto& p : sources.pops) {
        if (!p->segment) continue;
        if (densityOverflow) {
            ArrangeInitialDensity(*p->segment, p->size, p.get());
        } else {
            p->segment->state.N = p->size;
            p->segment->sourcePop = p.get();
        }
    }
}

namespace {

// A segment that spills over, with the share each empty neighbour gets and the next one to look at.
struct Spill {
    TSegment* segment;
    int16_t share;
    int32_t next = 0;
};

// Places `count` on `s` and returns the share its empty neighbours get (0 when nothing spills).
int16_t placeOn(TSegment& s, int16_t count, PopulationSource* population) {
    s.sourcePop = population;
    // K and a share of at most 1 always make a count.
    const int32_t room = toCount(static_cast<float>(s.state.K) * overflowFactor, [] {
        throw std::logic_error("a spill-over room beyond the 16-bit counts");
    });
    if (room == 0) {
        logStream() << "\nWARNING: ArrangeInitialDensity(): The carring capacity of segment " << s.id
                    << " is zero!";
    }
    if (count <= room) {
        s.state.N = count;
        return 0;
    }
    int32_t empty = 0;
    for (const TSegment* t : s.neighbours) empty += t->state.N == 0 ? 1 : 0;
    if (empty == 0) {
        s.state.N = count;
        return 0;
    }
    const int32_t excess = count - room;
    const int32_t share = excess / empty;
    const int32_t rest = excess - share * empty;
    s.state.N = static_cast<int16_t>(room + rest);
    return static_cast<int16_t>(share);
}

}  // namespace

// Spreads depth-first in neighbour-table order, as a recursion would, but on an explicit stack so
// that long chains cannot overflow the call stack. A segment whose room is 0 keeps nothing and would
// otherwise be refilled by its own neighbours for ever, so each segment is entered once per placement;
// a share that finds no segment left to enter is not placed.
void ArrangeInitialDensity(TSegment& segment, int16_t count, PopulationSource* population) {
    std::unordered_set<const TSegment*> entered{&segment};
    std::vector<Spill> stack;
    if (const int16_t share = placeOn(segment, count, population)) stack.push_back({&segment, share});
    while (!stack.empty()) {
        Spill& top = stack.back();
        TSegment* next = nullptr;
        while (top.next < top.segment->nbNeighbour && !next) {
            TSegment* t = top.segment->neighbours[top.next++];
            if (t->state.N == 0 && !entered.count(t)) next = t;
        }
        if (!next) {
            stack.pop_back();
            continue;
        }
        const int16_t share = top.share;
        entered.insert(next);
        if (const int16_t spill = placeOn(*next, share, population)) stack.push_back({next, spill});
    }
}

void AddInitialDensitiesToDB(const std::vector<TSegment*>& segments) {
    guarded("AddInitialDensitiesToDB did not work!", [&] {
        std::vector<int16_t> zeros;
        for (TSegment* s : segments) {
            StateDB::recordSize(*s, 0);
            zeros.assign(std::size_t(s->nbNeighbour), 0);
            StateDB::recordEmigrants(*s, currentGeneration, zeros.data());
        }
    });
}

}  // namespace vandrel
