// Generations in which nothing happens need not be visited one by one in fast mode. Where every
// chance stays the same (a stretch of one stored row, or the constant past below generation 0)
// the number of them is geometric, and the first eventful one starts with a known first event;
// where the chances change under known bounds (a packed block of rows), the eventful generations
// are found by thinning: candidates at the bounds' chance, each kept with the ratio of its own
// chance to the bound.
#pragma once

#include <cstdint>
#include <vector>

#include "demography/FastRandom.h"

namespace vandrel {

// What may happen in one deme in one generation, while nothing has happened yet: its pair merges
// with chance `coalescence`, then each of its `lineages` leaves with chance `migration`.
struct DemeChances {
    double coalescence = 0;
    double migration = 0;
    int lineages = 0;
};

// The generations that pass before the first eventful one, at most `stretch`; when one comes
// within the stretch, its first event: in deme `deme` (index into the chances), the merge of a
// pair (lineage -1) or the departure of lineage `lineage`, every earlier one having failed.
struct NextEvent {
    int32_t idle = 0;
    int deme = -1;
    int lineage = -1;
};

// ln Q, Q the chance that nothing happens in a generation of these chances (0 when nothing can).
double logChanceOfNothing(const std::vector<DemeChances>& demes);

// The generations in which nothing happens before the first eventful one, by inversion of their
// geometric distribution; `stretch` when none comes within it.
int32_t idleGenerations(double logNothing, int32_t stretch, Xoshiro256pp& stream);

// The first event of a generation in which something happens (logNothing < 0), by its
// probability given that: trial k with chance p_k comes first with probability
// (the product of 1 - p_i over the earlier ones) p_k / (1 - Q). Sets deme and lineage.
void firstEvent(const std::vector<DemeChances>& demes, double logNothing, Xoshiro256pp& stream,
                NextEvent& next);

// Both, for chances that hold over the whole stretch. Exact in distribution.
NextEvent nextEvent(const std::vector<DemeChances>& demes, int32_t stretch, Xoshiro256pp& stream);

}  // namespace vandrel
