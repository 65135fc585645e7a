/*
 * Decides, when the countdown of ticks runs out, whether the hook is due, and guards its call.
 */
#include "util/Progress.h"

#include <utility>

namespace vandrel {

namespace {

using Clock = std::chrono::steady_clock;

// Without a hook the clock is not looked at again for a long while.
constexpr int32_t kTicksWithoutHook = 1 << 30;

}  // namespace

void setProgressHook(std::function<void()> hook, Clock::duration interval) {
    ProgressState& s = progressState;
    s.hook = std::move(hook);
    s.interval = interval;
    s.lastCall = Clock::now();
    s.ticksLeft = s.hook ? kTicksPerLook : kTicksWithoutHook;
}

void lookAtProgressClock() {
    ProgressState& s = progressState;
    if (!s.hook) {
        s.ticksLeft = kTicksWithoutHook;
        return;
    }
    // Reset before the hook runs, so that ticks inside it count down normally instead of looking
    // at the clock every time.
    s.ticksLeft = kTicksPerLook;
    if (s.insideHook || Clock::now() - s.lastCall < s.interval) return;
    s.insideHook = true;
    // The destructor also runs when the hook throws; otherwise insideHook would stay set and block
    // later calls. The interval is measured from the hook's end.
    struct Leave {
        ProgressState& s;
        ~Leave() {
            s.insideHook = false;
            s.lastCall = Clock::now();
        }
    } leave{s};
    s.hook();
}

}  // namespace vandrel
