/*
 * Keeps the states of the random streams: seeds and refills the 55-entry subtractive table behind
 * ran3, steps the three-part Wichmann-Hill generator and resets all streams together. The table is
 * regenerated a whole round at a time, with seeding ending in a first refill. The states are
 * shared globals, so the order of calls decides which numbers a caller gets.
 */
#include "demography/Random.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <ostream>

#include "demography/Deviates.h"
#include "demography/FastDeviates.h"
#include "demography/FastRandom.h"
#include "demography/GammaFunctions.h"
#include "util/Log.h"

namespace vandrel {

namespace {

// Table entries stay in 0 ... MBIG - 1, so a difference of two fits 32 bits and one addition of
// MBIG repairs a negative one.
constexpr int32_t MBIG = 1000000000;
constexpr int32_t MSEED = 161803398;

// The first number of the C library's usual linear congruential generator seeded with the time.
int32_t replacementSeed() {
    const uint32_t state = static_cast<uint32_t>(std::time(nullptr)) * 22695477u + 1u;
    return -static_cast<int32_t>((state >> 16) & 32767u);
}

}  // namespace

double ran3Seed(int32_t& idum) {
    Ran3State& s = ran3State;
    // Must be set before the closing ran3Refill, which would otherwise call back here without end.
    s.initialised = true;
    int32_t mj = std::abs(MSEED - std::abs(idum)) % MBIG;
    s.ma[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i <= 54; ++i) {
        // 21 and 55 share no factor, so the slots 21, 42, 8, ... cover 1 to 54 once each.
        const int ii = (21 * i) % 55;
        s.ma[ii] = mk;
        mk = mj - mk;
        if (mk < 0) mk += MBIG;
        mj = s.ma[ii];
    }
    for (int k = 1; k <= 4; ++k) {
        for (int i = 1; i <= 55; ++i) {
            s.ma[i] -= s.ma[1 + (i + 30) % 55];
            if (s.ma[i] < 0) s.ma[i] += MBIG;
        }
    }
    s.next = 56;
    idum = 1;
    return ran3Refill(idum);
}

double ran3Refill(int32_t& idum) {
    Ran3State& s = ran3State;
    if (!s.initialised) return ran3Seed(idum);
    // Entry i takes entry i + 31 (wrapping past 55 to 1) away, as the generator's two positions
    // step together: the first 24 subtract entries of the previous round, the rest of this one.
    for (int i = 1; i <= 24; ++i) {
        const int32_t mj = s.ma[i] - s.ma[i + 31];
        s.ma[i] = mj < 0 ? mj + MBIG : mj;
    }
    for (int i = 25; i <= 55; ++i) {
        const int32_t mj = s.ma[i] - s.ma[i - 24];
        s.ma[i] = mj < 0 ? mj + MBIG : mj;
    }
    s.next = 2;
    return s.ma[1] * 1e-9;
}

void initialize_ran3(int32_t seed) {
    // Only seeds from -MSEED to -1 are used as given; zero and positive ones take the clock-based
    // replacement.
    if (seed < 0 && seed >= -MSEED) {
        int32_t control = seed;
        ran3(control);
        logStream() << "Random generator initialized with seed = " << seed << std::endl;
    } else if (seed < -MSEED) {
        logStream() << "initialize_ran3(const int seed)" << std::endl;
        int32_t replacement = replacementSeed();
        // Copied before the draw, because seeding overwrites its argument with 1.
        const int32_t logged = replacement;
        ran3(replacement);
        logStream() << "Given seed was too big, so Random generator initialized with seed = " << logged
                    << std::endl;
    } else {
        int32_t replacement = replacementSeed();
        logStream() << "\tRandom generator initialized with lidum = " << replacement << std::endl;
        ran3(replacement);
    }
}

int32_t clockSeed() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto seconds = duration_cast<std::chrono::seconds>(now).count();
    const auto hundredths = duration_cast<milliseconds>(now).count() % 1000 / 10;
    // At 1700000123.45 s this gives -(123 + 45) = -168; the magnitude never passes 10000098, well
    // within MSEED.
    return -static_cast<int32_t>(seconds % 10000000 + hundredths);
}

double wh_uniform() {
    WichmannHill& s = whState;
    // Equals 171 * x mod 30269 without a large product, as 30269 = 171 * 177 + 2: x = 177 gives
    // -2, then 30267.
    s.x = 171 * (s.x % 177) - 2 * (s.x / 177);
    if (s.x < 0) s.x += 30269;
    s.y = 172 * (s.y % 176) - 35 * (s.y / 176);
    if (s.y < 0) s.y += 30307;
    s.z = 170 * (s.z % 178) - 63 * (s.z / 178);
    if (s.z < 0) s.z += 30323;
    const double r = s.x / 30269.0 + s.y / 30307.0 + s.z / 30323.0;
    return r - static_cast<int>(r);
}

// Any further generator state or cache must be reset here too, or a repeated run would start
// differently.
void resetRandomState() {
    ran3State = Ran3State{};
    whState = WichmannHill{};
    ran3Control = 1;
    fastStream = Xoshiro256pp{};
    resetDeviateCaches();
    resetFastDeviateCaches();
    resetGammaCaches();
}

}  // namespace vandrel
