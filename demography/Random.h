// The two uniform random streams of the program and the deviates built on them.
// ran3 serves every random decision; the Wichmann-Hill stream serves only the gamma site rates.
#pragma once

#include <cstdint>
#include <vector>

namespace vandrel {

// State of ran3, process-wide: the table, the position of the next number in it and whether it was
// seeded. The table advances 55 numbers at a time (`ran3Refill`), in the order the generator defines,
// so that a draw is a load and a step; `next` is 56 when the table is used up.
struct Ran3State {
    int32_t ma[56] = {};
    int32_t next = 56;
    bool initialised = false;
};
inline Ran3State ran3State;

// Seeds the stream from a negative control value (or when it never was) and draws the first number.
double ran3Seed(int32_t& idum);
// Advances the table by its 55 numbers (seeding it first if it never was) and draws the first.
double ran3Refill(int32_t& idum);

// Knuth's subtractive generator. A negative control value re-seeds the stream from it and is
// then set to 1; a value >= 0 just draws the next number. Results are multiples of 1e-9 in [0, 1)
// (every table entry lies in [0, 10^9), so 1 is never reached).
// Inline: the coalescent draws once per lineage and generation.
inline double ran3(int32_t& idum) {
    Ran3State& s = ran3State;
    if (idum < 0) [[unlikely]]
        return ran3Seed(idum);
    if (s.next == 56) [[unlikely]]
        return ran3Refill(idum);
    return s.ma[s.next++] * 1e-9;
}

// Seeds ran3 and logs the seed; seed 0 or below -161803398 is replaced by a clock-based one.
void initialize_ran3(int32_t seed);

// The seed the program takes from the calendar clock: -(seconds mod 10^7 + hundredths).
int32_t clockSeed();

// The control value every caller passes to ran3 after seeding (process-wide, starts at 1).
inline int32_t ran3Control = 1;

// Wichmann-Hill (AS 183); starts from 11, 23, 137 at every program start. Process-wide like ran3.
struct WichmannHill {
    int32_t x = 11, y = 23, z = 137;
};
inline WichmannHill whState;
double wh_uniform();

// Puts both streams and every deviate cache back to their state at program start (tests only).
void resetRandomState();

}  // namespace vandrel
