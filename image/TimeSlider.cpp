/*
 * Converts between slider positions and generations, which run in opposite directions, and clamps
 * generations to the slider's range.
 */
#include "image/TimeSlider.h"

#include "image/MapFrame.h"

namespace vandrel::image {

int32_t displayTimeAt(int32_t position, int32_t sliderGenerations) {
    return static_cast<int32_t>(int64_t(100 - position) * sliderGenerations / 100);
}

// Truncation both ways can move the knob: with 7 generations, position 50 shows 3, but 3 gives 57.
int32_t sliderPositionFor(int32_t displayTime, int32_t sliderGenerations) {
    if (sliderGenerations == 0) return 100;
    return truncated(100.0 - double(displayTime) * 100.0 / double(sliderGenerations), 1e9);
}

int32_t limitedDisplayTime(int32_t generation, int32_t sliderGenerations) {
    if (generation < 0) return 0;
    if (generation > sliderGenerations) return sliderGenerations;
    return generation;
}

}  // namespace vandrel::image
