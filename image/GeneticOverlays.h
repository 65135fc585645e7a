// What the genetic run adds to the map: the segments of the active demes, and the genealogy of the
// last replicate drawn from segment middle to segment middle.
#pragma once

#include <cstdint>
#include <optional>

#include "image/Canvas.h"
#include "image/MapFrame.h"

namespace vandrel {
class World;
}

namespace vandrel::image {

// Every active deme's segment again, in list order, in `colour`. `width` is the segment width
// (nothing when its text is not an integer: each segment then logs that it could not be drawn).
void drawActiveDemes(Canvas& canvas, const MapTransform& transform, const World& world, Rgb colour,
                     std::optional<int32_t> width);

// Red lines from each genealogy node's segment middle to its children's, depth first from the root.
void drawGenealogy(Canvas& canvas, const MapTransform& transform, const World& world);

}  // namespace vandrel::image
