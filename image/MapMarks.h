// What the window draws over a copy of the map it shows, never into the map itself: a contrasting
// outline around each selected segment and the names of the sample sites. The picture the
// simulations write and the one the selection's restore logic reads stay as drawn.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>
#include <vector>

#include "image/Color.h"
#include "image/MapFrame.h"

namespace vandrel {
struct TSegment;
}

namespace vandrel::image {

// A dark band a few pixels wider than the segment with `inner` inside it, so that a selected
// segment stands out on any colour of the ramp and on the background. `width` is the segment width
// of the drawing (its strokes run `width` pixels right and down of the node positions).
void outlineSegment(QImage& picture, const MapTransform& transform, const TSegment& segment, Rgb inner,
                    int32_t width);

struct SiteLabel {
    std::string name;
    float lon = 0, lat = 0;
};

// Where each name goes: beside its site, to the right, left, above or below it or at a corner, at
// the first of these places that lies on the picture and covers neither a name placed before it nor a site;
// when every place collides, the one that covers the least. `sites` and `sizes` run in parallel.
std::vector<QRect> placeLabels(const std::vector<QPoint>& sites, const std::vector<QSize>& sizes,
                               QSize picture);

// A small marker at each site and its name beside it, dark on a light halo so that it reads on
// any colour of the map.
void drawSiteLabels(QImage& picture, const MapTransform& transform, const std::vector<SiteLabel>& labels,
                    Rgb marker);

}  // namespace vandrel::image
