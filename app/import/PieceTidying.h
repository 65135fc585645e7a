// Repairs of degenerate pieces after snapping and splitting.
#pragma once

#include <ostream>

#include "app/import/NetworkGraph.h"

namespace vandrel::gis {

// Merges the nodes of pieces with no length, drops short pieces that close on their own node and
// cuts longer ones in two.
void tidyPieces(WorkGraph& graph, double snapMetres, std::ostream& log);

// Cuts piece `index` after its vertex `vertex` at the point `at`, which becomes node `node`; the
// upper half is appended to the pieces.
void splitPieceAt(WorkGraph& graph, std::size_t index, std::size_t vertex, LonLat at, int32_t node);

}  // namespace vandrel::gis
