/*
 * Adds BilanMigr to N, summing in 32 bits so that the range can be checked before the result is
 * stored as 16 bits; a sum above 32767 throws and leaves N as it was.
 */
#include "demography/State.h"

#include <limits>
#include <ostream>
#include <string>

#include "core/Clock.h"
#include "core/TException.h"
#include "util/Log.h"

namespace vandrel {

bool State::add_BilanMigr_to_N(int32_t segmentId) {
    const int32_t sum = int32_t{N} + int32_t{BilanMigr};
    if (sum > std::numeric_limits<int16_t>::max()) {
        // A wrapped 16-bit count would silently corrupt the stored history.
        throw TException("The population of segment " + std::to_string(segmentId) + " would reach " +
                         std::to_string(sum) + " individuals at generation " +
                         std::to_string(currentGeneration) + ", more than the largest count 32767; " +
                         "lower the carrying capacity (K = " + std::to_string(K) + ")!");
    }
    // N = 10 with BilanMigr = -15 gives -5, which is logged, stored as 0 and reported as false; a
    // sum of exactly 0 returns true.
    if (sum < 0) {
        logStream() << "\nError in State::add_BilanMigr_to_N(): 0 > N= " << sum << " at generation "
                    << currentGeneration << " for segment " << segmentId << std::endl;
        N = 0;
        return false;
    }
    N = static_cast<int16_t>(sum);
    return true;
}

}  // namespace vandrel
