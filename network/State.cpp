/*
 * Applies a segment's net migration to its population count, keeping the result within 0 to 32767:
 * too large a sum stops with an exception, a negative one is logged and replaced by 0.
 */
#include "network/State.h"

#include <limits>
#include <ostream>
#include <string>

#include "util/Clock.h"
#include "util/Log.h"
#include "util/TException.h"

namespace vandrel {

namespace {

// A wrapped 16-bit count would silently corrupt the stored history.
[[noreturn, gnu::cold, gnu::noinline]] void tooLarge(int32_t segmentId, int32_t sum, int16_t K) {
    throw TException(
        "The population of segment " + std::to_string(segmentId) + " would reach " + std::to_string(sum) +
        " individuals at generation " + std::to_string(currentGeneration) +
        ", more than the largest count 32767; lower the carrying capacity (K = " + std::to_string(K) + ")!");
}

[[gnu::cold, gnu::noinline]] void logNegative(int32_t segmentId, int32_t sum) {
    logStream() << "\nError in State::add_BilanMigr_to_N(): 0 > N= " << sum << " at generation "
                << currentGeneration << " for segment " << segmentId << std::endl;
}

}  // namespace

// BilanMigr is not cleared here, so a second call without a reset counts the same migrants again.
bool State::add_BilanMigr_to_N(int32_t segmentId) {
    // Adding in 32 bits keeps the true sum for the checks: 32000 + 1000 gives 33000, which 16 bits
    // cannot hold.
    const int32_t sum = int32_t{N} + int32_t{BilanMigr};
    // Throws before N is assigned, so the old count survives; K only feeds the message.
    if (sum > std::numeric_limits<int16_t>::max()) tooLarge(segmentId, sum, K);
    if (sum < 0) {
        logNegative(segmentId, sum);
        N = 0;
        return false;
    }
    // Both checks have passed, so the narrowing loses nothing.
    N = static_cast<int16_t>(sum);
    return true;
}

}  // namespace vandrel
