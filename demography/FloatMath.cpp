/*
 * Fills at program start-up the sine, cosine and power tables that tanNear and expNear combine
 * with short series.
 */
#include "demography/FloatMath.h"

namespace vandrel::floatmath {

namespace {

template <std::size_t N, typename F>
std::array<double, N> tabulate(F f) {
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = f(static_cast<double>(i));
    return values;
}

}  // namespace

// tanNear's index peaks at 101, since pi/2 * 64 + 0.5 is about 101.03.
const std::array<double, 102> sinOfSixtyFourths = tabulate<102>([](double i) { return std::sin(i / 64); });
const std::array<double, 102> cosOfSixtyFourths = tabulate<102>([](double i) { return std::cos(i / 64); });
const std::array<double, 32> exp2OfThirtySeconds = tabulate<32>([](double j) { return std::exp2(j / 32); });

}  // namespace vandrel::floatmath
