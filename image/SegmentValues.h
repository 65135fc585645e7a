// What a display mode shows of a segment: its value, the scale maximum of the mode, and whether
// the segment takes part in the network at the generation shown.
#pragma once

#include <cstdint>
#include <optional>

#include "core/WindowLink.h"

namespace vandrel {
class World;
struct TSegment;
}  // namespace vandrel

namespace vandrel::image {

// The segment's value in `mode` at generation displayTime; 0 for every mode without a database.
double segmentValue(const World& world, const TSegment& segment, DisplayMode mode, int32_t displayTime);

// The largest value of the mode over the segments whose keep mark is set, at the current generation
// where the mode depends on time (1 in occupation, the number of generations in arrival time);
// nothing without a database.
std::optional<double> largestValue(const World& world, DisplayMode mode, int32_t currentGeneration);

// Whether the segment is drawn with its value (otherwise in the disabled colour). The keep marks
// tell the environment of the current generation; for any other generation shown, or while the
// slider is hidden, the dynamic environment is asked about displayTime.
bool segmentPresent(const World& world, const TSegment& segment, int32_t displayTime,
                    int32_t currentGeneration, bool sliderKnobVisible);

}  // namespace vandrel::image
