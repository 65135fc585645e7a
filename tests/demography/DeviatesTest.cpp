// Poisson, binomial, gamma, beta and geometric deviates: which method serves which parameters,
// agreement with theory, and the failures that must not end the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SampleMoments.h"
#include "demography/Deviates.h"
#include "demography/Random.h"
#include "support/TestFiles.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::expectMoments;
using test::LogCapture;
using test::sampleMoments;

// Tests the samplers in two ways. Replay tests take the uniforms that follow a fixed seed, seed
// again, work out by hand what the expected method makes of them, and compare both the results and
// the next uniform, so a change of method or one extra draw shows up. Statistical tests compare
// the moments of large samples with theory. The rest pin recorded values and check that bad
// parameters throw and log. The samplers share the global ran3 state, so a test has to seed before
// it relies on a sequence.
constexpr int32_t kSeed = -2718;
constexpr int kDraws = 200000;

class DeviateTest : public ::testing::Test {
protected:
    // Reset comes before seeding, so that a test starts from the known sequence whatever the
    // previous one left behind.
    void SetUp() override {
        resetRandomState();
        initialize_ran3(kSeed);
    }
    void TearDown() override { resetRandomState(); }

    // The uniforms a deviate drawn right after seeding will see, in order.
    static std::vector<double> uniformsAfterSeed(int count) {
        // Seeds twice: the first sequence is read into u, the second puts the generator back at
        // its start, so u[0] is the first uniform the tested deviate gets. Callers index u without
        // a check and must ask for enough values.
        initialize_ran3(kSeed);
        std::vector<double> u;
        for (int i = 0; i < count; ++i) u.push_back(ran3(ran3Control));
        initialize_ran3(kSeed);
        return u;
    }

    LogCapture log;
};

// ---- Which method runs: checked through the uniforms each one consumes ----

TEST_F(DeviateTest, PoissonBelowTwelveMultipliesUniformsUntilTheProductDropsBelowEToTheMinusMean) {
    for (const float mean : {0.0f, 0.7f, 5.0f, 11.99f}) {
        const std::vector<double> u = uniformsAfterSeed(2000);
        size_t used = 0;
        for (int draw = 0; draw < 40; ++draw) {
            const float k = poisson_dev(mean);
            // The result is the number of factors less one. With mean 0.7 the limit is about
            // 0.497: uniforms 0.8, 0.7 and 0.5 give products 0.8, 0.56 and 0.28, so the third
            // factor stops the loop at 2.
            double product = 1;
            int expected = -1;
            do {
                ++expected;
                product *= u[used++];
            } while (product > std::exp(-static_cast<double>(mean)));
            ASSERT_EQ(k, static_cast<float>(expected)) << "mean " << mean << ", draw " << draw;
        }
        // Equal results alone would not show a uniform drawn and thrown away; the next value of
        // the stream does.
        EXPECT_EQ(ran3(ran3Control), u[used]) << "mean " << mean << ": uniforms consumed";
    }
}

TEST_F(DeviateTest, PoissonWithMeanZeroIsAlwaysZero) {
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(poisson_dev(0.0f), 0.0f);
}

TEST_F(DeviateTest, PoissonFromTwelveOnRejectsInsteadOfMultiplying) {
    // The product method would use one uniform more than each result, about 13 a draw at this mean;
    // rejection from a Lorentzian needs two or three.
    const std::vector<double> u = uniformsAfterSeed(2000);
    // Adds result plus one for each draw, the cost of the product method: about 40 x 13 = 520
    // here, of which a third is about 173, against 80 to 120 for rejection.
    double productMethodUniforms = 0;
    for (int draw = 0; draw < 40; ++draw) productMethodUniforms += poisson_dev(12.0f) + 1;
    const double next = ran3(ran3Control);
    // The position of the next uniform in the recorded sequence is the number already consumed.
    size_t used = 0;
    while (used < u.size() && u[used] != next) ++used;
    ASSERT_LT(used, u.size());
    EXPECT_LT(static_cast<double>(used), productMethodUniforms / 3);
}

