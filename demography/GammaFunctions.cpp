// Gamma-distributed rates of DNA sites: the Wichmann-Hill gamma deviate, the special functions of the
// discrete gamma (Yang 1994), multinomial counts and the two ways of building per-site rates.
#include "demography/GammaFunctions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <ostream>

#include "demography/Deviates.h"
#include "demography/FastDeviates.h"
#include "demography/Random.h"
#include "util/Log.h"
#include "util/TException.h"

namespace vandrel {

namespace {

// gamma_dev_wh remembers the derived constants of the last shape on each side of 1. The start shapes
// (10 below 1, 0 above 1) can never be asked for on that side, so the first call always fills them.
struct SmallShapeCache {
    double ss = 10;
    double a = 0;
    double p = 0;
    double uf = 0;
    double d = 0;
};
struct LargeShapeCache {
    double ss = 0;
    double b = 0;
    double h = 0;
};
struct GammaWhCaches {
    SmallShapeCache small;
    LargeShapeCache large;
};
GammaWhCaches gammaWhCaches;

constexpr int RATE_SAMPLE_SIZE = 1000000;
constexpr const char* MEMORY_ERROR = "Memory allocation error, exiting ...\n";

// Running out of memory for the rate buffers used to end the program; now the user keeps the window.
[[noreturn]] void memoryFailure() {
    logStream() << MEMORY_ERROR << std::flush;
    throw TException("Memory allocation error, exiting ...");
}

// Shapes below 1: the switching method, with a cut-off under which the deviate is taken as 0.
double gammaSmallShape(double s) {
    SmallShapeCache& c = gammaWhCaches.small;
    if (s != c.ss) {
        const double tiny = 1e-37;
        c.a = 1 - s;
        c.p = c.a / (c.a + s * std::exp(-c.a));
        c.uf = c.p * std::pow(tiny / c.a, s);
        c.d = c.a * std::log(c.a);
        c.ss = s;
    }
    for (;;) {
        double r = wh_uniform();
        double x;
        double w;
        if (r > c.p) {
            x = c.a - std::log((1 - r) / (1 - c.p));
            w = c.a * std::log(x) - c.d;
        } else if (r > c.uf) {
            x = c.a * std::pow(r / c.p, 1 / s);
            w = x;
        } else {
            return 0;
        }
        r = wh_uniform();
        if (1 - r <= w && r > 0)
            if (r * (w + 1) >= 1 || -std::log(r) <= w) continue;
        return x;
    }
}

// Shapes above 1: Best's (1978) rejection from a t distribution with 2 degrees of freedom.
double gammaLargeShape(double s) {
    LargeShapeCache& c = gammaWhCaches.large;
    if (s != c.ss) {
        c.b = s - 1;
        c.h = std::sqrt(3 * s - 0.75);
        c.ss = s;
    }
    for (;;) {
        double r = wh_uniform();
        const double g = r - r * r;
        const double f = (r - 0.5) * c.h / std::sqrt(g);
        const double x = c.b + f;
        if (x <= 0) continue;
        r = wh_uniform();
        const double d = 64 * r * r * g * g * g;
        if (d * x < x - 2 * f * f || std::log(d) < 2 * (c.b * std::log(x / c.b) - f)) return x;
    }
}

}  // namespace

double gamma_dev_wh(double s) {
    if (s <= 0) {
        logStream() << "jgl gamma..\n";
        return 0;
    }
    if (s < 1) return gammaSmallShape(s);
    if (s > 1) return gammaLargeShape(s);
    return -std::log(wh_uniform());
}

double ln_gamma_series(double x) {
    // Stirling's series is accurate from 7 on; below, climb there and divide the product back out.
    double f = 0;
    if (x < 7) {
        f = 1;
        double z = x - 1;
        while (++z < 7) f *= z;
        x = z;
        f = -std::log(f);
    }
    const double z = 1 / (x * x);
    return f + (x - 0.5) * std::log(x) - x + .918938533204673 +
           (((-.000595238095238 * z + .000793650793651) * z - .002777777777778) * z + .083333333333333) / x;
}

double IncompleteGamma(double x, double a, double lnGammaA) {
    const double accurate = 1e-8;
    const double overflow = 1e30;
    if (x == 0) return 0;
    if (x < 0 || a <= 0) return -1;

    const double factor = std::exp(a * std::log(x) - x - lnGammaA);
    if (!(x > 1 && x >= a)) {
        // Series expansion.
        double gin = 1;
        double term = 1;
        double rn = a;
        do {
            rn++;
            term *= x / rn;
            gin += term;
        } while (term > accurate);
        return gin * (factor / a);
    }
    // Continued fraction, its numerators and denominators rescaled whenever they grow too large.
    double ca = 1 - a;
    double b = ca + x + 1;
    double term = 0;
    double pn[6] = {1, x, x + 1, x * b, 0, 0};
    double gin = pn[2] / pn[3];
    for (;;) {
        ca++;
        b += 2;
        term++;
        const double an = ca * term;
        for (int i = 0; i < 2; i++) pn[i + 4] = b * pn[i + 2] - an * pn[i];
        if (pn[5] != 0) {
            const double rn = pn[4] / pn[5];
            const double dif = std::fabs(gin - rn);
            if (dif <= accurate && dif <= accurate * rn) return 1 - factor * gin;
            gin = rn;
        }
        for (int i = 0; i < 4; i++) pn[i] = pn[i + 2];
        if (std::fabs(pn[4]) >= overflow)
            for (int i = 0; i < 4; i++) pn[i] /= overflow;
    }
}

double point_normal(double p) {
    // Odeh and Evans' rational approximation in sqrt(-2 ln p).
    const double a0 = -.322232431088, a1 = -1, a2 = -.342242088547, a3 = -.0204231210245;
    const double a4 = -.453642210148e-4, b0 = .0993484626060, b1 = .588581570495;
    const double b2 = .531103462366, b3 = .103537752850, b4 = .0038560700634;

    const double p1 = (p < 0.5 ? p : 1 - p);
    if (p1 < 1e-20) return -9999;
    const double y = std::sqrt(std::log(1 / (p1 * p1)));
    const double z =
        y + ((((y * a4 + a3) * y + a2) * y + a1) * y + a0) / ((((y * b4 + b3) * y + b2) * y + b1) * y + b0);
    return (p < 0.5 ? -z : z);
}

double point_chi2(double p, double v) {
    // Best and Roberts: a starting approximation, refined by seventh-order Taylor steps.
    const double e = .5e-6;
    const double aa = .6931471806;
    if (p < .000002 || p > .999998 || v <= 0) return -1;

    const double g = ln_gamma_series(v / 2);
    const double xx = v / 2;
    const double c = xx - 1;
    double ch;
    if (v < -1.24 * std::log(p)) {
        // Small p for the degrees of freedom.
        ch = std::pow((p * xx * std::exp(g + xx * aa)), 1 / xx);
        if (ch - e < 0) return ch;
    } else if (v <= .32) {
        // Few degrees of freedom: Newton steps on an approximation of ln(1 - p).
        ch = 0.4;
        const double a = std::log(1 - p);
        double q;
        do {
            q = ch;
            const double p1 = 1 + ch * (4.67 + ch);
            const double p2 = ch * (6.73 + ch * (6.66 + ch));
            const double t = -0.5 + (4.67 + 2 * ch) / p1 - (6.73 + ch * (13.32 + 3 * ch)) / p2;
            ch -= (1 - std::exp(a + g + .5 * ch + c * aa) * p2 / p1) / t;
        } while (std::fabs(q / ch - 1) - .01 > 0);
    } else {
        // Wilson and Hilferty, or a tail formula when that lands too far out.
        const double x = point_normal(p);
        const double p1 = 0.222222 / v;
        ch = v * std::pow((x * std::sqrt(p1) + 1 - p1), 3.0);
        if (ch > 2.2 * v + 6) ch = -2 * (std::log(1 - p) - c * std::log(.5 * ch) + g);
    }
    double q;
    do {
        q = ch;
        const double p1 = .5 * ch;
        double t = IncompleteGamma(p1, xx, g);
        if (t < 0) {
            logStream() << "\nerr IncompleteGamma\n";
            return -1;
        }
        const double p2 = p - t;
        t = p2 * std::exp(xx * aa + g + p1 - c * std::log(ch));
        const double b = t / ch;
        const double a = 0.5 * t - b * c;
        const double s1 = (210 + a * (140 + a * (105 + a * (84 + a * (70 + 60 * a))))) / 420;
        const double s2 = (420 + a * (735 + a * (966 + a * (1141 + 1278 * a)))) / 2520;
        const double s3 = (210 + a * (462 + a * (707 + 932 * a))) / 2520;
        const double s4 = (252 + a * (672 + 1182 * a) + c * (294 + a * (889 + 1740 * a))) / 5040;
        const double s5 = (84 + 264 * a + c * (175 + 606 * a)) / 2520;
        const double s6 = (120 + c * (346 + 127 * c)) / 5040;
        ch += t * (1 + 0.5 * t * s2 - b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6))))));
    } while (std::fabs(q / ch - 1) > e);
    return ch;
}

