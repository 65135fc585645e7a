// What the simulation asks of its window. The Qt window, the batch runner and the tests each
// implement it; the core never sees anything else of a window.
#pragma once

#include <cstdint>
#include <string>

#include "genetics/Coalescent.h"  // CoalescentCounters

namespace vandrel {

// Display modes of the drainage image.
enum DisplayMode : int {
    Density = 0,
    Migration = 1,
    Occupation = 2,
    ArrivalTime = 3,
    CarryingCapacity = 4,
    Coalescences = 5,
    Simulation = 6,
    ReplicateCoalescences = 7,
    Genealogy = 9,
};

class WindowLink {
public:
    virtual ~WindowLink() = default;

    // Time slider: labels in years BP, number of generations, knob shown at its end.
    virtual void startTimeSlider(int32_t labelMin, int32_t labelMax, int32_t sliderGenerations) = 0;
    // displayTime := generation and the slider follows; `limited` keeps it within 0 ... sliderGenerations.
    virtual void setDisplayTime(int32_t generation, bool limited) = 0;
    virtual void syncTimeSlider() = 0;
    virtual void showElapsedTime(double seconds) = 0;
    virtual void showStatus(const std::string& text) = 0;
    virtual void showCoalescentCounters(const CoalescentCounters& counters) = 0;
    virtual void processMessages() = 0;
    // A replicate of the genetic run is complete (its files and its table row written).
    virtual void replicateFinished(int /*replicate*/, int /*replicates*/) {}

    // Read afresh every generation; each throws when its field does not hold an integer.
    virtual int refreshInterval() = 0;
    virtual bool bitmapSwitch(DisplayMode mode) = 0;  // Density, Migration or Occupation series
    // The interval of a series; the window has one field for all three.
    virtual int bitmapInterval(DisplayMode mode) = 0;
    virtual bool geneticBitmapSwitch() = 0;
    virtual int geneticBitmapInterval() = 0;

    // Draws the drainage in a display mode and saves the picture under `path`.
    virtual void drawImage(DisplayMode mode, const std::string& path) = 0;

    virtual bool askOkCancel(const std::string& text, const std::string& caption) = 0;
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;
};

}  // namespace vandrel
