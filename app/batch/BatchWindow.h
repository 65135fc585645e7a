// The batch runner's stand-in for the window: no slider, the image series asked for on the command
// line, questions answered from the command line and logged, progress on standard error.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/batch/ImageSeries.h"
#include "core/WindowLink.h"
#include "util/Timer.h"

namespace vandrel {
class World;
}

namespace vandrel::batch {

class BatchWindow : public WindowLink {
public:
    BatchWindow(bool strict, bool progress, int refresh, const ImageSeriesOptions& images = {})
        : strict_(strict), progress_(progress), refresh_(refresh), images_(images) {}

    // The World whose drainage the pictures show and whose run a stop signal ends, while it lives.
    void attach(World* world) { world_ = world; }
    // Put before the extension of every picture: "_d" for demographic simulation d of several, which
    // would otherwise overwrite each other's series.
    void setImageSuffix(const std::string& suffix) { imageSuffix_ = suffix; }

    void startTimeSlider(int32_t, int32_t, int32_t sliderGenerations) override {
        generations_ = sliderGenerations;
    }
    void setDisplayTime(int32_t generation, bool limited) override {
        generation_ = limited ? std::clamp(generation, 0, std::max(generations_, 0)) : generation;
    }
    void syncTimeSlider() override {}
    void showElapsedTime(double seconds) override;
    void showStatus(const std::string& text) override;
    void showCoalescentCounters(const CoalescentCounters&) override {}
    // A stop signal that has arrived becomes the World's stop request.
    void processMessages() override;

    int refreshInterval() override { return refresh_; }
    // The window has one interval for the three demographic series; here each has its own.
    bool bitmapSwitch(DisplayMode mode) override { return images_.interval(mode) > 0; }
    int bitmapInterval(DisplayMode mode) override { return std::max(images_.interval(mode), 1); }
    bool geneticBitmapSwitch() override { return images_.genetic > 0; }
    int geneticBitmapInterval() override { return std::max(images_.genetic, 1); }
    void drawImage(DisplayMode mode, const std::string& path) override;

    // OK unless --strict; either way the answer goes to the log.
    bool askOkCancel(const std::string& text, const std::string& caption) override;
    void showMessage(const std::string& text, const std::string& caption) override;

    bool stoppedByStrict() const { return stoppedByStrict_; }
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
    // During a genetic run the replicates show as one progress line with their rate, not as a line each.
    void beginGenetics();
    void endGenetics() {
        finishProgress();
        genetics_ = false;
    }
    void replicateFinished(int replicate, int replicates) override;
    // A run that writes a table: its progress is the table's rows, done of asked, at the rate the
    // table grows (demographic simulations included) and the time left at that rate.
    void beginTable(int64_t rowsAsked) {
        tableRows_ = rowsAsked;
        tableStart_ = processSeconds();
    }

private:
    void writeTableProgress(double now) const;

    bool strict_;
    bool progress_;
    int refresh_;
    ImageSeriesOptions images_;
    std::unique_ptr<ImageSeries> imageSeries_;  // made for the first picture
    World* world_ = nullptr;
    std::string imageSuffix_;
    int32_t generations_ = 0;  // also the time slider's number of generations
    int32_t generation_ = 0;   // the generation shown (the window's displayTime)
    bool demography_ = false;
    bool genetics_ = false;
    double geneticsStart_ = 0;      // processSeconds() when the genetic run began
    double lastReplicateLine_ = 0;  // when the progress line was last written
    bool progressLineOpen_ = false;
    bool stoppedByStrict_ = false;
    int64_t tableRows_ = 0;  // rows the table is to get; 0 without a table
    int64_t tableRowsDone_ = 0;
    double tableStart_ = 0;
};

}  // namespace vandrel::batch
