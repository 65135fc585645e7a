// From digitised river lines to a drainage: ends joined into nodes, lines split at junctions, the
// outlet's connected part kept and every segment oriented from its upper to its lower node.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/import/Geodesy.h"

namespace vandrel::gis {

// Anything that stops an import; its text is what the user reads after "ERROR: ".
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line of the layer, in WGS84 longitude and latitude.
struct SourceLine {
    std::vector<LonLat> points;
    std::optional<double> firstZ, lastZ;  // heights of the two ends, when the geometry has them
    std::optional<double> elevation;      // the feature's elevation attribute, when the layer has one
    int64_t featureId = -1;
};

struct NetworkOptions {
    double snapMetres = 100;
    std::optional<LonLat> outlet;
};

struct ImportedNode {
    int32_t id;
    LonLat position;
};

struct ImportedSegment {
    int32_t id;
    int32_t upper;  // NodeID of the upper node
    int32_t lower;  // NodeID of the lower node
    double length;  // metres along the line
    LonLat middle;  // the point halfway along the line
};

// Node 1 is the outlet; ids grow as the walk up from the outlet meets nodes and segments.
struct ImportedDrainage {
    std::vector<ImportedNode> nodes;
    std::vector<ImportedSegment> segments;
};

// Builds the drainage of the part that holds the outlet, logging every repair it makes.
// Throws ImportError when nothing usable is left.
ImportedDrainage buildRiverNetwork(std::vector<SourceLine> lines, const NetworkOptions& options,
                                   std::ostream& log);

}  // namespace vandrel::gis
