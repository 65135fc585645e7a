// The colour legend beside the map: the colour ramp of the display mode and its value labels.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "core/WindowLink.h"
#include "image/Color.h"

namespace vandrel::image {

// The three colours a display mode draws with.
struct ModeColors {
    Rgb empty = 0;  // segments present with no value
    Rgb low = 0;    // start of the ramp
    Rgb high = 0;   // end of the ramp, at the scale maximum
};

ModeColors modeColors(DisplayMode mode, const ImageColors& colors);

struct LegendLabel {
    int y;
    std::string text;
};

// The texts of a legend `height` pixels high and where they stand (always at x = 3).
std::vector<LegendLabel> legendLabels(DisplayMode mode, double maximum, int height);

// Draws the legend over the whole of `legend` (an RGB32 image).
void drawLegend(QImage& legend, DisplayMode mode, const ModeColors& colors, double maximum);

}  // namespace vandrel::image
