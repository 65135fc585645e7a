// Deviates of the fast stream: exact in distribution (up to the 2^-53 grain of its uniforms) and
// fast for the parameters the models see. Small Poisson means and binomial means are drawn by
// inversion; larger ones by Hörmann's transformed rejection with squeeze (PTRS for the Poisson,
// BTRS for the binomial), whose acceptance test compares exact log-probabilities.
#pragma once

#include <cstdint>

#include "demography/FastRandom.h"

namespace vandrel {

// ln k! for k >= 0, from a table up to 2^16 and lgamma beyond.
double logFactorial(int64_t k);

// Poisson deviate of the given mean (0 for a mean <= 0 or not a number).
int64_t fastPoisson(Xoshiro256pp& g, double mean);
// The same for a whole mean, with its constants kept per mean: the demographic models draw
// about every count from 0 to K again and again.
int64_t fastPoissonOfCount(Xoshiro256pp& g, int32_t mean);

// Successes in n trials of probability p (0 when n <= 0 or p <= 0, n when p >= 1).
int32_t fastBinomial(Xoshiro256pp& g, int32_t n, double p);

// Standard normal (Marsaglia's polar method, one value of each pair).
double fastNormal(Xoshiro256pp& g);
// Exponential of rate 1.
double fastExponential(Xoshiro256pp& g);
// Gamma of shape a > 0 and scale 1 (Marsaglia and Tsang; shape below 1 through a + 1).
double fastGamma(Xoshiro256pp& g, double a);
// Beta of shapes a, b > 0, as a ratio of gammas.
double fastBeta(Xoshiro256pp& g, double a, double b);
// Failures before the first success when each trial fails with probability p; 0 for p < 1e-10
// and for p = 1, as the exact stream's geometric deviate.
int fastGeometric(Xoshiro256pp& g, double p);

// Forgets the constants kept per Poisson mean (part of resetRandomState).
void resetFastDeviateCaches();

}  // namespace vandrel
