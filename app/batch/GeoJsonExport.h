// The drainage and its populations as GeoJSON, so that results open in QGIS and other GIS programs.
#pragma once

#include <ostream>

namespace vandrel {
class World;
}

namespace vandrel::batch {

// A FeatureCollection in WGS84: every segment as a line upper node -> middle -> lower node with its
// SegID, Length, K, FirstArrival, FinalSize and Keep; every source population and genetic sample that
// has a segment as a point at the middle of that segment. Without a simulated demography, FirstArrival
// is -1 and FinalSize 0.
void exportGeoJson(std::ostream& out, World& world);

}  // namespace vandrel::batch
