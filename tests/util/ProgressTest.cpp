// The progress hook: called while a loop ticks, spaced in time, never from inside itself, and not
// at all once removed.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "util/Progress.h"

namespace vandrel {
namespace {

using Clock = std::chrono::steady_clock;

// Ticks for `span`, as a long loop would.
void tickFor(std::chrono::milliseconds span) {
    const Clock::time_point end = Clock::now() + span;
    while (Clock::now() < end) {
        for (int i = 0; i < 1000; ++i) progressTick();
    }
}

struct HookReset {
    ~HookReset() { setProgressHook({}); }
};

TEST(ProgressHook, RunsSpacedInTimeWhileALoopTicks) {
    const HookReset reset;
    std::vector<Clock::time_point> calls;
    setProgressHook([&] { calls.push_back(Clock::now()); });
    tickFor(std::chrono::milliseconds(300));
    // Every 25 ms: at least a few times in 300 ms, never twice within a few ms.
    ASSERT_GE(calls.size(), 4u);
    ASSERT_LE(calls.size(), 13u);
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i] - calls[i - 1], std::chrono::milliseconds(20));

    setProgressHook({});
    calls.clear();
    tickFor(std::chrono::milliseconds(60));
    EXPECT_TRUE(calls.empty());
}

TEST(ProgressHook, ALoopInsideTheHookDoesNotCallItAgain) {
    const HookReset reset;
    int depth = 0, deepest = 0, calls = 0;
    setProgressHook([&] {
        ++calls;
        deepest = std::max(deepest, ++depth);
        tickFor(std::chrono::milliseconds(40));  // a redraw that ticks
        --depth;
    });
    tickFor(std::chrono::milliseconds(150));
    EXPECT_GE(calls, 1);
    EXPECT_EQ(deepest, 1);
}

TEST(ProgressHook, AnErrorOfTheHookReachesTheLoopAndTheHookRunsAgainLater) {
    const HookReset reset;
    int calls = 0;
    setProgressHook([&] {
        if (++calls == 1) throw std::runtime_error("closed");
    });
    EXPECT_THROW(tickFor(std::chrono::milliseconds(100)), std::runtime_error);
    tickFor(std::chrono::milliseconds(100));
    EXPECT_GE(calls, 2);
}

}  // namespace
}  // namespace vandrel
