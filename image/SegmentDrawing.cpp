/*
 * Converts map positions to pixels through the transform and strokes segments and crosses on the
 * canvas. Thickness comes from repetition: drawSegment and drawCross draw the same shape again on
 * each pass, one pixel further right and down, and stop once further copies would fall outside the
 * picture.
 */
#include "image/SegmentDrawing.h"

#include <algorithm>

#include "image/TextNumbers.h"
#include "network/Drainage.h"

namespace vandrel::image {

namespace {

struct Point {
    int64_t x, y;
};

void polyline(Canvas& canvas, const Point (&points)[3], int64_t dx, int64_t dy) {
    canvas.moveTo(points[0].x + dx, points[0].y + dy);
    canvas.lineTo(points[1].x + dx, points[1].y + dy);
    canvas.lineTo(points[2].x + dx, points[2].y + dy);
}

}  // namespace

std::optional<int32_t> segmentWidth(const std::string& text) {
    return readInteger(text);
}

bool drawSegment(Canvas& canvas, const MapTransform& transform, const TSegment& segment, Rgb colour,
                 int32_t width) {
    // Both nodes are dereferenced just below, so this test comes first; on failure the pen is
    // unchanged too.
    if (!segment.fNode || !segment.tNode) return false;
    const Point points[3] = {
        {transform.toPixelX(segment.fNode->lon), transform.toPixelY(segment.fNode->lat)},
        {transform.toPixelX(segment.lon), transform.toPixelY(segment.lat)},
        {transform.toPixelX(segment.tNode->lon), transform.toPixelY(segment.tNode->lat)},
    };
    const int64_t leftmost = std::min({points[0].x, points[1].x, points[2].x});
    const int64_t topmost = std::min({points[0].y, points[1].y, points[2].y});
    canvas.setPen(colour);
    // Pass 0 draws the unshifted polyline twice, so width 3 gives five distinct copies: unshifted,
    // right by 1 and 2, down by 1 and 2.
    for (int64_t i = 0; i < width; ++i) {
        // Shifts only grow: once a shifted copy lies wholly right of (or below) the picture, so do
        // all later ones, and a huge width costs no more than the picture's size.
        const bool rightVisible = leftmost + i < canvas.width();
        const bool downVisible = topmost + i < canvas.height();
        if (!rightVisible && !downVisible) break;
        if (rightVisible) polyline(canvas, points, i, 0);
        if (downVisible) polyline(canvas, points, 0, i);
    }
    return true;
}

void drawCross(Canvas& canvas, const MapTransform& transform, float lon, float lat, int32_t size, Rgb colour,
               int32_t width) {
    // Integer halving: sizes 6 and 7 both reach 3 pixels each way.
    const int64_t h = size / 2;
    const int64_t x = transform.toPixelX(lon), y = transform.toPixelY(lat);
    canvas.setPen(colour);
    for (int64_t i = 0; i < width; ++i) {
        // x - h + i is the left edge of the copies shifted right, y - h + i the top edge of those
        // shifted down; the loop goes on while either may still show.
        if (x - h + i >= canvas.width() && y - h + i >= canvas.height()) break;
        canvas.moveTo(x - h + i, y + h);
        canvas.lineTo(x + h + i, y - h);
        canvas.moveTo(x - h + i, y - h);
        canvas.lineTo(x + h + i, y + h);
        canvas.moveTo(x - h, y + h + i);
        canvas.lineTo(x + h, y - h + i);
        canvas.moveTo(x - h, y - h + i);
        canvas.lineTo(x + h, y + h + i);
    }
}

}  // namespace vandrel::image
