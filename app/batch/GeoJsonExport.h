// The drainage and its populations as GeoJSON, so that results open in QGIS and other GIS programs.
#pragma once

#include <ostream>
#include <string>

namespace vandrel {
class World;
}

namespace vandrel::batch {

// Lines and points go to two files: a GIS layer (a Shapefile above all) holds one kind of geometry.

// A FeatureCollection "drainage" in WGS84: every segment as a line upper node -> middle -> lower node
// with its SegID, Length, K, FirstArrival, FinalSize and Keep. Without a simulated demography,
// FirstArrival is -1 and FinalSize 0; K is the project's carrying capacity until a demography sets it.
void exportGeoJson(std::ostream& out, World& world);

// A FeatureCollection "populations": every source population and genetic sample that has a segment,
// as a point at the middle of that segment, with its kind (source or sample), name, SegID and size.
void exportGeoJsonPopulations(std::ostream& out, World& world);

// The populations' file beside the drainage's: drainage.geojson gives drainage_populations.geojson.
std::string populationsFileName(const std::string& drainageFile);

}  // namespace vandrel::batch
