// The progress hook: called while a loop ticks, never from inside itself, and not at all once
// removed. An interval of 0 lets the hook run at every look at the clock, so the counts below do
// not depend on the machine's speed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "util/Progress.h"

namespace vandrel {
namespace {

void tick(int64_t times) {
    for (int64_t i = 0; i < times; ++i) progressTick();
}

struct HookReset {
    ~HookReset() { setProgressHook({}); }
};

TEST(ProgressHook, RunsOnceEveryLookAtTheClockThatFindsItsIntervalPassed) {
    const HookReset reset;
    int calls = 0;
    setProgressHook([&] { ++calls; }, std::chrono::nanoseconds(0));
    tick(5 * kTicksPerLook);
    EXPECT_EQ(calls, 5);

    // An interval that has not passed holds the hook back however long the loop ticks.
    setProgressHook([&] { ++calls; }, std::chrono::hours(1));
    tick(20 * kTicksPerLook);
    EXPECT_EQ(calls, 5);

    setProgressHook({});
    tick(20 * kTicksPerLook);
    EXPECT_EQ(calls, 5);
}

TEST(ProgressHook, ALoopInsideTheHookDoesNotCallItAgain) {
    const HookReset reset;
    int depth = 0, deepest = 0, calls = 0;
    setProgressHook(
        [&] {
            ++calls;
            deepest = std::max(deepest, ++depth);
            tick(3 * kTicksPerLook);  // a redraw that ticks
            --depth;
        },
        std::chrono::nanoseconds(0));
    tick(4 * kTicksPerLook);
    EXPECT_GE(calls, 2);
    EXPECT_EQ(deepest, 1);
}

TEST(ProgressHook, AnErrorOfTheHookReachesTheLoopAndTheHookRunsAgainLater) {
    const HookReset reset;
    int calls = 0;
    setProgressHook(
        [&] {
            if (++calls == 1) throw std::runtime_error("closed");
        },
        std::chrono::nanoseconds(0));
    EXPECT_THROW(tick(kTicksPerLook), std::runtime_error);
    tick(kTicksPerLook);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vandrel
