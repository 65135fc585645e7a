// The fast tan and exp of the rejection methods must give exactly the floats and decisions that the
// C library's functions give, on the arguments the deviates produce and on any other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "demography/FloatMath.h"

namespace vandrel {
namespace {

constexpr double kPi = 3.141592654;  // the deviates' pi: PI * u reaches a little past the true pi

void expectTanAsLibm(double x) {
    const float expected = static_cast<float>(std::tan(x));
    const float got = tanToFloat(x);
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << "x " << x;
    } else {
        EXPECT_EQ(got, expected) << std::hexfloat << "x " << x;
    }
}

TEST(FloatMath, TanMatchesLibmOnTheUniformGrid) {
    // ran3 returns multiples of 1e-9; a wide stride plus dense windows at 0, at the pole and near 1.
    for (int64_t m = 0; m < 1000000000; m += 1009) expectTanAsLibm(kPi * (static_cast<double>(m) * 1e-9));
    for (const int64_t centre : {int64_t{0}, int64_t{500000000}, int64_t{999999999}}) {
        for (int64_t m = centre - 20000; m <= centre + 20000; ++m) {
            if (m >= 0 && m < 1000000000) expectTanAsLibm(kPi * (static_cast<double>(m) * 1e-9));
        }
    }
}

TEST(FloatMath, TanMatchesLibmWhereItRoundsClosestToAMidpoint) {
    // The grid points whose libm tangent lies within 16 double steps of the midpoint between two
    // floats: a fast tangent a few steps off rounds the other way there.
    static constexpr int64_t kHardest[] = {
        497785,    15082670,  24859903,  68541194,  88959535,  109072347, 124857170, 125806020, 151944056,
        152940693, 160711335, 167861219, 187442295, 222730146, 240345300, 247860568, 260957196, 261586750,
        271745364, 309062185, 319615634, 333774415, 351582385, 364500898, 368377034, 371423278, 382371080,
        383909448, 392885575, 406043213, 412906449, 419902496, 420102272, 431722326, 439732352, 441336083,
        458580060, 471834723, 494218160, 519257664, 547983126, 558216557, 571244096, 571888781, 573453937,
        583854341, 627415641, 637782051, 641797980, 667108022, 712303829, 713734863, 751004505, 761731224,
        793158593, 793965933, 806930834, 852794122, 858050205, 880388307, 886563198, 898441533, 911862079,
        921552460, 950490331, 977994477, 991801668, 997821763};
    for (const int64_t m : kHardest) expectTanAsLibm(kPi * (static_cast<double>(m) * 1e-9));
}

TEST(FloatMath, TanMatchesLibmOnAnyDouble) {
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> inRange(0.0, 4.0);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    for (int i = 0; i < 300000; ++i) {
        expectTanAsLibm(inRange(random));
        expectTanAsLibm(wide(random));
    }
    for (const double x :
         {0.0, -0.0, 1e-300, 1.5707963267948966, 3.141592653589793, 3.141592654, 4.0, -1e-9,
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        expectTanAsLibm(x);
    }
}

bool libmDecision(double u, double factor, double exponent) {
    return u <= static_cast<float>(factor * std::exp(exponent));
}

TEST(FloatMath, ExpDecisionMatchesLibm) {
    std::mt19937_64 random(777);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_real_distribution<double> factors(0.9, 50.0);
    std::uniform_real_distribution<double> exponents(-30.0, 3.0);
    for (int i = 0; i < 500000; ++i) {
        const double u = std::floor(unit(random) * 1e9) * 1e-9;
        const double factor = factors(random);
        const double exponent = static_cast<float>(exponents(random));
        ASSERT_EQ(atMostRoundedExp(u, factor, exponent), libmDecision(u, factor, exponent))
            << "u " << u << ", factor " << factor << ", exponent " << exponent;
    }
}

TEST(FloatMath, ExpDecisionAtTheRoundedValueItself) {
    // u on the float threshold and one step to either side: the cases where only libm can tell.
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> factors(0.5, 2.0);
    std::uniform_real_distribution<double> exponents(-5.0, 0.0);
    for (int i = 0; i < 20000; ++i) {
        const double factor = factors(random);
        const double exponent = static_cast<float>(exponents(random));
        const double t = static_cast<float>(factor * std::exp(exponent));
        for (const double u : {t, std::nextafter(t, 0.0), std::nextafter(t, 2.0)}) {
            ASSERT_EQ(atMostRoundedExp(u, factor, exponent), libmDecision(u, factor, exponent)) << "u " << u;
        }
    }
    // Beyond the fast range, and thresholds that underflow or overflow the float.
    for (const double exponent : {-800.0, -700.0, -120.0, 90.0, 699.0, 800.0}) {
        for (const double u : {0.0, 1e-9, 0.5, 0.999999999}) {
            EXPECT_EQ(atMostRoundedExp(u, 1.2, exponent), libmDecision(u, 1.2, exponent))
                << "u " << u << ", exponent " << exponent;
        }
    }
}

}  // namespace
}  // namespace vandrel
