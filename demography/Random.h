// The two uniform random streams of the program and the deviates built on them.
// ran3 serves every random decision; the Wichmann-Hill stream serves only the gamma site rates.
#pragma once

#include <cstdint>
#include <vector>

namespace vandrel {

// Knuth's subtractive generator. A negative control value re-seeds the stream from it and is
// then set to 1; a value >= 0 just draws the next number. Results are multiples of 1e-9 in [0, 1).
double ran3(int32_t& idum);

// Seeds ran3 and logs the seed; seed 0 or below -161803398 is replaced by a clock-based one.
void initialize_ran3(int32_t seed);

// The seed the program takes from the calendar clock: -(seconds mod 10^7 + hundredths).
int32_t clockSeed();

// The control value every caller passes to ran3 after seeding (process-wide, starts at 1).
inline int32_t ran3Control = 1;

// Wichmann-Hill (AS 183); starts from 11, 23, 137 at every program start.
double wh_uniform();

// Puts both streams and every deviate cache back to their state at program start (tests only).
void resetRandomState();

}  // namespace vandrel
