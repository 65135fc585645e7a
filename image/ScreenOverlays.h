// Drawing on the picture the window shows, until its next redraw: the active segment's highlight,
// the watersheds, and the segments and positions of the populations. Also the segment under a
// click on that picture.
#pragma once

#include <QImage>
#include <cstdint>

#include "image/Color.h"
#include "image/MapFrame.h"
#include "image/NetworkImage.h"

namespace vandrel {
struct TSegment;
class TSegmentVector;
class PopulationVector;
}  // namespace vandrel

namespace vandrel::image {

// The shown picture (the RGB32 picture of the last drawImage) with its transform, and the window
// state the strokes read (colours, width text).
struct Screen {
    QImage& picture;
    const MapTransform& transform;
    const ImageState& state;
};

// As a segment of the picture; a segment without an upper node is skipped. A failure (the width
// text is not an integer) logs "\nERROR: The segment couldn't be displayed!".
void drawSegmentOnScreen(Screen& screen, const TSegment& segment, Rgb colour);

// The active segment, by id, and the colour its middle had before it was highlighted. Kept by id
// so that a drainage rebuilt in between cannot leave a dangling link: the old id is looked up anew.
struct ActiveSegment {
    int32_t id = -1;  // -1: none
    Rgb savedColor = 0;

    bool isSet() const { return id != -1; }
};

// Restores the look of the active segment (in its saved colour); then, with a segment, makes it
// active, saves the colour of the pixel at its middle and draws it in the active colour. Without
// one the active segment is cleared.
void highlightSegment(Screen& screen, const TSegmentVector& drainage, ActiveSegment& active,
                      const TSegment* segment);

// Every segment whose upper node starts more than one segment, in purple.
void drawWatersheds(Screen& screen, const TSegmentVector& drainage);

// The segments of the genetic samples in the sample colour, then of the sources in the active colour.
void drawPopulationSegments(Screen& screen, const PopulationVector* samples, const PopulationVector* sources);

// A cross of 10 pixels at the position of every genetic sample (sample colour), then of every
// source (active colour). A cross that fails (the width text is not an integer) logs
// "\nERROR: The cross couldn't be drawn!" and the next one is drawn.
void drawPopulationCrosses(Screen& screen, const PopulationVector* samples, const PopulationVector* sources);

// The segment nearest to the map position under pixel (x, y); none before a drainage was shown.
TSegment* segmentAtPixel(const TSegmentVector& drainage, const MapTransform& transform, int32_t x, int32_t y);

}  // namespace vandrel::image
