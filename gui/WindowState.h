// What the window holds besides its controls: the image colours, zoom, the generation shown, the
// active segment and the map frame of the image.
#pragma once

#include <cstdint>

#include "gui/WindowSettingsFile.h"

namespace vandrel {
struct TSegment;
}

namespace vandrel::gui {

struct MapFrame {
    float maxLon = 0, minLon = 0, maxLat = 0, minLat = 0;
    float lonExtent = 0, latExtent = 0;
};

struct WindowState {
    ImageColors colors;
    int32_t zoomPercent = 100;
    int32_t displayTime = 0;
    int32_t sliderGenerations = 0;
    TSegment* activeSegment = nullptr;  // a segment of the current drainage; dropped before it changes
    Rgb activeSegmentColor = 0;
    MapFrame map;
    int32_t imageWidth = 0, imageHeight = 0;
    float cursorLon = 0, cursorLat = 0;
    Rgb modeEmptyColor = 0, modeLowColor = 0, modeHighColor = 0;

    void resetColors() { colors = ImageColors{}; }
};

}  // namespace vandrel::gui
