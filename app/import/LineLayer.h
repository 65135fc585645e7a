// Reading the line features of a GIS layer through GDAL, in WGS84 longitude and latitude.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/import/RiverNetwork.h"

namespace vandrel::gis {

// Field names taken, case aside, as the elevation of a line feature.
inline const std::vector<std::string> kElevationFieldNames{"elevation", "elev",   "altitude",
                                                           "alt",       "height", "z"};

// Reads every line (line strings, curves and the lines inside multi-geometries) of the layer named
// `layerName`, or of the first layer that holds lines. Reprojects to WGS84 when the layer has a
// spatial reference. Throws ImportError when the source cannot be read, holds no lines, or its
// coordinates cannot be longitude and latitude.
std::vector<SourceLine> readLineLayer(const std::string& fileName,
                                      const std::optional<std::string>& layerName, std::ostream& log);

}  // namespace vandrel::gis
