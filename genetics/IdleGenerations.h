// Generations in which every chance stays the same (a stretch of one stored row, or the constant
// past below generation 0) need not be visited one by one in fast mode: the number of them in
// which nothing happens is geometric, and the first eventful one starts with a known first event.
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

// Exact in distribution: the idle generations by inversion of the geometric distribution of
// chance Q (nothing happens in a generation), the first event by its probability given that
// something happens.
NextEvent nextEvent(const std::vector<DemeChances>& demes, int32_t stretch, Xoshiro256pp& stream);

}  // namespace vandrel
