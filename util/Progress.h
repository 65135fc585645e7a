// Lets a front end keep its screen alive inside the long steps of one command: reading a large
// drainage, building its database, cutting it to a fixed length, one generation of a large drainage.
// The loops of those steps tick once per unit of work (a record, a segment); a tick costs a
// decrement, and only every few thousand ticks is the clock looked at. The hook runs when its
// interval (a quarter of the window's budget of 100 ms) has passed since it last ran.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace vandrel {

// Process-wide, like the log stream: the front end that runs a command sets it.
struct ProgressState {
    std::function<void()> hook;
    std::chrono::steady_clock::duration interval{};
    std::chrono::steady_clock::time_point lastCall;
    bool insideHook = false;  // a loop that ticks inside the hook (a redraw) does not call it again
    int32_t ticksLeft = 0;    // ticks until the clock is looked at again
};
inline ProgressState progressState;

// Ticks between two looks at the clock: a look costs about as much as a few hundred ticks, and the
// slowest unit of work we tick (a segment of the fixed-length cut) takes well under 10 µs.
inline constexpr int32_t kTicksPerLook = 2048;

// Installs the hook; an empty function removes it (the default, as in vandrel-batch and the tests).
// The hook must not change what the ticking loop works on.
void setProgressHook(std::function<void()> hook,
                     std::chrono::steady_clock::duration interval = std::chrono::milliseconds(25));

void lookAtProgressClock();

// `units` ticks at once, for a loop whose units are so short that a tick each would show.
inline void progressTicks(int32_t units) {
    progressState.ticksLeft -= units;
    if (progressState.ticksLeft <= 0) lookAtProgressClock();
}
inline void progressTick() {
    progressTicks(1);
}

}  // namespace vandrel
