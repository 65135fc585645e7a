// A window for tests: records what the simulation asks of it and answers from fields the test sets.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/WindowLink.h"

namespace vandrel::test {

// Stands in for the real window without drawing or waiting. A test sets the answer fields before
// the run and reads the record fields afterwards; nothing here resets the records, so they add up
// over the object's lifetime.
class FakeWindow : public WindowLink {
public:
    void startTimeSlider(int32_t labelMin, int32_t labelMax, int32_t sliderGenerations) override;
    void setDisplayTime(int32_t generation, bool limited) override;
    void syncTimeSlider() override {}
    void showElapsedTime(double) override {}
    void showStatus(const std::string& text) override { statusTexts.push_back(text); }
    // Each call replaces the counters before it, so a test sees just the latest.
    void showCoalescentCounters(const CoalescentCounters& counters) override { lastCounters = counters; }
    // The count goes up before the callback runs, so onMessages can read messagePumps to act on a
    // chosen pump: it sees 1 on the first.
    void processMessages() override {
        ++messagePumps;
        if (onMessages) onMessages();
    }

    int refreshInterval() override { return refresh; }
    bool bitmapSwitch(DisplayMode mode) override;
    int bitmapInterval(DisplayMode) override { return bitmapEvery; }
    bool geneticBitmapSwitch() override { return geneticBitmap; }
    int geneticBitmapInterval() override { return geneticBitmapEvery; }
    void drawImage(DisplayMode mode, const std::string& path) override { images.emplace_back(mode, path); }

    bool askOkCancel(const std::string& text, const std::string& caption) override;
    void showMessage(const std::string& text, const std::string& caption) override;

    // Answers.
    int refresh = 10;
    // Off unless a test asks for bitmaps.
    bool densityBitmap = false, migrationBitmap = false, occupationBitmap = false;
    int bitmapEvery = 50;
    bool geneticBitmap = false;
    int geneticBitmapEvery = 100;
    bool answerOk = true;
    // Runs inside every message pump, as a user's click would during a run.
    std::function<void()> onMessages;

    // Records.
    int32_t sliderMin = 0, sliderMax = 0, sliderGenerations = 0;
    // Tells a restarted slider from one started once, as the three values above are overwritten.
    int sliderStarts = 0;
    std::vector<int32_t> displayTimes;
    std::vector<std::string> statusTexts;
    std::vector<std::pair<DisplayMode, std::string>> images;
    std::vector<std::pair<std::string, std::string>> messages;  // text, caption
    CoalescentCounters lastCounters;
    long messagePumps = 0;
};

}  // namespace vandrel::test
