// The arithmetic of the time slider: positions 0 (top, the last generation) to 100 (bottom,
// generation 0), and the generation each position shows.
#pragma once

#include <cstdint>

namespace vandrel::image {

// The generation shown at a slider position: (100 - position) x sliderGenerations / 100, in integers.
int32_t displayTimeAt(int32_t position, int32_t sliderGenerations);

// The position that shows displayTime: trunc(100 - displayTime x 100 / sliderGenerations), the
// division in floating point. With no generations (no run yet) the knob stays at the bottom.
int32_t sliderPositionFor(int32_t displayTime, int32_t sliderGenerations);

// displayTime within 0 ... sliderGenerations.
int32_t limitedDisplayTime(int32_t generation, int32_t sliderGenerations);

}  // namespace vandrel::image
