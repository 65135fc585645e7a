// Choosing the outlet of the drainage: the user's position, the lowest end, or the likely mouth.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "app/import/NetworkGraph.h"

namespace vandrel::gis {

// The pieces at every node, in ascending piece index.
using Incidence = std::vector<std::vector<std::size_t>>;
Incidence incidenceOf(const WorkGraph& graph);

// Connected parts: the part index of every node (-1 for a node without pieces) and their count.
struct Parts {
    std::vector<int32_t> partOfNode;
    int32_t count = 0;
};
Parts connectedParts(const WorkGraph& graph, const Incidence& incidence);

// How far an outlet given by position may lie from the nearest line end or vertex.
double outletToleranceMetres(double snapMetres);

// The node nearest to `position`. When a vertex inside a piece lies closer than that node by more
// than the tolerance, the piece is cut there and the new node returned. Throws ImportError when every
// line end and vertex lies farther than outletToleranceMetres.
int32_t outletAtPosition(WorkGraph& graph, LonLat position, double snapMetres, std::ostream& log);

// Without a position: the line end of lowest height (geometry heights first, then the elevation
// attribute), else the likely mouth of the longest part (see likelyMouth). kNoNode when there is no piece.
int32_t defaultOutlet(const WorkGraph& graph, const std::vector<SourceLine>& lines,
                      const Incidence& incidence, const Parts& parts, std::ostream& log);

}  // namespace vandrel::gis
