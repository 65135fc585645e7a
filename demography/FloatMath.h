// Fast forms of two C-library evaluations at the heart of the Poisson and binomial rejection methods.
// The deviates are defined by libm's double results rounded to float; these functions return exactly
// those floats (and those accept/reject decisions) and call libm only in the rare cases where the fast
// value lies too close to a float rounding boundary to tell which way libm's value rounds.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vandrel {

namespace floatmath {

// Whether a double lies so close to the midpoint between two floats that a relative error of 2^-41
// could move it across (the fast values err by less than 2^-46).
inline bool nearFloatMidpoint(double v) {
    constexpr uint64_t lowBits = (uint64_t{1} << 29) - 1;
    constexpr int64_t midpoint = int64_t{1} << 28;
    constexpr int64_t margin = int64_t{1} << 11;
    const auto low = static_cast<int64_t>(std::bit_cast<uint64_t>(v) & lowBits);
    return low > midpoint - margin && low < midpoint + margin;
}

// sin and cos of i/64 for i = 0..101, and 2^(j/32) for j = 0..31.
extern const std::array<double, 102> sinOfSixtyFourths;
extern const std::array<double, 102> cosOfSixtyFourths;
extern const std::array<double, 32> exp2OfThirtySeconds;

// tan(x) for 0 <= x <= pi with a relative error below 2^-46, or NaN when x is outside that range or
// within 1/64 of pi/2, where the cancellation in cos(x) would cost that accuracy.
inline double tanNear(double x) {
    constexpr double piHigh = 3.141592653589793116;
    constexpr double piLow = 1.2246467991473532e-16;
    if (!(x >= 0.0 && x <= piHigh)) return NAN;
    // tan(x) = -tan(pi - x) brings x into [0, pi/2]; pi - x is exact there, up to the low part of pi.
    // Which half x lies in is random; the choice is made with bit masks so that no branch is mispredicted.
    const uint64_t upper = x > 1.5707963267948966 ? ~uint64_t{0} : 0;
    const double z = std::bit_cast<double>((std::bit_cast<uint64_t>((piHigh - x) + piLow) & upper) |
                                           (std::bit_cast<uint64_t>(x) & ~upper));
    // tan(c + b) = sin(c + b) / cos(c + b), with c the nearest 64th, so that b = z - c is exact and
    // within 1/128, small enough for short series of sin b and cos b.
    const int i = static_cast<int>(z * 64.0 + 0.5);
    const double b = z - i * 0.015625;
    const double b2 = b * b;
    const double sinB = b + b * b2 * (-1.0 / 6 + b2 * (1.0 / 120));
    const double cosB = 1.0 + b2 * (-0.5 + b2 * (1.0 / 24 - b2 * (1.0 / 720)));
    const double sinC = sinOfSixtyFourths[static_cast<std::size_t>(i)];
    const double cosC = cosOfSixtyFourths[static_cast<std::size_t>(i)];
    const double cosZ = cosC * cosB - sinC * sinB;
    if (cosZ < 0.015625) return NAN;
    const double tanZ = (sinC * cosB + cosC * sinB) / cosZ;
    return std::bit_cast<double>(std::bit_cast<uint64_t>(tanZ) ^ (upper & (uint64_t{1} << 63)));
}

// exp(x) for |x| < 700 with a relative error below 2^-29; NaN outside.
inline double expNear(double x) {
    if (!(x > -700.0 && x < 700.0)) return NAN;
    // x = n ln2/32 + r with |r| <= ln2/64. Adding and taking away 1.5 * 2^52 rounds to a whole number.
    constexpr double roundingShift = 0x1.8p52;
    const double n = (x * 46.16624130844683 + roundingShift) - roundingShift;
    const double r = x - n * 0.02166084939249829;
    const auto whole = static_cast<int64_t>(n);
    const double p = (1.0 + r) + (r * r) * (0.5 + r * (1.0 / 6));
    const double scale = std::bit_cast<double>(static_cast<uint64_t>((whole >> 5) + 1023) << 52);
    return scale * exp2OfThirtySeconds[static_cast<std::size_t>(whole & 31)] * p;
}

}  // namespace floatmath

// (float)std::tan(x), bit for bit.
inline float tanToFloat(double x) {
    const double fast = floatmath::tanNear(x);
    if (!std::isnan(fast) && !floatmath::nearFloatMidpoint(fast)) return static_cast<float>(fast);
    return static_cast<float>(std::tan(x));
}

// u <= (float)(factor * std::exp(exponent)), decided as libm would, for u >= 0 and factor > 0: the
// acceptance test of a rejection method.
inline bool atMostRoundedExp(double u, double factor, double exponent) {
    const double fast = floatmath::expNear(exponent);
    // The slack covers the float rounding of the product (2^-24) and the error of the fast exp (2^-29). The
    // answer is random, so it is returned as a value rather than taken as a branch.
    constexpr double slack = 0x1p-22;
    const double estimate = factor * fast;
    const bool below = u < estimate * (1 - slack);
    const bool above = u > estimate * (1 + slack);
    if (below != above) [[likely]]
        return below;
    return u <= static_cast<float>(factor * std::exp(exponent));
}

}  // namespace vandrel
