// Poisson, binomial, gamma, beta and geometric deviates drawn from the ran3 stream.
// Poisson and binomial work in 32-bit floats, like the demographic counts they feed.
#include "demography/Deviates.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "demography/FloatMath.h"
#include "util/Log.h"
#include "util/TException.h"

namespace vandrel {

namespace {

// The deviates are defined against C's math library, where every function takes and returns a double:
// a float argument is widened and the result rounded only when it is stored. These wrappers keep the
// float overloads of <cmath> out of the way so the float deviates round exactly where they always did.
double c_exp(double v) {
    return std::exp(v);
}
double c_log(double v) {
    return std::log(v);
}
double c_sqrt(double v) {
    return std::sqrt(v);
}

// Pi as the Poisson and binomial rejection methods have always used it; a closer value would move
// individual draws.
constexpr double PI = 3.141592654;

// Ahrens and Dieter's constants for the fractional part of a gamma shape.
constexpr double E = 2.718281828459045;
constexpr double INV_E = 0.36787944117144233;

// Routines without a control value of their own draw with a local 1, which never re-seeds.
double uniform() {
    int32_t control = 1;
    return ran3(control);
}

// The demographic models call the Poisson and binomial deviates over and over with the same parameters;
// these caches spare the logarithms and lnGamma in that case. A start value of -1 matches no real call.
struct PoissonCache {
    float oldMean = -1.0f;
    float g = 0.0f;  // e^-mean below 12, mean*ln(mean) - lnGamma(mean+1) from 12 on
    float sq = 0.0f;
    float alxm = 0.0f;
};

struct BinomialCache {
    int oldN = -1;
    float en = 0.0f;
    float oldg = 0.0f;  // lnGamma(n+1)
    float oldP = -1.0f;
    float pc = 0.0f;
    float plog = 0.0f;
    float pclog = 0.0f;
};

// The constants of the Poisson rejection for one mean.
struct PoissonConstants {
    float sq = 0, alxm = 0, g = 0;
    bool known = false;
};

// Every cache of the deviates, in one place so that one reset clears them all. The demographic models
// alternate between two means (growth, then emigrants), which defeats a single-entry cache; whole-number
// means up to the largest count keep their Poisson constants in a table.
struct DeviateCaches {
    PoissonCache poisson;
    BinomialCache binomial;
    std::vector<PoissonConstants> poissonByMean = std::vector<PoissonConstants>(32768);
    PoissonConstants otherMean;
};
DeviateCaches deviateCaches;

std::string trimLineFeeds(const std::string& text) {
    const auto first = text.find_first_not_of('\n');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of('\n') - first + 1);
}

// These failures used to end the program; the window may hold unsaved work, so they unwind instead,
// after writing the same line to the log.
[[noreturn]] void fail(const std::string& logged) {
    logStream() << logged << std::flush;
    throw TException(trimLineFeeds(logged));
}

// Ahrens and Dieter's GS method for a gamma deviate of shape f in (0, 1).
double gsDeviate(double f) {
    const double b = (f + E) * INV_E;
    for (;;) {
        const double p = b * uniform();
        if (p > 1) {
            const double x = -std::log((b - p) / f);
            if (uniform() <= std::pow(x, f - 1)) return x;
        } else {
            const double x = std::pow(p, 1 / f);
            if (uniform() <= std::exp(-x)) return x;
        }
    }
}

// floor() of a ratio of logarithms can be infinite (a uniform of exactly 0); an int cannot.
int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// lnGamma at the whole numbers the Poisson and binomial rejections evaluate it at (counts + 1), taken
// from a table of the very same function, so that results stay bit for bit those of ln_gamma.
constexpr int kLnGammaTableSize = 65537;
std::atomic<const float*> lnGammaTable{nullptr};

float lnGammaOfCount(float x);

// lnGamma(k + 1) for a whole k >= 0, as ln_gamma((float)(k + 1.0)) gives it. Inline: the rejection
// methods call it once or twice per trial.
inline float lnGammaOfWhole(float k) {
    const float* table = lnGammaTable.load(std::memory_order_acquire);
    if (table != nullptr && k < static_cast<float>(kLnGammaTableSize - 1)) [[likely]] {
        return table[static_cast<std::size_t>(k) + 1];
    }
    return lnGammaOfCount(static_cast<float>(k + 1.0));
}

// floor() of a count that is not negative: a truncation, since floats from 2^23 on are whole.
inline float floorCount(float v) {
    return v < 8388608.0f ? static_cast<float>(static_cast<int32_t>(v)) : v;
}

}  // namespace