DiscreteGammaCategories discrete_gamma(double a, double b, int K) {
    DiscreteGammaCategories out;
    if (K < 1) return out;
    out.freq.assign(K, 0.0);
    out.rate.assign(K, 0.0);
    std::vector<double>& freq = out.freq;
    std::vector<double>& rate = out.rate;
    const double factor = a / b * K;
    const double lnga1 = ln_gamma_series(a + 1);

    // Cut points between categories of equal probability...
    for (int i = 0; i < K - 1; i++) freq[i] = point_chi2((i + 1.0) / K, 2.0 * a) / (2.0 * b);
    // ...and the share of the mean that lies below each of them.
    for (int i = 0; i < K - 1; i++) freq[i] = IncompleteGamma(freq[i] * b, a + 1, lnga1);
    rate[0] = freq[0] * factor;
    // One category holds the whole mean; with more, the last one gets what lies above the last cut.
    rate[K - 1] = (1 - (K >= 2 ? freq[K - 2] : 0.0)) * factor;
    for (int i = 1; i < K - 1; i++) rate[i] = (freq[i] - freq[i - 1]) * factor;
    for (int i = 0; i < K; i++) freq[i] = 1.0 / K;
    return out;
}

std::vector<int> MultiNomial(int n, std::span<const double> prob, bool cumulative, double (*uniform)()) {
    const int ncat = static_cast<int>(prob.size());
    std::vector<int> nobs(prob.size(), 0);
    if (ncat == 0) return nobs;

    std::vector<double> pcdf(prob.begin(), prob.end());
    if (!cumulative)
        for (int i = 1; i < ncat; i++) pcdf[i] = pcdf[i - 1] + prob[i];
    if (std::fabs(pcdf[ncat - 1] - 1) > 1e-5) logStream() << "sum P!=1 in MultiNomial\n";

    // With many categories, start the search from the last category below the fifth the draw lies in.
    const int ncrude = 5;
    const bool crude = ncat > 20;
    int lcrude[ncrude] = {0, 0, 0, 0, 0};
    if (crude) {
        int i = 0;
        for (int j = 1; j < ncrude; j++) {
            while (i < ncat - 1 && pcdf[i] < static_cast<double>(j) / ncrude) i++;
            lcrude[j] = std::max(i - 1, 0);
        }
    }
    for (int k = 0; k < n; k++) {
        const double r = uniform();
        int j = 0;
        if (crude) {
            int fifth = 0;
            while (fifth < ncrude - 1 && !(r < (fifth + 1.) / ncrude)) fifth++;
            j = lcrude[fifth];
        }
        for (; j < ncat - 1; j++)
            if (r < pcdf[j]) break;
        nobs[j]++;
    }
    return nobs;
}