TEST_F(DeviateTest, BinomialWithFewerThanTwentyFiveTrialsCountsSuccessesOneByOne) {
    // p above one half draws failures with 1 - p and returns n minus their count.
    struct Case {
        float p;
        int n;
    };
    for (const Case c : {Case{0.3f, 24}, Case{0.7f, 10}, Case{0.5f, 24}, Case{0.9f, 1}}) {
        // The subtraction is done in double and then rounded to float, since the last bit of the
        // probability can decide a comparison with a uniform.
        const float drawnP = c.p <= 0.5f ? c.p : static_cast<float>(1.0 - c.p);
        const std::vector<double> u = uniformsAfterSeed(30 * c.n + 1);
        size_t used = 0;
        for (int draw = 0; draw < 30; ++draw) {
            // For p 0.7 and n 10, ten uniforms are compared with about 0.3; if four fall below it,
            // the result is 10 - 4 = 6.
            int successes = 0;
            for (int j = 0; j < c.n; ++j)
                if (u[used++] < drawnP) ++successes;
            const int expected = c.p <= 0.5f ? successes : c.n - successes;
            ASSERT_EQ(binomial_dev(c.p, c.n), static_cast<float>(expected)) << "p " << c.p << ", n " << c.n;
        }
        EXPECT_EQ(ran3(ran3Control), u[used]) << "p " << c.p << ", n " << c.n << ": uniforms consumed";
    }
}

TEST_F(DeviateTest, BinomialWithRareSuccessesCountsPoissonArrivalsCappedAtN) {
    // n = 25 with n p < 1 no longer counts trial by trial: it uses one uniform more than its result.
    struct Case {
        float p;
        int n;
    };
    // n times the drawn probability is 0.75, 0.9 and 0.6, all below 1; the last case draws
    // failures with probability 0.01.
    for (const Case c : {Case{0.03f, 25}, Case{0.001f, 900}, Case{0.99f, 60}}) {
        const float drawnP = c.p <= 0.5f ? c.p : static_cast<float>(1.0 - c.p);
        // n p is multiplied in float and only then widened; doing it in double could shift the
        // limit slightly.
        const double g = std::exp(-static_cast<double>(static_cast<float>(c.n) * drawnP));
        const std::vector<double> u = uniformsAfterSeed(40 * (c.n + 1));
        size_t used = 0;
        for (int draw = 0; draw < 40; ++draw) {
            double product = 1;
            // For n 25 and p 0.03 the limit is about 0.472: uniforms 0.9, 0.6 and 0.7 give 0.9,
            // 0.54 and 0.378, so the loop breaks at j = 2, two arrivals from three uniforms.
            int j = 0;
            for (; j <= c.n; ++j) {
                product *= u[used++];
                if (product < g) break;
            }
            // If no product falls below g, the loop ends with j = n + 1, which the cap brings back
            // to n.
            const int arrivals = std::min(j, c.n);
            const int expected = c.p <= 0.5f ? arrivals : c.n - arrivals;
            ASSERT_EQ(binomial_dev(c.p, c.n), static_cast<float>(expected)) << "p " << c.p << ", n " << c.n;
        }
        EXPECT_EQ(ran3(ran3Control), u[used]) << "p " << c.p << ", n " << c.n << ": uniforms consumed";
    }
}

TEST_F(DeviateTest, BinomialOfNoTrialsIsZero) {
    EXPECT_EQ(binomial_dev(0.3f, 0), 0.0f);
    EXPECT_EQ(binomial_dev(0.8f, 0), 0.0f);
}

