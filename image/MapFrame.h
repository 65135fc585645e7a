// Where the drainage lies on the picture: the map frame around the nodes, the picture size that
// fits it into the image box, and the transform between degrees and pixels.
#pragma once

#include <cstdint>

namespace vandrel {
class TSegNodeVector;
}

namespace vandrel::image {

// The nodes' extent widened by 1 % on each side; all 0 until a drainage is shown.
struct MapFrame {
    float maxLon = 0, minLon = 0, maxLat = 0, minLat = 0;
    float lonExtent = 0, latExtent = 0;

    bool isSet() const { return lonExtent != 0; }
};

MapFrame mapFrameOf(const TSegNodeVector& nodes);

struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The picture for an image box of boxWidth x boxHeight pixels: scaled to the box (the same scale on
// both axes with keepRatio), times the zoom, times 0.99 so that the box shows no scroll bars.
PictureSize pictureSize(const MapFrame& frame, int32_t boxWidth, int32_t boxHeight, int32_t zoomPercent,
                        bool keepRatio);

// Degrees to pixels and back, for a picture of width x height pixels over the frame; north is up.
// Pixel positions are truncated toward zero; far-off positions are held within +-2^24 pixels.
struct MapTransform {
    MapFrame frame;
    int32_t width = 0;
    int32_t height = 0;

    int32_t toPixelX(float lon) const;
    int32_t toPixelY(float lat) const;
    float toLon(int32_t x) const;
    float toLat(int32_t y) const;
};

// Truncation toward zero that cannot overflow: NaN gives 0, and values beyond +-limit are held there.
int32_t truncated(double value, double limit);

}  // namespace vandrel::image
