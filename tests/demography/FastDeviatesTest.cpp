// The fast stream's samplers against the exact distributions: chi-square tests of the probabilities
// of discrete deviates, Kolmogorov-Smirnov tests of continuous ones (each rejected at p = 0.001),
// and the mean and variance within four standard errors, on both sides of every switch of method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SampleMoments.h"
#include "demography/Draws.h"
#include "demography/FastDeviates.h"
#include "demography/FastRandom.h"
#include "demography/GammaFunctions.h"
#include "demography/Random.h"
#include "support/TestFiles.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::expectMoments;
using test::sampleMoments;

// Compares the samplers with exact distributions. A test draws from a generator with a fixed seed
// and passes the sampler and a probability function to chiSquarePValue, or a stored sample and a
// distribution function to ksStatistic; some then check the moments as well. The p-value must stay
// above kRejectBelow, or the distance under ksCritical, which is derived from it. The sampler
// tests keep their own Xoshiro256pp; the last test works on the global fastStream, which withDraws
// copies, advances and writes back, so it seeds that stream first.
constexpr int kDraws = 200000;
// Even with correct samplers, about one seed in a thousand would fail a given test, but the seeds
// are fixed, so a result repeats from run to run.
constexpr double kRejectBelow = 0.001;

// P(X >= x) for X chi-square with `df` degrees of freedom.
double chiSquareTail(double x, int df) {
    // Chi-square with df degrees of freedom is twice a gamma of shape df / 2, hence the halves.
    // For df 2 and x 2 this gives exp(-1), about 0.368.
    const double a = df / 2.0;
    return 1 - IncompleteGamma(x / 2, a, std::lgamma(a));
}

// Draws `n` values, bins them by value and compares with `pmf` (k = 0, 1, ...): cells with fewer
// than 5 expected draws are pooled with their neighbours, the upper tail into the last cell.
// Returns the p-value of the chi-square statistic.
double chiSquarePValue(int n, const std::function<int64_t()>& draw, const std::function<double(int64_t)>& pmf,
                       int64_t support) {
    std::vector<double> observed(static_cast<std::size_t>(support) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int64_t k = draw();
        EXPECT_GE(k, 0);
        EXPECT_LE(k, support);
        // Returning 0 keeps the index in range and makes the caller's comparison fail too.
        if (k < 0 || k > support) return 0;
        ++observed[static_cast<std::size_t>(k)];
    }
    std::vector<double> expected(observed.size());
    double sum = 0;
    for (int64_t k = 0; k <= support; ++k) sum += expected[static_cast<std::size_t>(k)] = n * pmf(k);
    // Values above support have a small probability left over; adding it makes the expected counts
    // total n. The max guards against a sum rounded to just above n.
    expected.back() += std::max(0.0, n - sum);
    struct Cell {
        double observed = 0, expected = 0;
    };
    std::vector<Cell> pooled;
    Cell open;
    for (std::size_t k = 0; k < observed.size(); ++k) {
        open.observed += observed[k];
        open.expected += expected[k];
        // Expected counts of 2, 2, 3 and 10 give two cells, 7 and 10. What remains open at the end
        // joins the last cell.
        if (open.expected >= 5) {
            pooled.push_back(open);
            open = {};
        }
    }
    // Keeps back() valid if no cell reached 5; the check for two cells then fails.
    if (pooled.empty()) pooled.push_back({});
    pooled.back().observed += open.observed;
    pooled.back().expected += open.expected;
    double statistic = 0;
    for (const Cell& c : pooled)
        statistic += (c.observed - c.expected) * (c.observed - c.expected) / c.expected;
    const int cells = static_cast<int>(pooled.size());
    EXPECT_GE(cells, 2);
    // One degree of freedom is lost because both columns total n; the max keeps df positive when
    // there is a single cell.
    return chiSquareTail(statistic, std::max(1, cells - 1));
}

// The Kolmogorov-Smirnov statistic against `cdf` exceeds this with probability 0.001 (asymptotic).
double ksCritical(std::size_t n) {
    // For 0.001 the factor is sqrt(7.6 / 2), about 1.95, so 200000 draws allow a distance of about
    // 0.0044.
    return std::sqrt(-std::log(kRejectBelow / 2) / 2) / std::sqrt(static_cast<double>(n));
}

