// The gamma site-rate machinery: Wichmann-Hill gamma deviates, the special functions against values
// computed independently at high precision, the discrete gamma, multinomial counts and the rate builders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "SampleMoments.h"
#include "demography/GammaFunctions.h"
#include "demography/Random.h"
#include "support/TestFiles.h"

namespace vandrel {
namespace {

using test::expectMoments;
using test::kStandardErrors;
using test::LogCapture;
using test::sampleMoments;

// The gamma deviates and the builders on top of them draw from global random streams, so each test
// here starts and ends with resetRandomState. That lets a test predict the very uniforms a call
// will consume, and keeps one test's draws from shifting another's. Tests of pure functions use
// suites of their own without this fixture.
class GammaFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { resetRandomState(); }
    void TearDown() override { resetRandomState(); }

    // Resets before drawing and again after, so the code called next consumes exactly the uniforms
    // returned here, in the same order. Any position already reached in the stream is lost, so
    // call it before the draws under test, not between them.
    static std::vector<double> whUniformsFromStart(int count) {
        resetRandomState();
        std::vector<double> u;
        for (int i = 0; i < count; ++i) u.push_back(wh_uniform());
        resetRandomState();
        return u;
    }

    // Tests that compare whole log texts either log nothing beforehand or call clear() first,
    // because text() accumulates over calls.
    LogCapture log;
};

// ---- gamma_dev_wh ----

TEST_F(GammaFunctionsTest, WichmannHillGammaMeanAndVarianceEqualTheShape) {
    // A gamma of scale 1 has mean and variance both equal to its shape, hence the shape passed
    // twice below. The list covers shapes under 1, 1 itself and shapes over 1.
    for (const double shape : {0.05, 0.2, 0.5, 1.0, 1.7, 4.0, 30.0}) {
        const auto s = sampleMoments(200000, [&] { return gamma_dev_wh(shape); });
        expectMoments(s, shape, shape, "gamma_dev_wh " + std::to_string(shape));
    }
}

TEST_F(GammaFunctionsTest, WichmannHillGammaStaysRightWhenItsShapeKeepsChanging) {
    // Below and above 1 each remember one shape; alternating shapes must refresh them every time.
    for (const auto& [a, b] : {std::pair{0.3, 0.7}, std::pair{2.0, 5.0}, std::pair{0.4, 3.0}}) {
        // The two shapes must be drawn alternately, so the values are stored first and replayed to
        // sampleMoments afterwards. Handing it gamma_dev_wh directly would draw 200000 values of
        // one shape in a row and never exercise the refresh. The pairs lie both below 1, both
        // above 1, and on either side of it.
        std::vector<double> fromA, fromB;
        for (int i = 0; i < 200000; ++i) {
            fromA.push_back(gamma_dev_wh(a));
            fromB.push_back(gamma_dev_wh(b));
        }
        size_t ia = 0, ib = 0;
        expectMoments(sampleMoments(200000, [&] { return fromA[ia++]; }), a, a,
                      "alternating " + std::to_string(a));
        expectMoments(sampleMoments(200000, [&] { return fromB[ib++]; }), b, b,
                      "alternating " + std::to_string(b));
    }
}

TEST_F(GammaFunctionsTest, WichmannHillGammaOfShapeOneIsAnExponential) {
    const std::vector<double> u = whUniformsFromStart(20);
    // Shape 1 is expected to take one uniform per deviate and invert it: a uniform of 0.5 gives
    // 0.693. One extra draw anywhere would misalign all the comparisons after it.
    for (const double x : u) EXPECT_DOUBLE_EQ(gamma_dev_wh(1.0), -std::log(x));
}

TEST_F(GammaFunctionsTest, WichmannHillGammaOfNonPositiveShapeLogsAndGivesZeroWithoutADraw) {
    const std::vector<double> u = whUniformsFromStart(1);
    EXPECT_EQ(gamma_dev_wh(0.0), 0.0);
    EXPECT_EQ(gamma_dev_wh(-2.0), 0.0);
    EXPECT_EQ(log.text(), "jgl gamma..\njgl gamma..\n");
    // Getting the first uniform of the stream here shows that neither rejected call consumed one.
    EXPECT_EQ(wh_uniform(), u[0]);
}

TEST_F(GammaFunctionsTest, WichmannHillGammaKnownAnswersFromTheStart) {
    // Recorded from this implementation; the site rates of a run depend on every bit of these.
    struct Case {
        const char* call;
        std::function<double()> draw;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"gamma_dev_wh(0.3)",
         [] { return gamma_dev_wh(0.3); },
         {0.60320884609972958, 0.17594035006199954, 1.2773196198488379e-05, 0.15241947809698433,
          0.032121826878859408, 0.11529850371066162, 1.627063550307801, 0.0072948870048275124}},
        {"gamma_dev_wh(2.5)",
         [] { return gamma_dev_wh(2.5); },
         {3.3356546846340187, 1.7340309710271955, 3.6921803868578751, 3.1836360908836188, 1.507908766847972,
          2.328474448817758, 5.9006188149466432, 2.2910774259400672}},
    };
    for (const Case& c : cases) {
        // Each case starts from the beginning of the stream, so its values do not depend on which
        // cases ran before it. The comparison below is exact, so even a reordering of the
        // arithmetic that changes the last bit fails.
        resetRandomState();
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(c.draw(), c.values[i]) << c.call << ", draw " << i;
    }
}

