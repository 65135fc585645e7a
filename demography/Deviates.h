// Poisson, binomial, gamma, beta and geometric deviates drawn from the ran3 stream.
// Poisson and binomial work in 32-bit floats, like the demographic counts they feed.
#pragma once

#include <cstdint>

#include "demography/Random.h"

namespace vandrel {

// ln Gamma(x) for x > 0 by the Lanczos series (gammln): float in and out, double inside.
float ln_gamma(float x);

// Poisson deviate of the given mean, as a float count. Draws with the caller's control value.
float poisson_dev(float mean, int32_t& idum = ran3Control);

// Binomial deviate: successes in n trials of probability pp, as a float count.
float binomial_dev(float pp, int n);

// Gamma deviate of shape a and scale 1. Throws TException when a <= 0.
double gamma_dev(double a);
// gamma_dev(a) / x, i.e. shape a and rate x. Throws TException when a <= 0 or x <= 0.
double gamma_dev(double a, double x);
// Gamma deviate of integer shape n >= 1. Throws TException when n < 1.
double igamma_dev(int n);

// Beta deviate of shapes a and b, in [0, 1]. Throws TException when a <= 0 or b <= 0.
double beta_dev(double a, double b);

// Failures before the first success when each trial fails with probability p: floor(ln u / ln p).
// 0 for p < 1e-10 and for p = 1.
int geometric_dev(double p);

// Forgets the Poisson and binomial caches (part of resetRandomState).
void resetDeviateCaches();

}  // namespace vandrel
