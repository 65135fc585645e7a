// What the window holds besides its controls: the image colours, zoom, the generation shown, the
// active segment, and the picture on the screen with the map frame it was drawn over.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "gui/WindowSettingsFile.h"
#include "image/MapFrame.h"
#include "image/MapMarks.h"
#include "image/ScreenOverlays.h"

namespace vandrel {
struct TSegment;
}

namespace vandrel::gui {

struct WindowState {
    ImageColors colors;
    int32_t zoomPercent = 100;
    int32_t displayTime = 0;  // the generation the slider and the map on the screen show
    // The generation a running simulation last named; the pictures it writes show this one, whatever
    // the user has chosen on the screen.
    int32_t runTime = 0;
    // The slider follows the run until the user moves it; back at the top, it follows again.
    bool followRun = true;
    int32_t sliderGenerations = 0;
    TSegment* activeSegment = nullptr;  // a segment of the current drainage; dropped before it changes
    image::ActiveSegment highlight;     // the active segment as drawn, with the colour it covers
    // Segments added to the selection (Ctrl+click), by id: outlined on the map and charted beside
    // the active segment; they go with it.
    std::vector<int32_t> addedSegments;
    std::vector<image::SiteLabel> sampleSites;  // the names on the map, while "sample names" is on
    image::MapFrame map;                        // 0 until a drainage is shown
    float cursorLon = 0, cursorLat = 0;

    // The picture and legend on the screen (overlays and the highlight are drawn into them) and the
    // transform of the picture, for the cursor and the clicks.
    QImage shownPicture;
    QImage shownLegend;
    image::MapTransform shownTransform;

    void resetColors() { colors = ImageColors{}; }
};

}  // namespace vandrel::gui