// ---- Special functions ----

TEST(GammaSpecialFunctionsTest, LnGammaSeriesIsAccurateToTenDecimals) {
    for (const double x : {0.01, 0.1, 0.5, 1.0, 1.5, 2.5, 6.9, 7.0, 7.5, 20.0, 150.0, 1e4}) {
        // The tolerance is absolute while the logarithm is below 1 in size and relative above
        // that. At x = 1 the true value is 0, where a purely relative bound would allow no error
        // at all; at 1e4 it is about 82100, which allows about 8e-6.
        EXPECT_NEAR(ln_gamma_series(x), std::lgamma(x), 1e-10 * std::max(1.0, std::fabs(std::lgamma(x))))
            << "x " << x;
    }
}

TEST(GammaSpecialFunctionsTest, IncompleteGammaOnBothSidesOfItsSwitch) {
    // Reference values of P(a, x) computed independently to 30 digits.
    struct Case {
        // The order is that of the call, x before the shape a, the reverse of the P(a, x)
        // notation: {2, 3} means x = 2 with shape 3.
        double x, a, expected;
    };
    const Case cases[] = {
        {1, 1, 0.63212055882855768},       // series (x <= 1): 1 - 1/e
        {0.5, 0.5, 0.6826894921370859},    // series: erf(sqrt(0.5))
        {0.1, 3, 0.00015465307026467168},  // series
        {2, 3, 0.32332358381693654},       // series (x < a)
        {15, 10, 0.93014633930059023},     // continued fraction
        {50, 40, 0.93542963107886702},     // continued fraction
        {3, 0.2, 0.99629682815870932},     // continued fraction
    };
    for (const Case& c : cases) {
        // The routine stops its series and fraction at 1e-8.
        EXPECT_NEAR(IncompleteGamma(c.x, c.a, std::lgamma(c.a)), c.expected, 1e-8)
            << "x " << c.x << ", a " << c.a;
    }
    // x = 0 is a valid argument with probability 0, while a negative x or a shape that is not
    // positive gives -1, which no probability can equal.
    EXPECT_EQ(IncompleteGamma(0, 2, std::lgamma(2.0)), 0);
    EXPECT_EQ(IncompleteGamma(-1, 2, std::lgamma(2.0)), -1);
    EXPECT_EQ(IncompleteGamma(1, 0, 0), -1);
    EXPECT_EQ(IncompleteGamma(1, -0.5, 0), -1);
}

