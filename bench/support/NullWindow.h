// A window that answers everything and shows nothing, for the benchmarks.
#pragma once

#include "core/WindowLink.h"

namespace vandrel::bench {

// Every callback returns at once and has no effect, so code driven through it spends no time on
// drawing or on pumping messages.
class NullWindow : public WindowLink {
public:
    void startTimeSlider(int32_t, int32_t, int32_t) override {}
    void setDisplayTime(int32_t, bool) override {}
    void syncTimeSlider() override {}
    void showElapsedTime(double) override {}
    void showStatus(const std::string&) override {}
    void showCoalescentCounters(const CoalescentCounters&) override {}
    void processMessages() override {}
    // The intervals are large and above zero, so they stay usable as divisors; the bitmap switches
    // below answer false as well.
    int refreshInterval() override { return 1000000; }
    bool bitmapSwitch(DisplayMode) override { return false; }
    int bitmapInterval(DisplayMode) override { return 1000000; }
    bool geneticBitmapSwitch() override { return false; }
    int geneticBitmapInterval() override { return 1000000; }
    void drawImage(DisplayMode, const std::string&) override {}
    // Answering true accepts the question, where false would stand for a cancel.
    bool askOkCancel(const std::string&, const std::string&) override { return true; }
    void showMessage(const std::string&, const std::string&) override {}
};

}  // namespace vandrel::bench
