// Seeds of the draws of a study.
#include "demography/DrawSeed.h"

#include "demography/FastRandom.h"
#include "demography/Random.h"

namespace vandrel {

namespace {

// SplitMix64's finaliser: every input bit reaches every output bit.
uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

int32_t drawSeed(int32_t runSeed, int64_t draw) {
    const uint64_t hashed =
        mix(mix(static_cast<uint64_t>(static_cast<uint32_t>(runSeed))) ^ static_cast<uint64_t>(draw));
    // 2^64 is so much larger than the range that the remainder's bias is below 1e-10.
    return static_cast<int32_t>(hashed % static_cast<uint64_t>(maxStreamSeed)) + 1;
}

void seedDrawStreams(int32_t seed) {
    resetRandomState();
    initialize_ran3(-seed);
    // The fast stream takes the draw's seed as a run takes its own.
    seedFastStream(static_cast<uint64_t>(seed));
}

}  // namespace vandrel
