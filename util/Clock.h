// The process-wide clock: the generation being simulated or read, shared by the
// demographic loop, the database, the coalescent and the window.
#pragma once

#include <cstdint>

namespace vandrel {

inline int32_t currentGeneration = 0;  // 0 = starting conditions; the coalescent goes below 0
inline int32_t currentTimeBP = 0;      // realTimeBP - generationTime * currentGeneration

inline void resetClock() {
    currentGeneration = 0;
    currentTimeBP = 0;
}

}  // namespace vandrel