TEST(GammaSpecialFunctionsTest, PointNormalGivesStandardNormalQuantiles) {
    struct Case {
        double p, z;
    };
    const Case cases[] = {
        {1e-19, -9.0132711531266743}, {1e-10, -6.3613409024040562},
        {0.001, -3.0902323061678135}, {0.025, -1.9599639845400542},
        {0.1, -1.2815515655446004},   {0.25, -0.67448975019608174},
        {0.3, -0.52440051270804082},  {0.5, 0.0},
        {0.75, 0.67448975019608174},  {0.95, 1.6448536269514723},
        {0.975, 1.9599639845400539},
    };
    // The rational approximation is good to 1.5e-8.
    for (const Case& c : cases) EXPECT_NEAR(point_normal(c.p), c.z, 2e-8) << "p " << c.p;
    // -9999 marks a probability too close to 0 or 1. The table above still expects a real quantile
    // at 1e-19, so the lower cutoff has to stay between 1e-21 and 1e-19.
    for (const double p : {0.0, 1e-21, 1.0 - 1e-21, 1.0}) EXPECT_EQ(point_normal(p), -9999) << "p " << p;
}

TEST(GammaSpecialFunctionsTest, PointChi2GivesChiSquareQuantilesOnEveryStartingRoute) {
    // p is the lower tail probability, v the degrees of freedom and x the expected quantile; route
    // only labels a failure. With v = 2 the quantile is -2 ln(1 - p), so p = 0.05 gives 0.10259.
    // The tolerance is relative because the quantiles go down to 1e-20, where a fixed one would
    // accept almost anything.
    struct Case {
        double p, v, x;
        const char* route;
    };
    const Case cases[] = {
        {0.01, 0.2, 1.2146096724815765e-20, "small p"},
        {0.000002, 3, 0.00038386112695406826, "small p"},
        {0.99, 0.1, 2.1752548001836192, "few degrees of freedom"},
        {0.7, 0.3, 0.12321604272877803, "few degrees of freedom"},
        {0.5, 0.5, 0.087347604705746821, "Wilson-Hilferty"},
        {0.95, 1, 3.8414588206941245, "Wilson-Hilferty"},
        {0.05, 2, 0.10258658877510107, "Wilson-Hilferty"},
        {0.3, 4, 2.1946984214069833, "Wilson-Hilferty"},
        {0.95, 10, 18.307038053275144, "Wilson-Hilferty"},
        {0.3, 100, 92.128944338896696, "Wilson-Hilferty"},
        {0.5, 1000, 999.33341240338097, "Wilson-Hilferty"},
        {0.999998, 3, 29.233671312755834, "upper tail"},
    };
    // Iterated to a relative change below 5e-7.
    for (const Case& c : cases)
        EXPECT_NEAR(point_chi2(c.p, c.v), c.x, 5e-7 * c.x) << c.route << ": p " << c.p << ", v " << c.v;
    struct Outside {
        double p, v;
    };
    // The first two probabilities lie just beyond 0.000002 and 0.999998, which the table above
    // requires to work, so together they pin both limits. The other two show that v must be
    // positive. A quantile cannot be negative, so -1 is unambiguous.
    for (const Outside o : {Outside{1.9e-6, 2}, Outside{0.9999981, 2}, Outside{0.5, 0}, Outside{0.5, -1}})
        EXPECT_EQ(point_chi2(o.p, o.v), -1) << "p " << o.p << ", v " << o.v;
}

// ---- Discrete gamma ----

TEST(DiscreteGammaTest, CategoryRatesOfMeanOneAndEqualFrequencies) {
    for (const double a : {0.05, 0.2, 0.5, 1.0, 2.0, 10.0}) {
        for (const int K : {2, 3, 4, 8, 16}) {
            // Passing the shape as the rate parameter too gives a gamma of mean a / a = 1, which
            // the category rates must keep.
            const DiscreteGammaCategories c = discrete_gamma(a, a, K);
            ASSERT_EQ(c.rate.size(), static_cast<size_t>(K));
            ASSERT_EQ(c.freq.size(), static_cast<size_t>(K));
            const double mean = std::accumulate(c.rate.begin(), c.rate.end(), 0.0) / K;
            EXPECT_NEAR(mean, 1.0, 1e-9) << "a " << a << ", K " << K;
            EXPECT_TRUE(std::is_sorted(c.rate.begin(), c.rate.end())) << "a " << a << ", K " << K;
            // The rates are sorted, so the front is the smallest. For a = 0.05 with 16 categories
            // it is minute, and the check on the mean would not notice if it became 0.
            EXPECT_GT(c.rate.front(), 0.0);
            for (const double f : c.freq) EXPECT_DOUBLE_EQ(f, 1.0 / K);
        }
    }
}

