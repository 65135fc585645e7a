// The arithmetic of one cell's growth and of a share of its emigrants, and the error for a count
// beyond 16 bits: shared by the demographic model's one-pass generation and model 1's passes.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "util/Counts.h"

namespace vandrel {

// Throws TException naming the segment, the current generation, `what` overflowed and K.
[[noreturn, gnu::cold, gnu::noinline]] void beyondCounts(int32_t segmentId, int16_t K, const char* what);

// Logistic growth of N with the rest carried over from the last step, in 32-bit floats: the new
// size is the whole part, the rest the fraction.
// `slope` is r / K, which a caller growing the same segments generation after generation keeps.
inline float grownValueBySlope(float r, float slope, int16_t N, float rest) {
    const float x = static_cast<float>(N) + rest;
    return (r + 1) * x / (slope * x + 1);
}
inline float grownValue(float r, int16_t N, int16_t K, float rest) {
    return grownValueBySlope(r, r / static_cast<float>(K), N, rest);
}

inline int16_t grown(float r, int16_t N, int16_t K, float& rest, int32_t segmentId) {
    const float y = grownValue(r, N, K, rest);
    const int16_t whole = toCount(y, [&] { beyondCounts(segmentId, K, "population"); });
    rest = y - static_cast<float>(whole);
    return whole;
}

// A neighbour's share of a segment's emigrants, which never exceeds them.
inline int16_t shareOf(float value) {
    return toCount(value, [] { throw std::logic_error("a share of emigrants beyond the 16-bit counts"); });
}

}  // namespace vandrel
