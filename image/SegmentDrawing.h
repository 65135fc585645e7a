// The strokes of the map: a segment as `width` pairs of polylines from its upper node through its
// middle to its lower node, each pair shifted one more pixel right and down, and the cross that
// marks a position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/Canvas.h"
#include "image/MapFrame.h"

namespace vandrel {
struct TSegment;
}

namespace vandrel::image {

// The segment width box's text; nothing when it is not an integer (a width of 0 or less draws nothing).
std::optional<int32_t> segmentWidth(const std::string& text);

// Draws the segment; false, with nothing drawn, when it lacks one of its nodes.
bool drawSegment(Canvas& canvas, const MapTransform& transform, const TSegment& segment, Rgb colour,
                 int32_t width);

// Draws the cross of `size` pixels at a position, with the segment width's number of strokes.
void drawCross(Canvas& canvas, const MapTransform& transform, float lon, float lat, int32_t size, Rgb colour,
               int32_t width);

}  // namespace vandrel::image