float ln_gamma(float xx) {
    static constexpr double cof[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                      -1.231739572450155, 0.1208650973866179e-2, -0.5395239977e-5};
    const double x = xx;
    double y = xx;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (const double c : cof) ser += c / ++y;
    return static_cast<float>(-tmp + std::log(2.5066282746310005 * ser / x));
}

namespace {

float lnGammaOfCount(float x) {
    static const std::vector<float> values = [] {
        std::vector<float> v(kLnGammaTableSize);
        for (int i = 1; i < kLnGammaTableSize; ++i) v[i] = ln_gamma(static_cast<float>(i));
        return v;
    }();
    const float* table = values.data();
    lnGammaTable.store(table, std::memory_order_release);
    if (x >= 1.0f && x < static_cast<float>(kLnGammaTableSize)) {
        const auto i = static_cast<int>(x);
        if (static_cast<float>(i) == x) return table[static_cast<std::size_t>(i)];
    }
    return ln_gamma(x);
}

}  // namespace

namespace {

PoissonConstants computePoissonConstants(float xm) {
    PoissonConstants k;
    k.sq = static_cast<float>(c_sqrt(2.0 * xm));
    k.alxm = static_cast<float>(c_log(xm));
    k.g = xm * k.alxm - lnGammaOfCount(static_cast<float>(xm + 1.0));
    k.known = true;
    return k;
}

const PoissonConstants& poissonConstants(float xm) {
    const auto whole = static_cast<int32_t>(xm);
    if (xm < 32768.0f && static_cast<float>(whole) == xm) {
        PoissonConstants& k = deviateCaches.poissonByMean[static_cast<std::size_t>(whole)];
        if (!k.known) k = computePoissonConstants(xm);
        return k;
    }
    deviateCaches.otherMean = computePoissonConstants(xm);
    return deviateCaches.otherMean;
}

}  // namespace

float poisson_dev(float xm, int32_t& idum) {
    PoissonCache& c = deviateCaches.poisson;
    float em;
    if (xm < 12.0) {
        // Multiply uniforms until the product drops below e^-mean.
        if (xm != c.oldMean) {
            c.oldMean = xm;
            c.g = static_cast<float>(c_exp(-xm));
        }
        em = -1;
        float t = 1.0f;
        do {
            ++em;
            t = static_cast<float>(t * ran3(idum));
        } while (t > c.g);
    } else {
        // Rejection from a Lorentzian comparison function.
        if (xm != c.oldMean) {
            c.oldMean = xm;
            const PoissonConstants& k = poissonConstants(xm);
            c.sq = k.sq;
            c.alxm = k.alxm;
            c.g = k.g;
        }
        bool accepted;
        do {
            float y;
            do {
                y = tanToFloat(PI * ran3(idum));
                em = c.sq * y + xm;
            } while (em < 0.0);
            em = floorCount(em);
            const float exponent = em * c.alxm - lnGammaOfWhole(em) - c.g;
            accepted = atMostRoundedExp(ran3(idum), 0.9 * (1.0 + y * y), exponent);
        } while (!accepted);
    }
    return em;
}