TEST(DiscreteGammaTest, AgreesWithTheMeansOfGammaQuartiles) {
    // Means of the four quartiles of gamma(a, rate a), computed independently at high precision.
    struct Case {
        double a;
        // These are means within each quarter, not medians, so the four add up to 4 and average 1.
        double rates[4];
    };
    for (const Case c : {Case{0.5, {0.0333877533836, 0.251915917593, 0.820268481974, 2.89442784705}},
                         Case{2.0, {0.293274716124, 0.655013676158, 1.06998966239, 1.98172194533}}}) {
        const DiscreteGammaCategories d = discrete_gamma(c.a, c.a, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(d.rate[i], c.rates[i], 1e-7 * c.rates[i]) << "a " << c.a << ", " << i;
    }
}

TEST(DiscreteGammaTest, RatesScaleWithTheInverseOfTheRateParameter) {
    const DiscreteGammaCategories unit = discrete_gamma(2.0, 2.0, 5);
    const DiscreteGammaCategories doubled = discrete_gamma(2.0, 4.0, 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(doubled.rate[i], unit.rate[i] / 2, 1e-12) << i;
    // A single category stands for the whole distribution: its rate is the mean, 2 / 4 = 0.5, and
    // its frequency is 1.
    const DiscreteGammaCategories one = discrete_gamma(2.0, 4.0, 1);
    ASSERT_EQ(one.rate.size(), 1u);
    EXPECT_DOUBLE_EQ(one.rate[0], 0.5);
    EXPECT_DOUBLE_EQ(one.freq[0], 1.0);
}

// ---- MultiNomial ----

// The category of each draw by a plain search from the first category, to hold the counts against.
std::vector<int> countsByPlainSearch(int n, const std::vector<double>& cumulative) {
    // Starting from a fresh stream here and resetting it again at the end gives MultiNomial, when
    // called next, the same uniforms, so the counts can be compared exactly rather than
    // statistically.
    resetRandomState();
    std::vector<int> counts(cumulative.size(), 0);
    for (int k = 0; k < n; ++k) {
        const double r = wh_uniform();
        // The search stops at the first cumulative value above r, so a draw equal to a boundary
        // belongs to the next category: with {0.1, 0.3, 0.6, 1.0}, r = 0.3 lands in index 2. It
        // never passes the last index, so a draw beyond the last value is counted there.
        size_t i = 0;
        while (i + 1 < cumulative.size() && !(r < cumulative[i])) ++i;
        ++counts[i];
    }
    resetRandomState();
    return counts;
}

std::vector<double> runningSum(const std::vector<double>& p) {
    std::vector<double> out(p.size());
    std::partial_sum(p.begin(), p.end(), out.begin());
    return out;
}

TEST_F(GammaFunctionsTest, MultiNomialCountsEveryDrawInTheRightCategory) {
    std::vector<double> many(30);  // more than 20 categories: the search starts from a table
    // Indices 3, 10, 17 and 24 get probability 0. Their cumulative value equals that of the
    // category before, so no draw may ever land in them.
    for (size_t i = 0; i < many.size(); ++i) many[i] = (i % 7 == 3) ? 0.0 : static_cast<double>(1 + i % 5);
    // The weights then total 126, so this category holds about 0.40 of the probability: the whole
    // first fifth and nearly all of the second.
    many[0] = 50;  // one category spanning several fifths
    const double total = std::accumulate(many.begin(), many.end(), 0.0);
    for (double& p : many) p /= total;
    std::vector<double> shortOfOne(25, 0.6 / 25);  // never reaches the upper fifths

    struct Case {
        const char* name;
        std::vector<double> prob;
        bool cumulative;
        bool warns;
    };
    // The fourth case sums to 0.999995 and must not warn, while sums of 0.2 and 0.6 must, so a
    // small rounding shortfall is tolerated.
    const Case cases[] = {
        {"four plain", {0.1, 0.2, 0.3, 0.4}, false, false},
        {"four cumulative", {0.1, 0.3, 0.6, 1.0}, true, false},
        {"thirty plain", many, false, false},
        {"just under one", {0.5, 0.499995}, false, false},
        {"cumulative far under one", {0.1, 0.2}, true, true},
        {"twenty-five summing to 0.6", shortOfOne, false, true},
        {"one category", {1.0}, false, false},
    };
    const int n = 20000;
    for (const Case& c : cases) {
        const std::vector<double> cumulative = c.cumulative ? c.prob : runningSum(c.prob);
        // This must come before the MultiNomial call, since it leaves the stream reset to its
        // start.
        const std::vector<int> expected = countsByPlainSearch(n, cumulative);
        log.clear();
        const std::vector<int> counts = MultiNomial(n, c.prob, c.cumulative);
        EXPECT_EQ(counts, expected) << c.name;
        EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), n) << c.name;
        EXPECT_EQ(log.text(), c.warns ? "sum P!=1 in MultiNomial\n" : "") << c.name;
    }
}

