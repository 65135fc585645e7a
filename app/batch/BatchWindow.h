// The batch runner's stand-in for the window: no slider or images, questions answered from the
// command line and logged, progress on standard error.
#pragma once

#include <string>

#include "core/WindowLink.h"

namespace vandrel {
class World;
}

namespace vandrel::batch {

class BatchWindow : public WindowLink {
public:
    BatchWindow(bool strict, bool progress, int refresh)
        : strict_(strict), progress_(progress), refresh_(refresh) {}

    void startTimeSlider(int32_t, int32_t, int32_t sliderGenerations) override {
        generations_ = sliderGenerations;
    }
    void setDisplayTime(int32_t generation, bool) override { generation_ = generation; }
    void syncTimeSlider() override {}
    void showElapsedTime(double seconds) override;
    void showStatus(const std::string& text) override;
    void showCoalescentCounters(const CoalescentCounters&) override {}
    // A stop signal that has arrived becomes the World's stop request.
    void processMessages() override;

    int refreshInterval() override { return refresh_; }
    bool bitmapSwitch(DisplayMode) override { return false; }
    int bitmapInterval() override { return 1; }
    bool geneticBitmapSwitch() override { return false; }
    int geneticBitmapInterval() override { return 1; }
    void drawImage(DisplayMode, const std::string&) override {}

    // OK unless --strict; either way the answer goes to the log.
    bool askOkCancel(const std::string& text, const std::string& caption) override;
    void showMessage(const std::string& text, const std::string& caption) override;

    bool stoppedByStrict() const { return stoppedByStrict_; }
    // The World whose run a stop signal ends; none before it exists.
    void attach(World* world) { world_ = world; }
    void finishProgress();
    // Generation progress lines are shown during a demographic simulation of this many generations.
    void beginDemography(int32_t generations) {
        generations_ = generations;
        demography_ = true;
    }
    void endDemography() {
        finishProgress();
        demography_ = false;
    }

private:
    bool strict_;
    bool progress_;
    int refresh_;
    int32_t generations_ = 0;
    int32_t generation_ = 0;
    bool demography_ = false;
    bool progressLineOpen_ = false;
    bool stoppedByStrict_ = false;
    World* world_ = nullptr;
};

}  // namespace vandrel::batch
