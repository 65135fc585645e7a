// The fast uniform stream, xoshiro256++ (Blackman and Vigna), for runs that ask for speed instead of
// the exact stream: 2^256 - 1 period, every output a 64-bit word, no table to refill.
#pragma once

#include <cstdint>

namespace vandrel {

// Which stream a simulation draws from: the exact one (ran3 and its deviates, bit for bit as ever)
// or the fast one (xoshiro256++ and samplers exact in distribution).
enum class Generator : uint8_t { Exact = 0, Fast = 1 };

// "exact" or "fast".
constexpr const char* generatorName(Generator generator) {
    return generator == Generator::Fast ? "fast" : "exact";
}

// One step of splitmix64: seeds the fast stream's words, so that any seed, 0 included, gives a
// state that is not all zero and seeds that differ by one give unrelated streams.
inline uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

class Xoshiro256pp {
public:
    explicit Xoshiro256pp(uint64_t seed = 0) { reseed(seed); }
    void reseed(uint64_t seed) {
        for (uint64_t& word : s_) word = splitmix64(seed);
    }

    uint64_t next() {
        const uint64_t result = rotl(s_[0] + s_[3], 23) + s_[0];
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // A multiple of 2^-53 in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // A multiple of 2^-53 in (0, 1]: safe under a logarithm.
    double uniformPositive() { return static_cast<double>((next() >> 11) + 1) * 0x1.0p-53; }

    bool operator==(const Xoshiro256pp&) const = default;

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

// The fast stream, process-wide like ran3: seeded by a World's first simulation in fast mode.
inline Xoshiro256pp fastStream;

// Seeds the fast stream from a run's seed (or a seed derived from it).
inline void seedFastStream(uint64_t seed) {
    fastStream.reseed(seed);
}

}  // namespace vandrel
