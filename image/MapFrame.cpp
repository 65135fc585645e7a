/*
 * Computes the padded frame around the nodes, the picture size that fits it into the box, and the
 * linear maps between degrees and pixels. The frame and the size together make a MapTransform.
 * Results that become integers pass through truncated, so an infinite or undefined quotient still
 * gives a bounded number.
 */
#include "image/MapFrame.h"

#include <algorithm>
#include <cmath>

#include "network/Drainage.h"

namespace vandrel::image {

namespace {

constexpr double kPixelLimit = 16777216.0;  // 2^24: far outside any picture; line arithmetic stays in 64 bits

}  // namespace

int32_t truncated(double value, double limit) {
    if (std::isnan(value)) return 0;
    // Clamped before the cast, as converting a double outside the int32_t range is undefined;
    // limit must itself fit that range.
    return static_cast<int32_t>(std::clamp(value, -limit, limit));
}

MapFrame mapFrameOf(const TSegNodeVector& nodes) {
    const float maxLon = nodes.maxLon(), minLon = nodes.minLon();
    const float maxLat = nodes.maxLat(), minLat = nodes.minLat();
    const float lonExtent = maxLon - minLon;
    const float latExtent = maxLat - minLat;
    MapFrame f;
    f.maxLon = static_cast<float>(maxLon + 0.01 * lonExtent);
    f.minLon = static_cast<float>(minLon - 0.01 * lonExtent);
    f.maxLat = static_cast<float>(maxLat + 0.01 * latExtent);
    f.minLat = static_cast<float>(minLat - 0.01 * latExtent);
    f.lonExtent = f.maxLon - f.minLon;
    f.latExtent = f.maxLat - f.minLat;
    return f;
}

PictureSize pictureSize(const MapFrame& frame, int32_t boxWidth, int32_t boxHeight, int32_t zoomPercent,
                        bool keepRatio) {
    // A frame without height (every node on one parallel) gives an infinite scale on that axis.
    float sx = static_cast<float>(boxWidth) / frame.lonExtent;
    float sy = static_cast<float>(boxHeight) / frame.latExtent;
    // The smaller scale fits both axes: a frame of 10 by 5 degrees in a 730 by 468 box has scales
    // 73 and 93.6, takes 73, and at zoom 100 becomes 722 by 361 pixels.
    if (keepRatio) sx = sy = std::min(sx, sy);
    const float zoom = static_cast<float>(zoomPercent);
    PictureSize size;
    size.height = truncated(double(frame.latExtent * sy * zoom) * 0.01 * 0.99, kPixelLimit);
    size.width = truncated(double(frame.lonExtent * sx * zoom) * 0.01 * 0.99, kPixelLimit);
    return size;
}

int32_t MapTransform::toPixelX(float lon) const {
    if (width == 0) return 0;
    return truncated((lon - frame.minLon) * static_cast<float>(width) / frame.lonExtent, kPixelLimit);
}

int32_t MapTransform::toPixelY(float lat) const {
    if (height == 0) return 0;
    // Measured down from maxLat, so that row 0 is the northern edge.
    return truncated(static_cast<float>(height) * (frame.maxLat - lat) / frame.latExtent, kPixelLimit);
}

// Gives the left edge of column x: with 100 pixels over 0 to 10 degrees, x = 25 gives 2.5, while
// toPixelX sends 2.59 to 25 as well.
float MapTransform::toLon(int32_t x) const {
    if (width == 0) return 0;
    return static_cast<float>(x) * frame.lonExtent / static_cast<float>(width) + frame.minLon;
}

float MapTransform::toLat(int32_t y) const {
    if (height == 0) return 0;
    return frame.maxLat - static_cast<float>(y) * frame.latExtent / static_cast<float>(height);
}

}  // namespace vandrel::image
