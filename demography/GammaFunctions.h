// Gamma-distributed rates of DNA sites: the Wichmann-Hill gamma deviate, the special functions of the
// discrete gamma (Yang 1994), multinomial counts and the two ways of building per-site rates.
#pragma once

#include <span>
#include <vector>

#include "demography/FastRandom.h"
#include "demography/Random.h"

namespace vandrel {

// Gamma deviate of shape s and scale 1 from the Wichmann-Hill stream; logs and returns 0 when s <= 0.
double gamma_dev_wh(double s);

// ln Gamma(x) for x > 0 by Stirling's series, shifted up to x >= 7 first.
double ln_gamma_series(double x);

// Regularised lower incomplete gamma P(a, x), given lnGamma(a). 0 for x = 0; -1 for x < 0 or a <= 0.
double IncompleteGamma(double x, double a, double lnGammaA);

// z with P(Z < z) = p for a standard normal Z; -9999 when p or 1 - p is below 1e-20.
double point_normal(double p);

// x with P(X < x) = p for X chi-square with v degrees of freedom; -1 when p is outside
// [0.000002, 0.999998], v <= 0, or the incomplete gamma fails on the way.
double point_chi2(double p, double v);

struct DiscreteGammaCategories {
    std::vector<double> freq;  // share of each category, 1/K
    std::vector<double> rate;  // mean rate within each category
};

// K categories of equal probability of the gamma with shape a and rate b, each with its mean rate.
DiscreteGammaCategories discrete_gamma(double a, double b, int K);

// Counts of n draws over the categories of prob, from the Wichmann-Hill stream. prob holds plain
// probabilities, or cumulative ones when cumulative is true. Draws above the last cumulative
// probability fall in the last category, so the counts always add up to n.
// `uniform` gives the draws (the fast stream's in fast runs).
std::vector<int> MultiNomial(int n, std::span<const double> prob, bool cumulative = false,
                             double (*uniform)() = wh_uniform);

// Sorts a[first .. last] ascending in place.
void quick_sort(double a[], int first, int last);

// count rates, evenly spaced order statistics of a million gamma_dev(a) draws (ran3 stream), ascending.
// Throws TException when the sample cannot be allocated.
// With the fast generator the draws come from the fast stream.
std::vector<double> gamma_rates_by_sampling(int count, double a, Generator generator = Generator::Exact);

// count rates from K discrete gamma categories of mean 1 (or independent gamma_dev_wh(a)/a when K < 2),
// ascending; all 1 when a = 0. Throws TException when a work buffer cannot be allocated.
std::vector<double> gamma_rates_by_categories(int count, double a, int K,
                                              Generator generator = Generator::Exact);

// Forgets the shapes remembered by gamma_dev_wh (part of resetRandomState).
void resetGammaCaches();

}  // namespace vandrel