TEST_F(DeviateTest, GammaOfSmallIntegerShapeIsMinusTheLogOfAProductOfUniforms) {
    for (const int shape : {1, 3, 5}) {
        const std::vector<double> u = uniformsAfterSeed(10 * shape + 1);
        size_t used = 0;
        for (int draw = 0; draw < 10; ++draw) {
            // Each -log(u) is an exponential deviate, and a sum of shape of them is gamma
            // distributed; taking the log of the product gives that sum with one logarithm.
            double product = 1;
            for (int j = 0; j < shape; ++j) product *= u[used++];
            ASSERT_DOUBLE_EQ(gamma_dev(shape), -std::log(product)) << "shape " << shape;
        }
        EXPECT_EQ(ran3(ran3Control), u[used]) << "shape " << shape << ": uniforms consumed";
    }
}

TEST_F(DeviateTest, GeometricOfCertainOrImpossibleFailureIsZeroWithoutADraw) {
    // p is the probability of a failure, so 1 would never reach a success; that case and the
    // values close to, at or below 0 all give 0.
    for (const double p : {1.0, 1e-11, 0.0, 9.9e-11, -0.5}) {
        const std::vector<double> u = uniformsAfterSeed(1);
        EXPECT_EQ(geometric_dev(p), 0) << "p " << p;
        EXPECT_EQ(ran3(ran3Control), u[0]) << "p " << p << " drew a uniform";
    }
}

// ---- Agreement with theory ----

TEST_F(DeviateTest, PoissonMeanAndVarianceEqualTheMeanOnBothSidesOfTwelve) {
    for (const float mean : {0.5f, 5.0f, 11.99f, 12.0f, 50.0f, 1000.0f}) {
        const auto s = sampleMoments(kDraws, [&] { return poisson_dev(mean); });
        expectMoments(s, mean, mean, "poisson " + std::to_string(mean));
    }
}

TEST_F(DeviateTest, PoissonStaysRightWhenItsMeanKeepsChanging) {
    // The models call it with changing means; each change must refresh what is cached for the mean.
    for (const auto& [a, b] : {std::pair{3.0f, 30.0f}, std::pair{20.0f, 40.0f}}) {
        std::vector<float> fromA, fromB;
        for (int i = 0; i < kDraws; ++i) {
            // The calls have to alternate, so the draws are stored first and handed to
            // sampleMoments afterwards.
            fromA.push_back(poisson_dev(a));
            fromB.push_back(poisson_dev(b));
        }
        size_t ia = 0, ib = 0;
        expectMoments(sampleMoments(kDraws, [&] { return fromA[ia++]; }), a, a,
                      "alternating " + std::to_string(a));
        expectMoments(sampleMoments(kDraws, [&] { return fromB[ib++]; }), b, b,
                      "alternating " + std::to_string(b));
    }
}

TEST_F(DeviateTest, BinomialMeanAndVarianceInEveryMethod) {
    // The waiting-time method for rare successes counts Poisson arrivals of mean n p (capped at n, which
    // is never reached here): its variance is n p, not n p (1 - p).
    struct Case {
        float p;
        int n;
        bool poissonArrivals;
        const char* method;
    };
    // 0.05 x 25 = 1.25 is the smallest n p in the table that no longer counts as rare; 0.01 x 50 =
    // 0.5 and 0.01 x 60 = 0.6 do.
    const Case cases[] = {
        {0.3f, 20, false, "counting"},
        {0.7f, 10, false, "counting, p above one half"},
        {0.01f, 50, true, "waiting times"},
        {0.99f, 60, true, "waiting times, p above one half"},
        {0.05f, 25, false, "rejection, small"},
        {0.3f, 100, false, "rejection"},
        {0.8f, 100, false, "rejection, p above one half"},
        {0.5f, 1000, false, "rejection, large"},
    };
    for (const Case& c : cases) {
        const auto s = sampleMoments(kDraws, [&] { return binomial_dev(c.p, c.n); });
        // Widening the float keeps its rounding, so theory is computed for the probability that
        // was passed and not for the decimal in the table.
        const double p = c.p;
        const double drawnP = std::min(p, 1 - p);
        // For p 0.99 and n 60 the arrivals have variance 60 x 0.01 = 0.6, where a true binomial
        // would have 0.594. The mean below uses p itself, since the result counts successes: 59.4.
        const double variance = c.poissonArrivals ? c.n * drawnP : c.n * p * (1 - p);
        expectMoments(s, c.n * p, variance, c.method);
    }
}

