// The import pipeline from lines to an oriented drainage, and the walk up from the outlet.
#include "app/import/RiverNetwork.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "app/import/NetworkGraph.h"
#include "app/import/Outlet.h"
#include "app/import/PieceTidying.h"

namespace vandrel::gis {

namespace {

// How many dropped parts are described one by one.
constexpr std::size_t kListedParts = 10;

// Only neighbouring duplicates go, and only when both coordinates match exactly: A, A, B, A
// becomes A, B, A, so a ring keeps its closing point.
void dropRepeatedPoints(std::vector<LonLat>& points) {
    const auto same = [](const LonLat& a, const LonLat& b) { return a.lon == b.lon && a.lat == b.lat; };
    points.erase(std::unique(points.begin(), points.end(), same), points.end());
}

// Lines that are a single place (one point, or one point repeated) join nothing and carry no length.
void dropPointLines(std::vector<SourceLine>& lines, std::ostream& log) {
    std::size_t dropped = 0;
    std::vector<SourceLine> kept;
    for (SourceLine& line : lines) {
        dropRepeatedPoints(line.points);
        if (line.points.size() < 2)
            ++dropped;
        else
            kept.push_back(std::move(line));
    }
    // Later steps refer to a line by its index in this vector (Piece::line, firstNode, lastNode),
    // so lines may only be removed here, before the ends are snapped.
    lines = std::move(kept);
    if (dropped > 0) log << "Dropped " << dropped << " pieces of a single point\n";
    if (lines.empty()) throw ImportError("The layer holds no line with two distinct points");
}

struct PartSummary {
    int32_t part;
    std::size_t pieces = 0;
    double metres = 0;
    // The from node of the part's first piece, which gives the log a place to point at.
    LonLat somewhere;
};

// Only writes to the log. The graph keeps all its pieces; the other parts disappear because
// walkUpFromOutlet cannot reach them.
void reportParts(const WorkGraph& graph, const Parts& parts, int32_t kept, std::ostream& log) {
    std::vector<PartSummary> summaries(static_cast<std::size_t>(parts.count));
    for (int32_t p = 0; p < parts.count; ++p) summaries[p].part = p;
    for (const Piece& piece : graph.pieces) {
        // Both ends of a piece lie in the same part, so looking up one is enough, and a node with
        // a piece never has part -1.
        PartSummary& s = summaries[parts.partOfNode[piece.from]];
        if (s.pieces++ == 0) s.somewhere = graph.nodes[piece.from];
        s.metres += piece.length;
    }
    const PartSummary& outlet = summaries[kept];
    if (parts.count == 1) {
        log << "The network is one connected part of " << outlet.pieces << " segments\n";
        return;
    }
    std::vector<PartSummary> dropped;
    std::size_t droppedPieces = 0;
    double droppedMetres = 0;
    for (const PartSummary& s : summaries) {
        if (s.part == kept) continue;
        dropped.push_back(s);
        droppedPieces += s.pieces;
        droppedMetres += s.metres;
    }
    // Longest first, so that the listed parts are the largest losses; the stable sort leaves parts
    // of equal length in index order.
    std::stable_sort(dropped.begin(), dropped.end(),
                     [](const PartSummary& a, const PartSummary& b) { return a.metres > b.metres; });
    log << "WARNING: the network splits into " << parts.count << " connected parts; keeping the outlet's ("
        << outlet.pieces << " segments, " << outlet.metres / 1000 << " km) and dropping " << dropped.size()
        << " parts (" << droppedPieces << " segments, " << droppedMetres / 1000 << " km)\n";
    for (std::size_t i = 0; i < dropped.size() && i < kListedParts; ++i) {
        log << "\tdropped part of " << dropped[i].pieces << " segments, " << dropped[i].metres / 1000
            << " km, at (" << dropped[i].somewhere.lon << ", " << dropped[i].somewhere.lat << ")\n";
    }
    if (dropped.size() > kListedParts) log << "\t...\n";
}

// Breadth-first over nodes from the outlet: each piece met for the first time flows into the node
// it was met from. Ids follow the walk, so the outlet is node 1 and low ids lie downstream.
ImportedDrainage walkUpFromOutlet(const WorkGraph& graph, const Incidence& incidence, int32_t outlet,
                                  std::ostream& log) {
    ImportedDrainage drainage;
    // 0 marks a node not met yet, as ids start at 1. A node's id is also its position in
    // drainage.nodes plus one.
    std::vector<int32_t> nodeId(graph.nodes.size(), 0);
    std::vector<bool> oriented(graph.pieces.size(), false);
    std::deque<int32_t> queue{outlet};
    nodeId[outlet] = 1;
    drainage.nodes.push_back({1, graph.nodes[outlet]});
    std::size_t against = 0;
    while (!queue.empty()) {
        const int32_t lower = queue.front();
        queue.pop_front();
        for (const std::size_t p : incidence[lower]) {
            // A piece is listed at both of its ends and would otherwise come out twice, the second
            // time reversed.
            if (oriented[p]) continue;
            oriented[p] = true;
            const Piece& piece = graph.pieces[p];
            const int32_t upper = piece.from == lower ? piece.to : piece.from;
            // An upper node that already has an id means the piece closes a loop: the segment is
            // still written, but the node is neither added nor queued again.
            if (nodeId[upper] == 0) {
                nodeId[upper] = static_cast<int32_t>(drainage.nodes.size() + 1);
                drainage.nodes.push_back({nodeId[upper], graph.nodes[upper]});
                queue.push_back(upper);
            }
            // The piece starts at its lower node, so its points run upstream. They are not
            // reversed, as length and halfway point are the same either way.
            if (piece.from == lower) ++against;
            drainage.segments.push_back({static_cast<int32_t>(drainage.segments.size() + 1), nodeId[upper],
                                         nodeId[lower], piece.length, halfwayPoint(piece.points)});
        }
    }
    // A connected tree has one segment fewer than nodes, and each extra segment closes one loop. A
    // triangle has 3 segments and 3 nodes: 3 + 1 - 3 = 1.
    const std::size_t loops = drainage.segments.size() + 1 - drainage.nodes.size();
    log << "Oriented " << drainage.segments.size() << " segments and " << drainage.nodes.size()
        << " nodes up from the outlet; " << against << " segments were digitised against the flow";
    if (loops > 0) log << "; " << loops << " loops kept";
    log << "\n";
    return drainage;
}

}  // namespace

ImportedDrainage buildRiverNetwork(std::vector<SourceLine> lines, const NetworkOptions& options,
                                   std::ostream& log) {
    // Written as a negated >= so that NaN, which fails every comparison, is rejected too; isfinite
    // then stops infinity.
    if (!(options.snapMetres >= 0) || !std::isfinite(options.snapMetres)) {
        throw ImportError("The snapping tolerance must be a number of metres, 0 or more");
    }
    dropPointLines(lines, log);
    WorkGraph graph;
    snapLineEnds(lines, options.snapMetres, graph, log);
    splitLinesAtNodes(lines, options.snapMetres, graph, log);
    // Must follow the splitting, which can leave pieces of zero length or closed on one node. The
    // walk relies on every piece having two different ends.
    tidyPieces(graph, options.snapMetres, log);
    if (graph.pieces.empty()) {
        throw ImportError("No river line is left: every line is shorter than the snapping tolerance");
    }

    int32_t outlet = kNoNode;
    // This may cut a piece and add a node, so incidence and parts are computed only afterwards;
    // earlier ones would miss the new node and the appended piece.
    if (options.outlet) outlet = outletAtPosition(graph, *options.outlet, options.snapMetres, log);
    const Incidence incidence = incidenceOf(graph);
    const Parts parts = connectedParts(graph, incidence);
    // Needs incidence and parts, and leaves the graph unchanged, so both still hold for the report
    // and the walk.
    if (!options.outlet) outlet = defaultOutlet(graph, lines, incidence, parts, log);
    reportParts(graph, parts, parts.partOfNode[outlet], log);
    return walkUpFromOutlet(graph, incidence, outlet, log);
}

}  // namespace vandrel::gis
