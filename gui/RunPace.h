// How often a running simulation shows itself in the window. The run reports at its own pace (every
// refresh step, which can be every generation of a coalescent that does tens of thousands a second);
// the screen follows at most four times a second, and the coalescent's offers to pump the event loop
// are taken every millisecond, often enough to answer a click at once, so that the window costs
// the run a few per cent at most. The clock is looked at only when the run offers to pump.
#pragma once

#include <chrono>

namespace vandrel::gui {

class RunPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration pumpEvery = std::chrono::milliseconds(1);
    static constexpr Clock::duration showEvery = std::chrono::milliseconds(250);

    // At the start of a run: the first pump and the first show are due at once.
    void restart() {
        started_ = Clock::now();
        nextPump_ = started_;
        nextShow_ = started_;
    }
    // Each answers once per interval: true means "do it now", and the next one is due an interval later.
    bool pumpDue() { return due(nextPump_, pumpEvery); }
    bool showDue() { return due(nextShow_, showEvery); }
    double secondsSinceStart() const {
        return std::chrono::duration<double>(Clock::now() - started_).count();
    }

private:
    static bool due(Clock::time_point& next, Clock::duration every) {
        const Clock::time_point now = Clock::now();
        if (now < next) return false;
        next = now + every;
        return true;
    }

    Clock::time_point started_ = Clock::now();
    Clock::time_point nextPump_{};
    Clock::time_point nextShow_{};
};

}  // namespace vandrel::gui
