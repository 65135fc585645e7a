// The outlet rules. Without a position or heights we trust the direction in which the lines were
// digitised: most river data runs downstream, so the mouth is the free end towards which most of the
// network's length points.
#include "app/import/Outlet.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "app/import/PieceTidying.h"
#include "app/import/RiverNetwork.h"

namespace vandrel::gis {

Incidence incidenceOf(const WorkGraph& graph) {
    Incidence incidence(graph.nodes.size());
    for (std::size_t i = 0; i < graph.pieces.size(); ++i) {
        incidence[graph.pieces[i].from].push_back(i);
        if (graph.pieces[i].to != graph.pieces[i].from) incidence[graph.pieces[i].to].push_back(i);
    }
    return incidence;
}

namespace {

int32_t otherEnd(const Piece& piece, int32_t node) {
    return piece.from == node ? piece.to : piece.from;
}

}  // namespace

Parts connectedParts(const WorkGraph& graph, const Incidence& incidence) {
    Parts parts;
    parts.partOfNode.assign(graph.nodes.size(), -1);
    std::vector<int32_t> stack;
    for (std::size_t start = 0; start < graph.nodes.size(); ++start) {
        if (parts.partOfNode[start] != -1 || incidence[start].empty()) continue;
        parts.partOfNode[start] = parts.count;
        stack.push_back(static_cast<int32_t>(start));
        while (!stack.empty()) {
            const int32_t n = stack.back();
            stack.pop_back();
            for (const std::size_t p : incidence[n]) {
                const int32_t m = otherEnd(graph.pieces[p], n);
                if (parts.partOfNode[m] != -1) continue;
                parts.partOfNode[m] = parts.count;
                stack.push_back(m);
            }
        }
        ++parts.count;
    }
    return parts;
}

double outletToleranceMetres(double snapMetres) {
    return std::max(1000.0, 10 * snapMetres);
}

namespace {

std::string numberText(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

}  // namespace

int32_t outletAtPosition(WorkGraph& graph, LonLat position, double snapMetres, std::ostream& log) {
    const Incidence incidence = incidenceOf(graph);
    int32_t node = kNoNode;
    double nodeMetres = std::numeric_limits<double>::infinity();
    for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
        if (incidence[n].empty()) continue;
        const double d = distanceMetres(position, graph.nodes[n]);
        if (d < nodeMetres) {
            nodeMetres = d;
            node = static_cast<int32_t>(n);
        }
    }
    if (node == kNoNode) return kNoNode;
    std::size_t piece = 0, vertex = 0;
    double vertexMetres = std::numeric_limits<double>::infinity();
    for (std::size_t p = 0; p < graph.pieces.size(); ++p) {
        const auto& pts = graph.pieces[p].points;
        for (std::size_t v = 1; v + 1 < pts.size(); ++v) {
            const double d = distanceMetres(position, pts[v]);
            if (d < vertexMetres) {
                vertexMetres = d;
                piece = p;
                vertex = v;
            }
        }
    }
    const double nearest = std::min(nodeMetres, vertexMetres);
    if (nearest > outletToleranceMetres(snapMetres)) {
        // An outlet far from every line would silently keep whichever part happens to lie nearest.
        throw ImportError("The outlet given (" + numberText(position.lon) + ", " + numberText(position.lat) +
                          ") lies " + std::to_string(static_cast<int64_t>(nearest)) +
                          " m from the nearest river line, farther than the tolerance of " +
                          std::to_string(static_cast<int64_t>(outletToleranceMetres(snapMetres))) +
                          " m (the larger of 1000 m and ten times --snap)");
    }
    double metres = nodeMetres;
    if (vertexMetres + snapMetres < nodeMetres) {
        const LonLat at = graph.pieces[piece].points[vertex];
        node = graph.addNode(at);
        splitPieceAt(graph, piece, vertex - 1, at, node);
        metres = vertexMetres;
        log << "Cut the line of the outlet at (" << at.lon << ", " << at.lat << ")\n";
    }
    const LonLat at = graph.nodes[node];
    log << "Outlet: (" << at.lon << ", " << at.lat << "), " << metres << " m from the position given\n";
    return node;
}

namespace {

// The end of the lowest height among the ends that carry one; kNoNode when none does.
int32_t lowestEnd(const WorkGraph& graph, const std::vector<SourceLine>& lines, const Incidence& incidence,
                  std::ostream& log) {
    int32_t node = kNoNode;
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (lines[l].firstZ && *lines[l].firstZ < lowest && !incidence[graph.firstNode[l]].empty()) {
            lowest = *lines[l].firstZ;
            node = graph.firstNode[l];
        }
        if (lines[l].lastZ && *lines[l].lastZ < lowest && !incidence[graph.lastNode[l]].empty()) {
            lowest = *lines[l].lastZ;
            node = graph.lastNode[l];
        }
    }
    if (node != kNoNode) log << "Outlet: the line end of lowest height (" << lowest << ")";
    return node;
}

// Of the lines of lowest elevation attribute, the end with the fewest pieces (a free end, where a
// river leaves the network); on a tie the last point of a line, as rivers are mostly digitised downstream.
int32_t lowestAttributeEnd(const WorkGraph& graph, const std::vector<SourceLine>& lines,
                           const Incidence& incidence, std::ostream& log) {
    double lowest = std::numeric_limits<double>::infinity();
    for (const SourceLine& line : lines)
        if (line.elevation) lowest = std::min(lowest, *line.elevation);
    if (lowest == std::numeric_limits<double>::infinity()) return kNoNode;
    int32_t node = kNoNode;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (!lines[l].elevation || *lines[l].elevation != lowest) continue;
        for (const int32_t end : {graph.lastNode[l], graph.firstNode[l]}) {
            if (incidence[end].empty()) continue;
            if (node == kNoNode || incidence[end].size() < incidence[node].size()) node = end;
        }
    }
    if (node != kNoNode)
        log << "Outlet: the free end of the line of lowest elevation attribute (" << lowest << ")";
    return node;
}

}  // namespace

