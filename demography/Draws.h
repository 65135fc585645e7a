// What the simulations' loops draw, from either stream. The loops take one of these as a template
// parameter, so that each stream's calls are made directly: the exact one's code is the very code
// the loops had before there was a choice, and the fast one pays no dispatch per draw.
#pragma once

#include <cstdint>

#include "demography/Deviates.h"
#include "demography/FastDeviates.h"
#include "demography/FastRandom.h"
#include "demography/Random.h"
#include "util/TException.h"

namespace vandrel {

// ran3 and its deviates, bit for bit.
struct ExactDraws {
    static constexpr Generator kind = Generator::Exact;
    double uniform() const { return ran3(ran3Control); }
    float poissonOfCount(int16_t mean) const { return poisson_dev(static_cast<float>(mean), ran3Control); }
    float poisson(float mean) const { return poisson_dev(mean, ran3Control); }
    float binomial(float p, int n) const { return binomial_dev(p, n); }
    double gamma(double shape, double rate) const { return gamma_dev(shape, rate); }
    double beta(double a, double b) const { return beta_dev(a, b); }
    int geometric(double p) const { return geometric_dev(p); }
};

// The fast stream and its samplers, exact in distribution. Holds the stream it draws from: a loop
// may draw from a copy of its own and put it back when it is done.
struct FastDraws {
    static constexpr Generator kind = Generator::Fast;
    Xoshiro256pp& stream;
    double uniform() { return stream.uniform(); }
    float poissonOfCount(int16_t mean) { return static_cast<float>(fastPoissonOfCount(stream, mean)); }
    float poisson(float mean) { return static_cast<float>(fastPoisson(stream, mean)); }
    float binomial(float p, int n) { return static_cast<float>(fastBinomial(stream, n, p)); }
    double gamma(double shape, double rate) {
        if (!(rate > 0)) throw TException("gamma_dev: parameter must be positive");
        return fastGamma(stream, shape) / rate;
    }
    double beta(double a, double b) { return fastBeta(stream, a, b); }
    int geometric(double p) { return fastGeometric(stream, p); }
};

// Calls work(draws) with the draws of `generator`; the fast stream is worked on in a copy that
// goes back to the process-wide one however the work ends.
template <class Work>
decltype(auto) withDraws(Generator generator, Work&& work) {
    if (generator != Generator::Fast) {
        ExactDraws exact;
        return work(exact);
    }
    struct PutBack {
        Xoshiro256pp local = fastStream;
        ~PutBack() { fastStream = local; }
    } copy;
    FastDraws fast{copy.local};
    return work(fast);
}

}  // namespace vandrel
