#include "util/Progress.h"

#include <chrono>
#include <utility>

namespace vandrel {

namespace {

using Clock = std::chrono::steady_clock;

// Ticks between two looks at the clock: a look costs about as much as a few hundred ticks, and the
// slowest unit of work we tick (a segment of the fixed-length cut) takes well under 10 µs.
constexpr int32_t kTicksPerLook = 2048;
constexpr auto kInterval = std::chrono::milliseconds(25);
// Without a hook the clock is not looked at again for a long while.
constexpr int32_t kTicksWithoutHook = 1 << 30;

std::function<void()> hook;
Clock::time_point lastCall;
bool insideHook = false;

}  // namespace

void setProgressHook(std::function<void()> newHook) {
    hook = std::move(newHook);
    lastCall = Clock::now();
    progress_detail::ticksLeft = hook ? kTicksPerLook : kTicksWithoutHook;
}

void progress_detail::lookAtClock() {
    if (!hook) {
        ticksLeft = kTicksWithoutHook;
        return;
    }
    ticksLeft = kTicksPerLook;
    const Clock::time_point now = Clock::now();
    // A loop that ticks inside the hook (a redraw the hook runs) does not call it again.
    if (insideHook || now - lastCall < kInterval) return;
    insideHook = true;
    try {
        hook();
    } catch (...) {
        insideHook = false;
        lastCall = Clock::now();
        throw;
    }
    insideHook = false;
    lastCall = Clock::now();
}

}  // namespace vandrel