TEST_F(GammaFunctionsTest, MultiNomialPutsDrawsAboveTheLastCumulativeProbabilityInTheLastCategory) {
    const std::vector<double> u = whUniformsFromStart(1000);
    // The last cumulative value is 0.2, so the second category should receive its own interval
    // [0.1, 0.2) and everything from 0.2 up, roughly 900 of the 1000 draws.
    const auto above = std::count_if(u.begin(), u.end(), [](double r) { return r >= 0.2; });
    const auto middle = std::count_if(u.begin(), u.end(), [](double r) { return r >= 0.1 && r < 0.2; });
    const std::vector<int> counts = MultiNomial(1000, std::vector<double>{0.1, 0.2}, true);
    EXPECT_EQ(counts[1], above + middle);
}

TEST_F(GammaFunctionsTest, MultiNomialOfNothing) {
    // With no categories there is no last one to take the draws, so the result is empty even
    // though 10 were asked for. Zero draws still give one zero count per category.
    EXPECT_TRUE(MultiNomial(10, std::vector<double>{}).empty());
    EXPECT_EQ(MultiNomial(0, std::vector<double>{0.5, 0.5}), (std::vector<int>{0, 0}));
}

// ---- Sorting and the rate builders ----

TEST(QuickSortTest, SortsTheGivenRangeAscendingAndLeavesTheRest) {
    std::vector<double> v = {9, 5, -1, 3, 3, 0.5, -7, 2, 8};
    // Both bounds are inclusive: indices 1 to 7 are sorted, while the 9 at the front and the 8 at
    // the end stay although a full sort would move them.
    quick_sort(v.data(), 1, 7);
    EXPECT_EQ(v, (std::vector<double>{9, -7, -1, 0.5, 2, 3, 3, 5, 8}));
    std::vector<double> one = {4};
    quick_sort(one.data(), 0, 0);
    EXPECT_EQ(one, std::vector<double>{4});
}

TEST_F(GammaFunctionsTest, RatesByCategoriesWithShapeZeroAreAllOne) {
    // Shape 0 stands for no variation between sites, and must give exactly 1 whether or not
    // categories are requested.
    for (const int K : {0, 1, 4}) {
        EXPECT_EQ(gamma_rates_by_categories(7, 0.0, K), std::vector<double>(7, 1.0)) << "K " << K;
    }
    EXPECT_TRUE(gamma_rates_by_categories(0, 0.5, 4).empty());
}

