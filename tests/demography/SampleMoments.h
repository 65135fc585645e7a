// Checks a sample of a random deviate against the mean and variance theory gives it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vandrel::test {

// Allowed distance from theory, in standard errors. The seeds are fixed, so the checks are deterministic;
// at four standard errors a correct deviate passes every one of them with room to spare, and a deviate
// off by a few percent fails.
inline constexpr double kStandardErrors = 4.0;

struct SampleMoments {
    int n = 0;
    double mean = 0;
    double variance = 0;       // with divisor n
    double fourthCentral = 0;  // for the standard error of the variance
};

template <class Draw>
SampleMoments sampleMoments(int n, Draw&& draw) {
    // Shifting by the first value keeps the sums well conditioned for large means.
    double shift = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(draw());
        if (i == 0) shift = x;
        const double d = x - shift;
        s1 += d;
        s2 += d * d;
        s3 += d * d * d;
        s4 += d * d * d * d;
    }
    const double m1 = s1 / n, m2 = s2 / n, m3 = s3 / n, m4 = s4 / n;
    SampleMoments out;
    out.n = n;
    out.mean = shift + m1;
    out.variance = m2 - m1 * m1;
    out.fourthCentral = m4 - 4 * m1 * m3 + 6 * m1 * m1 * m2 - 3 * m1 * m1 * m1 * m1;
    return out;
}

// The mean's standard error comes from the theoretical variance; the variance's from the sample's
// fourth central moment, (mu4 - sigma^4) / n.
inline void expectMoments(const SampleMoments& s, double mean, double variance, const std::string& what) {
    const double seMean = std::sqrt(variance / s.n);
    const double seVariance = std::sqrt((s.fourthCentral - s.variance * s.variance) / s.n);
    EXPECT_NEAR(s.mean, mean, kStandardErrors * seMean) << what << ": mean";
    EXPECT_NEAR(s.variance, variance, kStandardErrors * seVariance) << what << ": variance";
}

}  // namespace vandrel::test