double ksStatistic(std::vector<double> sample, const std::function<double(double)>& cdf) {
    std::sort(sample.begin(), sample.end());
    const double n = static_cast<double>(sample.size());
    double d = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const double f = cdf(sample[i]);
        // The sample's step function jumps from i / n to (i + 1) / n at this value, and the
        // largest gap can lie on either side of the jump.
        d = std::max({d, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
    }
    return d;
}

double poissonPmf(double mean, int64_t k) {
    // Summed as logarithms, because mean^k and k! overflow a double at the larger means. mean must
    // be positive.
    return std::exp(-mean + static_cast<double>(k) * std::log(mean) - logFactorial(k));
}

double binomialPmf(int32_t n, double p, int64_t k) {
    // At p 1 the formula would multiply log1p(-1), minus infinity, by n - k = 0 for k = n, which
    // gives NaN.
    if (p >= 1) return k == n ? 1 : 0;
    return std::exp(logFactorial(n) - logFactorial(k) - logFactorial(n - k) +
                    static_cast<double>(k) * std::log(p) + static_cast<double>(n - k) * std::log1p(-p));
}

TEST(FastRandom, SplitMixGivesItsPublishedFirstValueAndSeedsGiveDistinctStreams) {
    uint64_t state = 0;
    EXPECT_EQ(splitmix64(state), 0xe220a8397b1dcdafull);
    Xoshiro256pp a(1), b(1), c(2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.next(), b.next());
    // Compares the eleventh value of a with the first of c, which has not been advanced yet.
    EXPECT_NE(a.next(), c.next());
    // Uniforms stay inside their intervals, the positive one away from 0.
    Xoshiro256pp g(7);
    for (int i = 0; i < 100000; ++i) {
        const double u = g.uniform();
        const double v = g.uniformPositive();
        ASSERT_TRUE(u >= 0 && u < 1);
        ASSERT_TRUE(v > 0 && v <= 1);
    }
}

TEST(FastRandom, UniformsHaveTheMomentsOfTheUniformDistribution) {
    Xoshiro256pp g(11);
    expectMoments(sampleMoments(kDraws, [&] { return g.uniform(); }), 0.5, 1.0 / 12, "uniform");
}

TEST(FastDeviates, PoissonFollowsItsProbabilitiesOnBothSidesOfTheSwitchToRejection) {
    for (const double mean : {0.05, 0.9, 4.0, 9.99, 10.0, 12.5, 47.3, 1000.0, 30000.0}) {
        Xoshiro256pp g(static_cast<uint64_t>(mean * 100) + 1);
        // Mean plus 12 standard deviations, with 30 added for small means, where the tail is long
        // in proportion: 77 for a mean of 10.
        const auto support = static_cast<int64_t>(mean + 12 * std::sqrt(mean) + 30);
        const double p = chiSquarePValue(
            kDraws, [&] { return fastPoisson(g, mean); }, [&](int64_t k) { return poissonPmf(mean, k); },
            support);
        EXPECT_GT(p, kRejectBelow) << "mean " << mean;
        expectMoments(sampleMoments(kDraws, [&] { return fastPoisson(g, mean); }), mean, mean,
                      "Poisson of mean " + std::to_string(mean));
    }
}

TEST(FastDeviates, PoissonOfAWholeMeanKeepsItsConstantsAndFollowsItsProbabilities) {
    resetFastDeviateCaches();
    for (const int32_t mean : {1, 9, 10, 11, 50, 1000, 32767}) {
        Xoshiro256pp g(static_cast<uint64_t>(mean) * 3 + 5);
        const auto support = static_cast<int64_t>(mean + 12 * std::sqrt(mean) + 30);
        // Two means in turn, as the models draw growth and emigrants: the kept constants of one must
        // not leak into the other.
        const int32_t other = mean / 2 + 1;
        const double p = chiSquarePValue(
            kDraws,
            [&] {
                fastPoissonOfCount(g, other);
                return fastPoissonOfCount(g, mean);
            },
            [&](int64_t k) { return poissonPmf(mean, k); }, support);
        EXPECT_GT(p, kRejectBelow) << "mean " << mean;
    }
    Xoshiro256pp g(3);
    EXPECT_EQ(fastPoissonOfCount(g, 0), 0);
    EXPECT_EQ(fastPoisson(g, 0), 0);
    EXPECT_EQ(fastPoisson(g, std::nan("")), 0);
}

TEST(FastDeviates, BinomialFollowsItsProbabilitiesForInversionRejectionAndProbabilitiesAboveOneHalf) {
    struct Case {
        int32_t n;
        double p;
    };
    // n p is 9.5 and 10.5 in the pair with n 50. For n 7 and p 0.999, the values up to 5 expect
    // about 4.2 draws together and are pooled with 6, which leaves two cells, the least the test
    // accepts.
    for (const Case c :
         {Case{1, 0.3}, Case{20, 0.2}, Case{50, 0.19}, Case{50, 0.21}, Case{1000, 0.5}, Case{32767, 0.01},
          Case{200, 0.9}, Case{100, 0.97}, Case{30000, 0.3}, Case{25, 0.6}, Case{7, 0.999}}) {
        Xoshiro256pp g(static_cast<uint64_t>(c.n) * 7919 + static_cast<uint64_t>(c.p * 1000));
        const std::string what = "binomial n " + std::to_string(c.n) + " p " + std::to_string(c.p);
        const double p = chiSquarePValue(
            kDraws, [&] { return int64_t{fastBinomial(g, c.n, c.p)}; },
            [&](int64_t k) { return binomialPmf(c.n, c.p, k); }, c.n);
        EXPECT_GT(p, kRejectBelow) << what;
        expectMoments(sampleMoments(kDraws, [&] { return fastBinomial(g, c.n, c.p); }), c.n * c.p,
                      c.n * c.p * (1 - c.p), what);
    }
    Xoshiro256pp g(5);
    EXPECT_EQ(fastBinomial(g, 0, 0.5), 0);
    EXPECT_EQ(fastBinomial(g, 10, 0), 0);
    EXPECT_EQ(fastBinomial(g, 10, 1), 10);
    // A probability just above 1, as rounding can produce, counts as 1.
    EXPECT_EQ(fastBinomial(g, 10, 1.0000001), 10);
}

TEST(FastDeviates, GammaFollowsItsDistributionBelowAndAboveShapeOne) {
    for (const double shape : {0.2, 0.7, 1.0, 2.0, 7.5, 150.0}) {
        Xoshiro256pp g(static_cast<uint64_t>(shape * 10) + 17);
        std::vector<double> sample(kDraws);
        for (double& x : sample) x = fastGamma(g, shape);
        const double lnGammaA = std::lgamma(shape);
        const double d = ksStatistic(sample, [&](double x) { return IncompleteGamma(x, shape, lnGammaA); });
        EXPECT_LT(d, ksCritical(sample.size())) << "gamma of shape " << shape;
        std::size_t i = 0;
        expectMoments(sampleMoments(kDraws, [&] { return sample[i++]; }), shape, shape,
                      "gamma of shape " + std::to_string(shape));
    }
    Xoshiro256pp g(1);
    EXPECT_THROW(fastGamma(g, 0), TException);
    EXPECT_THROW(fastGamma(g, -1), TException);
}

TEST(FastDeviates, ExponentialGeometricAndBetaFollowTheirDistributions) {
    Xoshiro256pp g(23);
    std::vector<double> sample(kDraws);
    for (double& x : sample) x = fastExponential(g);
    EXPECT_LT(ksStatistic(sample, [](double x) { return 1 - std::exp(-x); }), ksCritical(sample.size()));

    for (const double p : {0.05, 0.5, 0.95}) {
        // p is the probability of a failure. Even at 0.95 the chance of more than 2000 failures is
        // negligible.
        const double pGeo = chiSquarePValue(
            kDraws, [&] { return int64_t{fastGeometric(g, p)}; },
            [&](int64_t k) { return (1 - p) * std::pow(p, static_cast<double>(k)); }, 2000);
        EXPECT_GT(pGeo, kRejectBelow) << "geometric " << p;
    }
    EXPECT_EQ(fastGeometric(g, 1), 0);
    EXPECT_EQ(fastGeometric(g, 1e-12), 0);

    // Shapes as the microsatellite model uses them (199 g + 0.5 and (1 - g) a / g).
    for (const double gsm : {0.05, 0.5}) {
        // With this b the mean a / (a + b) is g itself: for g 0.05, a is 10.45, b is 198.55 and
        // the mean 0.05.
        const double a = 199 * gsm + 0.5, b = (1 - gsm) * a / gsm;
        const double mean = a / (a + b), variance = a * b / ((a + b) * (a + b) * (a + b + 1));
        expectMoments(sampleMoments(kDraws, [&] { return fastBeta(g, a, b); }), mean, variance,
                      "beta " + std::to_string(a) + ", " + std::to_string(b));
    }
    EXPECT_THROW(fastBeta(g, 0, 1), TException);
}

TEST(FastDeviates, DrawsOfTheFastGeneratorWorkOnACopyThatGoesBackToTheStream) {
    seedFastStream(99);
    Xoshiro256pp expected(99);
    expected.next();
    expected.next();
    withDraws(Generator::Fast, [](auto& draws) {
        draws.uniform();
        draws.uniform();
    });
    EXPECT_EQ(fastStream, expected);
    // Also when the work fails half-way.
    EXPECT_THROW(withDraws(Generator::Fast,
                           [](auto& draws) {
                               draws.uniform();
                               throw TException("stop");
                           }),
                 TException);
    // The one draw made before the throw must still count, so expected moves by one step.
    expected.next();
    EXPECT_EQ(fastStream, expected);
    // The exact generator leaves the fast stream alone.
    const test::LogCapture log;
    resetRandomState();
    initialize_ran3(-5);
    seedFastStream(99);
    withDraws(Generator::Exact, [](auto& draws) { draws.uniform(); });
    EXPECT_EQ(fastStream, Xoshiro256pp(99));
    // No fixture cleans up here, so the shared ran3 state is reset by hand.
    resetRandomState();
}

}  // namespace
}  // namespace vandrel