TEST_F(GammaFunctionsTest, RatesByCategoriesTakeEachCategoryAboutEquallyOftenAndSortThem) {
    const double a = 0.5;
    const int K = 4, n = 40000;
    const DiscreteGammaCategories categories = discrete_gamma(a, a, K);
    initialize_ran3(-99);
    // Looks ahead at the next ran3 value, then seeds again to return to the same point. If the
    // builder drew from ran3, the comparison at the end would see a later value.
    const double nextRan3 = ran3(ran3Control);
    initialize_ran3(-99);

    const std::vector<double> rates = gamma_rates_by_categories(n, a, K);
    ASSERT_EQ(rates.size(), static_cast<size_t>(n));
    EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
    // Each category's count is binomial(n, 1/K).
    const double se = std::sqrt(n * (1.0 / K) * (1 - 1.0 / K));
    // With n = 40000 and K = 4, 10000 sites are expected per category with a standard error of
    // about 87.
    for (int i = 0; i < K; ++i) {
        // Counting by exact equality works only if the builder hands out the very values
        // discrete_gamma returns, without rescaling them.
        const auto count = std::count(rates.begin(), rates.end(), categories.rate[i]);
        EXPECT_NEAR(static_cast<double>(count), static_cast<double>(n) / K, kStandardErrors * se) << i;
    }
    size_t matched = 0;
    for (int i = 0; i < K; ++i) matched += std::count(rates.begin(), rates.end(), categories.rate[i]);
    EXPECT_EQ(matched, rates.size()) << "every rate is one of the category rates";
    EXPECT_EQ(ran3(ran3Control), nextRan3) << "the categories draw from the Wichmann-Hill stream only";
}

TEST_F(GammaFunctionsTest, RatesByCategoriesWithoutCategoriesAreSortedGammaDeviatesOfMeanOne) {
    for (const int K : {0, 1}) {
        const double a = 0.8;
        const std::vector<double> rates = gamma_rates_by_categories(100000, a, K);
        EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
        // The moments do not depend on order, so replaying the sorted rates is as good as
        // replaying the draws. A gamma of shape a and mean 1 has variance 1 / a, here 1.25.
        size_t i = 0;
        expectMoments(sampleMoments(static_cast<int>(rates.size()), [&] { return rates[i++]; }), 1.0, 1 / a,
                      "K " + std::to_string(K));
    }
}

TEST_F(GammaFunctionsTest, RatesBySamplingAreEvenlySpacedQuantilesOfTheGamma) {
    const double a = 0.5;
    const int count = 9;
    // The test takes the rates to be picked from a sorted sample of this size; the positions and
    // standard errors below follow from it.
    const int N = 1000000;
    const std::vector<double> wh = whUniformsFromStart(1);
    initialize_ran3(-31415);

    const std::vector<double> rates = gamma_rates_by_sampling(count, a);
    ASSERT_EQ(rates.size(), static_cast<size_t>(count));
    EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
    const int d = N / count;
    for (int j = 0; j < count; ++j) {
        // The order statistic at position i estimates the quantile (i + 1) / (N + 1), with standard
        // error sqrt(q (1 - q) / N) / density.
        const int position = d / 2 + j * d;
        const double q = (position + 1.0) / (N + 1.0);
        // Half a chi-square quantile with 2a degrees of freedom is the quantile of a gamma of
        // shape a and scale 1. The rates are compared at that scale, so their mean is near a, not
        // 1 as with the categories.
        const double x = point_chi2(q, 2 * a) / 2;
        // The gamma density x^(a-1) e^(-x) / Gamma(a), summed as logarithms before the
        // exponential.
        const double density = std::exp((a - 1) * std::log(x) - x - std::lgamma(a));
        const double se = std::sqrt(q * (1 - q) / N) / density;
        EXPECT_NEAR(rates[j], x, kStandardErrors * se) << "rate " << j;
    }
    EXPECT_EQ(wh_uniform(), wh[0]) << "sampling draws from ran3 only";
    EXPECT_TRUE(gamma_rates_by_sampling(0, a).empty());
}

}  // namespace
}  // namespace vandrel