namespace {

// Rooting a tree at node r makes every piece point towards r; a piece "agrees" when it was digitised
// in that direction. Moving the root across one piece flips only that piece, so one walk over a
// spanning tree scores every root. Pieces outside the tree (loops) do not count.
int32_t likelyMouth(const WorkGraph& graph, const Incidence& incidence, const Parts& parts, int32_t part,
                    double& agreement) {
    int32_t start = kNoNode;
    double total = 0;
    for (std::size_t n = 0; n < graph.nodes.size(); ++n)
        if (parts.partOfNode[n] == part && start == kNoNode) start = static_cast<int32_t>(n);
    std::vector<double> score(graph.nodes.size(), 0);
    std::vector<bool> reached(graph.nodes.size(), false);
    std::vector<std::pair<int32_t, std::size_t>> order;  // node and the tree piece it was reached by
    std::deque<int32_t> queue{start};
    reached[start] = true;
    while (!queue.empty()) {
        const int32_t n = queue.front();
        queue.pop_front();
        for (const std::size_t p : incidence[n]) {
            const int32_t m = otherEnd(graph.pieces[p], n);
            if (reached[m]) continue;
            reached[m] = true;
            order.emplace_back(m, p);
            queue.push_back(m);
            const Piece& piece = graph.pieces[p];
            total += piece.length;
            if (piece.to == n) score[start] += piece.length;  // points to the parent, so towards start
        }
    }
    for (const auto& [child, p] : order) {
        const Piece& piece = graph.pieces[p];
        const int32_t parent = otherEnd(piece, child);
        score[child] =
            score[parent] - (piece.to == parent ? piece.length : 0) + (piece.to == child ? piece.length : 0);
    }
    int32_t best = kNoNode;
    const auto consider = [&](bool freeEndsOnly) {
        for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
            if (parts.partOfNode[n] != part || (freeEndsOnly && incidence[n].size() != 1)) continue;
            if (best == kNoNode || score[n] > score[best]) best = static_cast<int32_t>(n);
        }
    };
    consider(true);
    if (best == kNoNode) consider(false);  // a part that is all loops
    agreement = total > 0 ? score[best] / total : 1;
    return best;
}

}  // namespace

int32_t defaultOutlet(const WorkGraph& graph, const std::vector<SourceLine>& lines,
                      const Incidence& incidence, const Parts& parts, std::ostream& log) {
    int32_t node = lowestEnd(graph, lines, incidence, log);
    if (node == kNoNode) node = lowestAttributeEnd(graph, lines, incidence, log);
    if (node != kNoNode) {
        log << " at (" << graph.nodes[node].lon << ", " << graph.nodes[node].lat << ")\n";
        return node;
    }
    if (parts.count == 0) return kNoNode;
    std::vector<double> lengths(static_cast<std::size_t>(parts.count), 0);
    for (const Piece& piece : graph.pieces) lengths[parts.partOfNode[piece.from]] += piece.length;
    const auto longest =
        static_cast<int32_t>(std::max_element(lengths.begin(), lengths.end()) - lengths.begin());
    double agreement = 0;
    node = likelyMouth(graph, incidence, parts, longest, agreement);
    log << "Outlet: the free end of the longest part towards which the lines were digitised ("
        << agreement * 100 << "% of its length) at (" << graph.nodes[node].lon << ", "
        << graph.nodes[node].lat << ")\n";
    return node;
}

}  // namespace vandrel::gis
