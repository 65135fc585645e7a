// The seed of one draw of a study: every demographic simulation drawn from priors has a stream of its
// own, so that a table made in one process equals the tables of its chunks made apart.
#pragma once

#include <cstdint>

namespace vandrel {

// The largest seed the program's stream takes; seeds run 1 ... maxStreamSeed.
inline constexpr int32_t maxStreamSeed = 161803398;

// The seed of draw `draw` (1, 2, ...) of a run seeded with `runSeed`: a well-mixed hash of both,
// mapped into 1 ... maxStreamSeed. Neighbouring draws and neighbouring run seeds give unrelated seeds.
int32_t drawSeed(int32_t runSeed, int64_t draw);

// Starts the program's streams afresh for one draw: ran3 seeded with `seed` (logged), the
// Wichmann-Hill stream and the deviate caches as at program start, and the fast stream seeded with
// `seed`, so that nothing an earlier draw did reaches this one.
void seedDrawStreams(int32_t seed);

}  // namespace vandrel
