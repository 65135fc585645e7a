// The demographic state of one segment in the generation being computed.
#pragma once

#include <cstdint>

namespace vandrel {

struct State {
    int16_t N = 0;          // population size
    int16_t K = -1;         // carrying capacity; -1 = not set
    int16_t BilanMigr = 0;  // migrants received minus migrants sent in this generation
    float growthRest = 0;   // fractional part of the last growth step

    void reset() { *this = State{}; }
    void addToBilanMigr(int16_t value) { BilanMigr = static_cast<int16_t>(BilanMigr + value); }

    // N += BilanMigr. A negative result is logged for segment `segmentId` and becomes 0 (false);
    // a result beyond the 16-bit range throws TException naming the segment and the generation.
    bool add_BilanMigr_to_N(int32_t segmentId);
};

}  // namespace vandrel
