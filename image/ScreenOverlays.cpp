/*
 * Paints over the picture already on show, and maps a click on it back to a segment. Strokes go
 * straight into that picture through the transform it was drawn with, so they land on its
 * segments. Only the highlight keeps what it needs to be taken back: one colour in an
 * ActiveSegment that the caller holds between calls.
 */
#include "image/ScreenOverlays.h"

#include "image/Canvas.h"
#include "image/ImageLog.h"
#include "image/SegmentDrawing.h"
#include "network/Drainage.h"
#include "network/Geography.h"
#include "network/Population.h"

namespace vandrel::image {

void drawSegmentOnScreen(Screen& screen, const TSegment& segment, Rgb colour) {
    if (!segment.fNode) return;
    const std::optional<int32_t> width = segmentWidth(screen.state.segmentWidth);
    Canvas canvas(screen.picture);
    if (!width || !drawSegment(canvas, screen.transform, segment, colour, *width)) logScreenSegmentFailure();
}

void highlightSegment(Screen& screen, const TSegmentVector& drainage, ActiveSegment& active,
                      const TSegment* segment) {
    // The old highlight is taken back before the new middle pixel is read. When the same segment
    // is chosen again, the pixel would otherwise still hold the active colour, which would be
    // saved as the segment's own.
    if (active.isSet()) {
        if (const TSegment* previous = drainage.findSegment(active.id)) {
            drawSegmentOnScreen(screen, *previous, active.savedColor);
        }
    }
    active = ActiveSegment{};
    if (!segment) return;
    active.id = segment->id;
    const Canvas canvas(screen.picture);
    // A middle off the picture has no pixel of its own: the segment goes back to the background.
    active.savedColor = screen.state.colors.background;
    // Read before the stroke below, which would put the active colour on this pixel.
    canvas.pixel(screen.transform.toPixelX(segment->lon), screen.transform.toPixelY(segment->lat),
                 active.savedColor);
    drawSegmentOnScreen(screen, *segment, screen.state.colors.active);
}

void drawWatersheds(Screen& screen, const TSegmentVector& drainage) {
    for (const auto& [id, segment] : drainage.segments) {
        // All segments that start at such a node are drawn, not just the extra ones: a node with
        // three gives three purple segments.
        if (segment->fNode && segment->fNode->fromSegments.size() > 1) {
            drawSegmentOnScreen(screen, *segment, kWatershedPurple);
        }
    }
}

void drawPopulationSegments(Screen& screen, const PopulationVector* samples,
                            const PopulationVector* sources) {
    const auto draw = [&](const PopulationVector* populations, Rgb colour) {
        if (!populations) return;
        for (const auto& population : populations->pops) {
            // A population without a segment is passed over with no log line.
            if (population->segment) drawSegmentOnScreen(screen, *population->segment, colour);
        }
    };
    // Sources come second, so a segment that holds both a sample and a source ends in the active
    // colour.
    draw(samples, screen.state.colors.sample);
    draw(sources, screen.state.colors.active);
}

void drawPopulationCrosses(Screen& screen, const PopulationVector* samples, const PopulationVector* sources) {
    const std::optional<int32_t> width = segmentWidth(screen.state.segmentWidth);
    Canvas canvas(screen.picture);
    const auto draw = [&](const PopulationVector* populations, Rgb colour) {
        if (!populations) return;
        for (const auto& population : populations->pops) {
            // The width is read once, but a bad text is logged for each population in turn.
            if (!width) {
                logCrossFailure();
                continue;
            }
            // Uses the population's own position, so one without a segment gets its cross too.
            drawCross(canvas, screen.transform, population->lon, population->lat, 10, colour, *width);
        }
    };
    draw(samples, screen.state.colors.sample);
    draw(sources, screen.state.colors.active);
}

TSegment* segmentAtPixel(const TSegmentVector& drainage, const MapTransform& transform, int32_t x,
                         int32_t y) {
    // An unset frame has no extent to convert with, so a click gives no segment.
    if (!transform.frame.isSet()) return nullptr;
    return nearestSegment(drainage, GeoPosition{transform.toLon(x), transform.toLat(y)});
}

}  // namespace vandrel::image