void quick_sort(double a[], int first, int last) {
    // The library's introspective quicksort: same order, without the quadratic worst case.
    if (first < last) std::sort(a + first, a + last + 1);
}

namespace {

double fastUniform() {
    return fastStream.uniform();
}

}  // namespace

std::vector<double> gamma_rates_by_sampling(int count, double a, Generator generator) {
    try {
        std::vector<double> rates(static_cast<size_t>(std::max(count, 0)), 0.0);
        if (count <= 0) return rates;
        std::vector<double> samples(RATE_SAMPLE_SIZE);
        if (generator == Generator::Fast) {
            for (double& s : samples) s = fastGamma(fastStream, a);
        } else {
            for (double& s : samples) s = gamma_dev(a);
        }
        quick_sort(samples.data(), 0, RATE_SAMPLE_SIZE - 1);
        // The midpoints of count equal slices of the sorted sample.
        const int d = RATE_SAMPLE_SIZE / count;
        for (int i = d / 2, j = 0; i < RATE_SAMPLE_SIZE && j < count; i += d, ++j) rates[j] = samples[i];
        return rates;
    } catch (const std::bad_alloc&) {
        memoryFailure();
    }
}

std::vector<double> gamma_rates_by_categories(int count, double a, int K, Generator generator) {
    try {
        std::vector<double> rates(static_cast<size_t>(std::max(count, 0)), 1.0);
        if (a == 0 || count <= 0) return rates;
        if (K < 2) {
            for (double& r : rates)
                r = (generator == Generator::Fast ? fastGamma(fastStream, a) : gamma_dev_wh(a)) / a;
        } else {
            const DiscreteGammaCategories categories = discrete_gamma(a, a, K);
            const std::vector<int> counts = MultiNomial(
                count, categories.freq, false, generator == Generator::Fast ? fastUniform : wh_uniform);
            size_t site = 0;
            for (int i = 0; i < K; i++)
                for (int k = 0; k < counts[i]; k++) rates[site++] = categories.rate[i];
        }
        quick_sort(rates.data(), 0, count - 1);
        return rates;
    } catch (const std::bad_alloc&) {
        memoryFailure();
    }
}

void resetGammaCaches() {
    gammaWhCaches = GammaWhCaches{};
}

}  // namespace vandrel
