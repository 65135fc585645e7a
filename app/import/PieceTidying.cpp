// Pieces that snapping made degenerate: a piece of no length merges its two nodes, and a piece that
// closes on its own node is either dropped (as short as the tolerance) or cut in two to make a loop.
#include "app/import/PieceTidying.h"

#include <algorithm>

#include "app/import/NetworkGraph.h"

namespace vandrel::gis {

namespace {

// Below this a piece has no length worth a deme: its ends are one place.
constexpr double kZeroLengthMetres = 0.01;

void mergeZeroLengthPieces(WorkGraph& graph, std::ostream& log) {
    UnionFind same(graph.nodes.size());
    std::vector<Piece> kept;
    int merged = 0;
    for (Piece& piece : graph.pieces) {
        if (piece.length < kZeroLengthMetres) {
            same.unite(static_cast<std::size_t>(piece.from), static_cast<std::size_t>(piece.to));
            ++merged;
        } else {
            kept.push_back(std::move(piece));
        }
    }
    graph.pieces = std::move(kept);
    if (merged == 0) return;
    const auto root = [&](int32_t n) { return static_cast<int32_t>(same.find(static_cast<std::size_t>(n))); };
    for (Piece& piece : graph.pieces) {
        piece.from = root(piece.from);
        piece.to = root(piece.to);
        piece.points.front() = graph.nodes[piece.from];
        piece.points.back() = graph.nodes[piece.to];
        piece.length = lineLength(piece.points);
    }
    for (int32_t& n : graph.firstNode) n = root(n);
    for (int32_t& n : graph.lastNode) n = root(n);
    log << "Merged " << merged << " pieces of zero length into their nodes\n";
}

}  // namespace

void splitPieceAt(WorkGraph& graph, std::size_t index, std::size_t vertex, LonLat at, int32_t node) {
    Piece& piece = graph.pieces[index];
    Piece upper;
    upper.points.assign(piece.points.begin() + static_cast<std::ptrdiff_t>(vertex) + 1, piece.points.end());
    upper.points.insert(upper.points.begin(), at);
    upper.from = node;
    upper.to = piece.to;
    upper.line = piece.line;
    upper.length = lineLength(upper.points);
    piece.points.resize(vertex + 1);
    piece.points.push_back(at);
    piece.to = node;
    piece.length = lineLength(piece.points);
    graph.pieces.push_back(std::move(upper));
}

void tidyPieces(WorkGraph& graph, double snapMetres, std::ostream& log) {
    mergeZeroLengthPieces(graph, log);
    int dropped = 0, opened = 0;
    const std::size_t count = graph.pieces.size();
    std::vector<bool> drop(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        if (graph.pieces[i].from != graph.pieces[i].to) continue;
        if (graph.pieces[i].length <= snapMetres || graph.pieces[i].points.size() < 3) {
            drop[i] = true;
            ++dropped;
            continue;
        }
        // A ring: its far side gets a node of its own, so that it becomes two segments forming a loop.
        const std::vector<LonLat>& pts = graph.pieces[i].points;
        const double half = graph.pieces[i].length / 2;
        double walked = 0;
        std::size_t vertex = 0;
        for (; vertex + 2 < pts.size(); ++vertex) {
            const double step = distanceMetres(pts[vertex], pts[vertex + 1]);
            if (walked + step >= half) break;
            walked += step;
        }
        const double step = distanceMetres(pts[vertex], pts[vertex + 1]);
        const LonLat at = interpolate(pts[vertex], pts[vertex + 1], step > 0 ? (half - walked) / step : 0);
        splitPieceAt(graph, i, vertex, at, graph.addNode(at));
        ++opened;
    }
    if (dropped > 0) {
        std::vector<Piece> kept;
        for (std::size_t i = 0; i < graph.pieces.size(); ++i)
            if (i >= count || !drop[i]) kept.push_back(std::move(graph.pieces[i]));
        graph.pieces = std::move(kept);
        log << "Dropped " << dropped << " short pieces that closed on their own node\n";
    }
    if (opened > 0) log << "Cut " << opened << " closed lines in two, each making a loop of two segments\n";
}

}  // namespace vandrel::gis