float binomial_dev(float pp, int n) {
    const float p = static_cast<float>(pp <= 0.5 ? pp : 1.0 - pp);
    const float am = static_cast<float>(n) * p;
    float bnl;
    if (n < 25) {
        // Few trials: count them one by one.
        bnl = 0.0f;
        for (int j = 1; j <= n; ++j)
            if (uniform() < p) ++bnl;
    } else if (am < 1.0) {
        // Rare successes: waiting times of a Poisson process, capped at n.
        const float g = static_cast<float>(c_exp(-am));
        float t = 1.0f;
        int j;
        for (j = 0; j <= n; ++j) {
            t = static_cast<float>(t * uniform());
            if (t < g) break;
        }
        bnl = static_cast<float>(j <= n ? j : n);
    } else {
        // Rejection from a Lorentzian comparison function.
        BinomialCache& c = deviateCaches.binomial;
        if (n != c.oldN) {
            c.en = static_cast<float>(n);
            c.oldg = lnGammaOfCount(static_cast<float>(c.en + 1.0));
            c.oldN = n;
        }
        if (p != c.oldP) {
            c.pc = static_cast<float>(1.0 - p);
            c.plog = static_cast<float>(c_log(p));
            c.pclog = static_cast<float>(c_log(c.pc));
            c.oldP = p;
        }
        const float sq = static_cast<float>(c_sqrt(2.0 * am * c.pc));
        float em;
        bool accepted;
        do {
            float y;
            do {
                y = tanToFloat(PI * uniform());
                em = sq * y + am;
            } while (em < 0.0 || em >= (c.en + 1.0));
            em = floorCount(em);
            const float exponent =
                c.oldg - lnGammaOfWhole(em) - lnGammaOfWhole(c.en - em) + em * c.plog + (c.en - em) * c.pclog;
            accepted = atMostRoundedExp(uniform(), 1.2 * sq * (1.0 + y * y), exponent);
        } while (!accepted);
        bnl = em;
    }
    // Probabilities above one half were drawn as failures.
    if (p != pp) bnl = static_cast<float>(n) - bnl;
    return bnl;
}

double gamma_dev(double a) {
    if (!(a > 0)) fail("\ngamma_dev: parameter must be positive\n");
    const int n = static_cast<int>(std::floor(a));
    const double f = a - n;
    double r = 0.0;
    if (n > 0) {
        r = igamma_dev(n);
        if (f == 0.0) return r;
    }
    return r + gsDeviate(f);
}

double gamma_dev(double a, double x) {
    if (!(x > 0)) fail("\ngamma_dev: parameter must be positive\n");
    return gamma_dev(a) / x;
}

double igamma_dev(int n) {
    if (n < 1) fail("\nError: arg of igamma_dev was <1\n");
    if (n <= 5) {
        // Sum of n exponentials, as one logarithm of a product.
        double x = 1.0;
        for (int j = 1; j <= n; ++j) x *= uniform();
        return -std::log(x);
    }
    // Rejection from a Lorentzian for larger shapes, where the product would cost n draws.
    double x;
    double e;
    do {
        double y;
        double am;
        double s;
        do {
            double w1;
            double w2;
            do {
                w1 = 2.0 * uniform() - 1.0;
                w2 = 2.0 * uniform() - 1.0;
            } while (w1 * w1 + w2 * w2 > 1.0);
            y = w2 / w1;
            am = n - 1;
            s = std::sqrt(2.0 * am + 1.0);
            x = s * y + am;
        } while (x <= 0.0);
        e = (1.0 + y * y) * std::exp(am * std::log(x / am) - s * y);
    } while (uniform() > e);
    return x;
}

double beta_dev(double a, double b) {
    if (!(a > 0) || !(b > 0)) fail("Error: bad shape or range for a beta variate - Exiting\n\n");
    double x;
    double y;
    if (a >= 1 || b >= 1) {
        x = gamma_dev(a);
        y = gamma_dev(b);
    } else {
        // Johnk's method, efficient when both shapes are below 1.
        do {
            x = std::pow(uniform(), 1 / a);
            y = std::pow(uniform(), 1 / b);
        } while (x + y > 1);
    }
    return x / (x + y);
}

int geometric_dev(double p) {
    if (p < 1e-10 || p == 1) return 0;
    return clampToInt(std::floor(std::log(uniform()) / std::log(p)));
}

void resetDeviateCaches() {
    deviateCaches = DeviateCaches{};
}

}  // namespace vandrel