TEST_F(DeviateTest, BinomialStaysRightWhenItsParametersKeepChanging) {
    std::vector<float> first, second;
    for (int i = 0; i < kDraws; ++i) {
        first.push_back(binomial_dev(0.2f, 100));
        second.push_back(binomial_dev(0.4f, 300));
    }
    size_t i1 = 0, i2 = 0;
    const double p1 = 0.2f, p2 = 0.4f;
    expectMoments(sampleMoments(kDraws, [&] { return first[i1++]; }), 100 * p1, 100 * p1 * (1 - p1), "n 100");
    expectMoments(sampleMoments(kDraws, [&] { return second[i2++]; }), 300 * p2, 300 * p2 * (1 - p2),
                  "n 300");
}

TEST_F(DeviateTest, GammaMeanAndVarianceEqualTheShape) {
    // Integer shapes up to 5 multiply uniforms, larger ones use rejection, fractions add a GS deviate.
    for (const double shape : {0.3, 0.5, 1.0, 2.5, 3.0, 5.0, 6.0, 8.0, 25.5}) {
        const auto s = sampleMoments(kDraws, [&] { return gamma_dev(shape); });
        expectMoments(s, shape, shape, "gamma " + std::to_string(shape));
    }
    for (const int shape : {6, 12}) {
        const auto s = sampleMoments(kDraws, [&] { return igamma_dev(shape); });
        expectMoments(s, shape, shape, "igamma " + std::to_string(shape));
    }
}

TEST_F(DeviateTest, GammaWithADivisorHasShapeOverDivisorAsMean) {
    struct Case {
        double shape, divisor;
    };
    // Dividing a deviate by d divides its mean by d and its variance by d squared: shape 2 with
    // divisor 0.5 gives 4 and 8. The second divisor is 4000, for a mean of 0.0005.
    for (const Case c : {Case{2.0, 0.5}, Case{2.0, 2.0 / 5e-4}, Case{0.7, 3.0}}) {
        const auto s = sampleMoments(kDraws, [&] { return gamma_dev(c.shape, c.divisor); });
        expectMoments(s, c.shape / c.divisor, c.shape / (c.divisor * c.divisor),
                      "gamma " + std::to_string(c.shape) + " / " + std::to_string(c.divisor));
    }
}

TEST_F(DeviateTest, BetaMeanAndVarianceWithBothMethods) {
    struct Case {
        double a, b;
        const char* method;
    };
    // Johnk's method serves the cases with both shapes below 1; one shape of 1 or more, as in 0.5
    // and 4, goes to the gamma ratio. Beta(1, 1) is the uniform distribution, with variance 1/12.
    for (const Case c : {Case{0.5, 0.7, "Johnk"}, Case{0.3, 0.3, "Johnk"}, Case{2.0, 3.0, "gamma ratio"},
                         Case{0.5, 4.0, "gamma ratio"}, Case{1.0, 1.0, "gamma ratio"}}) {
        const auto s = sampleMoments(kDraws, [&] { return beta_dev(c.a, c.b); });
        const double sum = c.a + c.b;
        expectMoments(s, c.a / sum, c.a * c.b / (sum * sum * (sum + 1)), c.method);
    }
}

TEST_F(DeviateTest, GeometricCountsFailuresBeforeTheFirstSuccess) {
    // P(X >= k) = p^k: mean p / (1 - p), variance p / (1 - p)^2.
    for (const double p : {0.05, 0.3, 0.5, 0.9}) {
        const auto s = sampleMoments(kDraws, [&] { return geometric_dev(p); });
        expectMoments(s, p / (1 - p), p / ((1 - p) * (1 - p)), "geometric " + std::to_string(p));
    }
}

