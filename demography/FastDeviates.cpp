// Hörmann, W. (1993). The transformed rejection method for generating Poisson random variables.
// Insurance: Mathematics and Economics 12, 39-45 (PTRS); and The generation of binomial random
// variates. Journal of Statistical Computation and Simulation 46, 101-110 (BTRS). Marsaglia, G. and
// Tsang, W. W. (2000). A simple method for generating gamma variables. ACM TOMS 26, 363-372.
#include "demography/FastDeviates.h"

#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "util/TException.h"

namespace vandrel {

namespace {

constexpr int64_t kLogFactorialTable = 1 << 16;

const std::vector<double>& logFactorials() {
    static const std::vector<double> table = [] {
        std::vector<double> t(kLogFactorialTable);
        for (int64_t k = 0; k < kLogFactorialTable; ++k) t[std::size_t(k)] = std::lgamma(double(k) + 1);
        return t;
    }();
    return table;
}

// floor without libm's call: the rejection loops take one per try.
inline double floorOf(double x) {
    if (!(std::fabs(x) < 0x1.0p52)) return std::floor(x);
    const auto whole = static_cast<double>(static_cast<int64_t>(x));
    return whole > x ? whole - 1 : whole;
}

// Below this mean the Poisson is drawn by inversion, from it on by PTRS (which needs a mean of at
// least 10); the binomial likewise by its mean n·p with p <= 1/2.
constexpr double kRejectionFrom = 10;

// The constants of PTRS for one mean.
struct PoissonTerms {
    double mean = -1, b = 0, a = 0, vr = 0, logMean = 0, inverseAlpha = 0;
    double expMinusMean = 0;  // for inversion
};

PoissonTerms poissonTerms(double mean) {
    PoissonTerms t;
    t.mean = mean;
    if (mean < kRejectionFrom) {
        t.expMinusMean = std::exp(-mean);
        return t;
    }
    const double root = std::sqrt(mean);
    t.b = 0.931 + 2.53 * root;
    t.a = -0.059 + 0.02483 * t.b;
    t.vr = 0.9277 - 3.6224 / (t.b - 2);
    t.logMean = std::log(mean);
    t.inverseAlpha = 1.1239 + 1.1328 / (t.b - 3.4);
    return t;
}

// Sequential search from 0: one uniform, about mean + 1 steps. A uniform beyond what rounding
// lets the sum of the probabilities reach is drawn again.
int64_t poissonByInversion(Xoshiro256pp& g, const PoissonTerms& t) {
    for (;;) {
        double u = g.uniform();
        double p = t.expMinusMean;
        int64_t k = 0;
        while (u > p && k < 1000) {
            u -= p;
            ++k;
            p *= t.mean / static_cast<double>(k);
        }
        if (u <= p) return k;
    }
}

int64_t poissonByRejection(Xoshiro256pp& g, const PoissonTerms& t) {
    for (;;) {
        const double u = g.uniform() - 0.5;
        const double v = g.uniform();
        const double us = 0.5 - std::fabs(u);
        const double k = floorOf((2 * t.a / us + t.b) * u + t.mean + 0.43);
        if (us >= 0.07 && v <= t.vr) return static_cast<int64_t>(k);
        if (!(k >= 0) || (us < 0.013 && v > us)) continue;
        const auto whole = static_cast<int64_t>(k);
        if (std::log(v * t.inverseAlpha / (t.a / (us * us) + t.b)) <=
            -t.mean + k * t.logMean - logFactorial(whole))
            return whole;
    }
}

int64_t poissonWith(Xoshiro256pp& g, const PoissonTerms& t) {
    return t.mean < kRejectionFrom ? poissonByInversion(g, t) : poissonByRejection(g, t);
}

// The distribution functions of the whole means below 10, up to where they reach 1 within the
// uniforms' grain of 2^-53 (at 47, 1 - P(X <= 47) < 10^-18 for the mean 9): one uniform and a
// short scan instead of a product per step.
constexpr int kSmallSupport = 48;
using SmallCdf = std::array<double, kSmallSupport>;

SmallCdf smallCdf(int mean) {
    SmallCdf cdf{};
    double p = std::exp(-double(mean)), sum = 0;
    for (int k = 0; k < kSmallSupport; ++k) {
        sum += p;
        cdf[std::size_t(k)] = sum;
        p *= mean / double(k + 1);
    }
    cdf.back() = 1;
    return cdf;
}

const std::array<SmallCdf, 10>& smallCdfs() {
    static const std::array<SmallCdf, 10> tables = [] {
        std::array<SmallCdf, 10> t{};
        for (int mean = 1; mean < 10; ++mean) t[std::size_t(mean)] = smallCdf(mean);
        return t;
    }();
    return tables;
}

int64_t poissonOfSmallCount(Xoshiro256pp& g, int32_t mean) {
    const SmallCdf& cdf = smallCdfs()[std::size_t(mean)];
    const double u = g.uniform();
    std::size_t k = 0;
    while (u > cdf[k]) ++k;
    return static_cast<int64_t>(k);
}

// The terms of every whole mean the models have asked for; a mean of -1 marks an empty entry.
struct FastCaches {
    std::vector<PoissonTerms> byCount;
};
FastCaches fastCaches;

// (1 - p)^n, given q = 1 - p: by squaring for the few trials of a split (at most 2 log2 n roundings,
// against two calls into libm), through log1p beyond, where the rounding of q would weigh.
double noSuccess(double q, double p, int32_t n) {
    if (n > 64) return std::exp(n * std::log1p(-p));
    double result = 1, power = q;
    for (auto e = static_cast<uint32_t>(n); e != 0; e >>= 1) {
        if (e & 1) result *= power;
        power *= power;
    }
    return result;
}

// Inversion from 0 for n p < 10 (p <= 1/2): one uniform and about n p + 1 steps.
int32_t binomialByInversion(Xoshiro256pp& g, int32_t n, double p) {
    // No success is the likeliest outcome by far when n p is small, as for the last neighbour of a
    // split, whose probability is 1 but for rounding: (1 - p)^n >= 1 - n p spares its logarithm.
    const double first = g.uniform();
    if (first <= 1 - n * p) return 0;
    const double q = 1 - p;
    const double s = p / q;
    const double a = (n + 1) * s;
    const double none = noSuccess(q, p, n);
    for (bool drawn = true;; drawn = false) {
        double u = drawn ? first : g.uniform();
        double f = none;
        int32_t x = 0;
        while (u > f && x < n) {
            u -= f;
            ++x;
            f *= a / x - s;
        }
        if (u <= f) return x;
    }
}

// BTRS for n p >= 10 (p <= 1/2). The acceptance test compares the hat with the exact ratio of
// the probabilities of k and of the mode m: a product near the mode, ln-factorials beyond.
int32_t binomialByRejection(Xoshiro256pp& g, int32_t n, double p) {
    const double q = 1 - p;
    const double spq = std::sqrt(n * p * q);
    const double b = 1.15 + 2.53 * spq;
    const double a = -0.0873 + 0.0248 * b + 0.01 * p;
    const double c = n * p + 0.5;
    const double vr = 0.92 - 4.2 / b;
    double alpha = 0, odds = 0, logOdds = 0, atMode = 0;
    int32_t m = 0;
    bool slowPathReady = false, logsReady = false;
    for (;;) {
        const double u = g.uniform() - 0.5;
        const double v = g.uniform();
        const double us = 0.5 - std::fabs(u);
        const double k = floorOf((2 * a / us + b) * u + c);
        if (!(k >= 0) || k > n) continue;
        const auto whole = static_cast<int32_t>(k);
        if (us >= 0.07 && v <= vr) return whole;
        if (!slowPathReady) {
            alpha = (2.83 + 5.1 / b) * spq;
            odds = p / q;
            m = static_cast<int32_t>(std::floor((n + 1) * p));
            slowPathReady = true;
        }
        const double hat = v * alpha / (a / (us * us) + b);
        // Near the mode the ratio P(k) / P(m) is a short product, which needs no logarithm:
        // for k > m it is the product over i = m+1 .. k of (n - i + 1) p / (i q), for k < m the
        // inverse of that over i = k+1 .. m; hat <= ratio is tested as hat * below <= above.
        const int32_t distance = whole > m ? whole - m : m - whole;
        if (distance <= 15) {
            double grows = 1, falls = 1;
            const int32_t from = std::min(whole, m), to = std::max(whole, m);
            for (int32_t i = from + 1; i <= to; ++i) {
                grows *= double(n - i + 1) * odds;
                falls *= double(i);
            }
            if (whole >= m ? hat * falls <= grows : hat * grows <= falls) return whole;
            continue;
        }
        if (!logsReady) {
            logOdds = std::log(odds);
            atMode = logFactorial(m) + logFactorial(n - m);
            logsReady = true;
        }
        if (std::log(hat) <=
            atMode - logFactorial(whole) - logFactorial(n - whole) + double(whole - m) * logOdds)
            return whole;
    }
}

}  // namespace

double logFactorial(int64_t k) {
    if (k < kLogFactorialTable) return logFactorials()[std::size_t(k)];
    return std::lgamma(double(k) + 1);
}

int64_t fastPoisson(Xoshiro256pp& g, double mean) {
    if (!(mean > 0)) return 0;
    if (mean > 1e15) throw TException("A Poisson mean of " + std::to_string(mean) + " is beyond any count!");
    return poissonWith(g, poissonTerms(mean));
}

int64_t fastPoissonOfCount(Xoshiro256pp& g, int32_t mean) {
    if (mean <= 0) return 0;
    if (mean < kRejectionFrom) return poissonOfSmallCount(g, mean);
    std::vector<PoissonTerms>& table = fastCaches.byCount;
    if (static_cast<std::size_t>(mean) >= table.size()) [[unlikely]] {
        if (mean > 65535) return poissonWith(g, poissonTerms(mean));
        table.resize(std::size_t(mean) + 1);
    }
    PoissonTerms& t = table[std::size_t(mean)];
    if (t.mean < 0) [[unlikely]]
        t = poissonTerms(mean);
    return poissonWith(g, t);
}

int32_t fastBinomial(Xoshiro256pp& g, int32_t n, double p) {
    if (n <= 0 || !(p > 0)) return 0;
    if (p >= 1) return n;
    const bool failures = p > 0.5;
    const double drawn = failures ? 1 - p : p;
    const int32_t x =
        n * drawn < kRejectionFrom ? binomialByInversion(g, n, drawn) : binomialByRejection(g, n, drawn);
    return failures ? n - x : x;
}

double fastNormal(Xoshiro256pp& g) {
    for (;;) {
        const double x = 2 * g.uniform() - 1;
        const double y = 2 * g.uniform() - 1;
        const double s = x * x + y * y;
        if (s > 0 && s < 1) return x * std::sqrt(-2 * std::log(s) / s);
    }
}

double fastExponential(Xoshiro256pp& g) {
    return -std::log(g.uniformPositive());
}

double fastGamma(Xoshiro256pp& g, double a) {
    if (!(a > 0)) throw TException("gamma_dev: parameter must be positive");
    if (a < 1) return fastGamma(g, a + 1) * std::pow(g.uniformPositive(), 1 / a);
    const double d = a - 1.0 / 3;
    const double c = 1 / std::sqrt(9 * d);
    for (;;) {
        const double x = fastNormal(g);
        double v = 1 + c * x;
        if (v <= 0) continue;
        v = v * v * v;
        const double u = g.uniformPositive();
        const double x2 = x * x;
        if (u < 1 - 0.0331 * x2 * x2) return d * v;
        if (std::log(u) < 0.5 * x2 + d * (1 - v + std::log(v))) return d * v;
    }
}

double fastBeta(Xoshiro256pp& g, double a, double b) {
    if (!(a > 0) || !(b > 0)) throw TException("Error: bad shape or range for a beta variate");
    const double x = fastGamma(g, a);
    const double y = fastGamma(g, b);
    return x / (x + y);
}

int fastGeometric(Xoshiro256pp& g, double p) {
    if (p < 1e-10 || p == 1) return 0;
    const double v = std::floor(std::log(g.uniformPositive()) / std::log(p));
    return v >= double(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

void resetFastDeviateCaches() {
    fastCaches = FastCaches{};
}

}  // namespace vandrel