// ---- Known answers ----

TEST_F(DeviateTest, KnownAnswersAfterAFixedSeed) {
    // Recorded from this implementation. A stored run is only reproducible while every deviate rounds
    // exactly as it does now, so any change here must be deliberate.
    struct Case {
        const char* call;
        std::function<double()> draw;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"poisson_dev(5)", [] { return double(poisson_dev(5.0f)); }, {5, 7, 7, 8, 7, 5, 8, 3}},
        {"poisson_dev(12)", [] { return double(poisson_dev(12.0f)); }, {8, 13, 11, 11, 10, 20, 9, 17}},
        {"poisson_dev(50)", [] { return double(poisson_dev(50.0f)); }, {42, 53, 49, 49, 46, 47, 56, 44}},
        {"poisson_dev(1000)",
         [] { return double(poisson_dev(1000.0f)); },
         {966, 1013, 998, 999, 986, 988, 1028, 975}},
        {"binomial_dev(0.3, 20)", [] { return double(binomial_dev(0.3f, 20)); }, {4, 7, 6, 8, 7, 7, 9, 7}},
        {"binomial_dev(0.01, 50)", [] { return double(binomial_dev(0.01f, 50)); }, {0, 2, 1, 2, 1, 0, 1, 1}},
        {"binomial_dev(0.3, 100)",
         [] { return double(binomial_dev(0.3f, 100)); },
         {25, 31, 29, 29, 27, 28, 26, 27}},
        {"binomial_dev(0.8, 100)",
         [] { return double(binomial_dev(0.8f, 100)); },
         {79, 81, 81, 82, 82, 83, 74, 79}},
        {"binomial_dev(0.5, 1000)",
         [] { return double(binomial_dev(0.5f, 1000)); },
         {483, 506, 499, 499, 493, 494, 487, 490}},
        {"gamma_dev(0.5)",
         [] { return gamma_dev(0.5); },
         {0.0087438569108358819, 0.59610918547097702, 0.012067342185499836, 3.9120726095925269,
          0.24378161130508155, 1.4794971081589321, 1.6361316840020608, 0.044731556054957669}},
        {"gamma_dev(2.5)",
         [] { return gamma_dev(2.5); },
         {3.1839954387083611, 0.32121538405321259, 1.2253284437790162, 5.094333079778683, 1.9936415927043747,
          0.84730644199626337, 4.369018190246158, 0.055008919743466084}},
        {"gamma_dev(6)",
         [] { return gamma_dev(6.0); },
         {5.8801446169210383, 13.163989027306002, 3.6354971997447336, 9.0479147755749416, 5.3974824792460261,
          5.0241282260819338, 9.2931944490983938, 9.015423852854024}},
        {"gamma_dev(8)",
         [] { return gamma_dev(8.0); },
         {8.0277874824737143, 16.533485256855972, 5.4066040160437501, 11.726946068261382, 7.4641595356236037,
          7.0281756977939134, 12.013371018554816, 11.689004844711778}},
        {"gamma_dev(2, 0.5)",
         [] { return gamma_dev(2.0, 0.5); },
         {5.1757725064747682, 1.5585856382271219, 3.3931980042091299, 0.61829608373542555,
          0.83841194099719074, 7.2623155540394064, 1.9630936649478694, 1.0739401204114991}},
        {"beta_dev(0.5, 0.7)",
         [] { return beta_dev(0.5, 0.7); },
         {0.0066489963368942303, 0.72271174236777669, 0.049080356092849727, 0.20227364085269256,
          0.98998452525277514, 0.043609647265186277, 0.019514408483816848, 0.41118526330172744}},
        {"beta_dev(2, 3)",
         [] { return beta_dev(2.0, 3.0); },
         {0.68197523606765087, 0.77082234836459318, 0.78692228391723651, 0.4648562304108293,
          0.5419734562283065, 0.23030417454027735, 0.58350176687347832, 0.18974099502556424}},
        {"geometric_dev(0.3)", [] { return double(geometric_dev(0.3)); }, {2, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each row starts from the same seed, so rows can be added, removed or moved without
        // changing the others' values.
        resetRandomState();
        initialize_ran3(kSeed);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(c.draw(), c.values[i]) << c.call << ", draw " << i;
    }
}

// ---- Failures: logged as before, but the program goes on ----

TEST_F(DeviateTest, BadParametersThrowWithTheLoggedText) {
    struct Case {
        const char* call;
        std::function<void()> run;
        std::string logged;
    };
    const std::string gammaText = "\ngamma_dev: parameter must be positive\n";
    const std::string igammaText = "\nError: arg of igamma_dev was <1\n";
    const std::string betaText = "Error: bad shape or range for a beta variate - Exiting\n\n";
    // NaN is neither above nor below 0, so a test such as x <= 0 alone would let it through; the
    // call must still throw.
    const Case cases[] = {
        {"gamma_dev(0)", [] { gamma_dev(0.0); }, gammaText},
        {"gamma_dev(-1.5)", [] { gamma_dev(-1.5); }, gammaText},
        {"gamma_dev(NaN)", [] { gamma_dev(std::nan("")); }, gammaText},
        {"gamma_dev(2, 0)", [] { gamma_dev(2.0, 0.0); }, gammaText},
        {"gamma_dev(2, -1)", [] { gamma_dev(2.0, -1.0); }, gammaText},
        {"gamma_dev(0, 1)", [] { gamma_dev(0.0, 1.0); }, gammaText},
        {"igamma_dev(0)", [] { igamma_dev(0); }, igammaText},
        {"igamma_dev(-3)", [] { igamma_dev(-3); }, igammaText},
        {"beta_dev(0, 1)", [] { beta_dev(0.0, 1.0); }, betaText},
        {"beta_dev(1, -2)", [] { beta_dev(1.0, -2.0); }, betaText},
        {"beta_dev(0.5, 0)", [] { beta_dev(0.5, 0.0); }, betaText},
    };
    for (const Case& c : cases) {
        log.clear();
        // The exception carries the text without the newlines at its ends, while the log keeps
        // them, so both forms come from one string.
        std::string trimmed = c.logged.substr(c.logged.find_first_not_of('\n'));
        trimmed.erase(trimmed.find_last_not_of('\n') + 1);
        try {
            c.run();
            ADD_FAILURE() << c.call << " did not throw";
        } catch (const TException& e) {
            EXPECT_EQ(e.message(), trimmed) << c.call;
        }
        EXPECT_EQ(log.text(), c.logged) << c.call;
    }
}

TEST_F(DeviateTest, ABadDivisorIsRejectedBeforeAnythingIsDrawn) {
    const std::vector<double> u = uniformsAfterSeed(1);
    // The shape 2 is valid and would cost uniforms, so checking the divisor after drawing would
    // move the stream.
    EXPECT_THROW(gamma_dev(2.0, 0.0), TException);
    EXPECT_EQ(ran3(ran3Control), u[0]);
}

TEST(LnGammaTest, MatchesTheLibraryToFloatPrecision) {
    for (const float x : {0.1f, 0.5f, 1.0f, 1.5f, 2.0f, 3.7f, 12.0f, 13.0f, 101.0f, 1001.0f, 30001.0f}) {
        const double expected = std::lgamma(static_cast<double>(x));
        // The tolerance is absolute up to 1 and relative above. The log of gamma is 0 at 1 and 2,
        // where a relative one would demand an exact result; at 30001 it is about 279,000, which
        // allows about 0.056.
        EXPECT_NEAR(ln_gamma(x), expected, 2e-7 * std::max(1.0, std::fabs(expected))) << "x " << x;
    }
}

}  // namespace
}  // namespace vandrel
