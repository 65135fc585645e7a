// Joining nearby line ends into nodes and cutting lines where another line ends on them: the repairs
// that digitised rivers need before they form a network.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

#include "app/import/NetworkGraph.h"

namespace vandrel::gis {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kMetresPerDegreeLat = kEarthRadiusMetres * kRadiansPerDegree;
// How many snaps or splits are described one by one before the log only counts them.
constexpr int kDetailedRepairs = 10;

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};

struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        const auto mix = [](uint64_t h, int64_t v) {
            return (h ^ static_cast<uint64_t>(v)) * 0x100000001b3ULL;
        };
        return static_cast<std::size_t>(mix(mix(mix(0xcbf29ce484222325ULL, k.x), k.y), k.z));
    }
};

// Ends are bucketed on the unit sphere in cubes as wide as the tolerance: a chord is never longer
// than its arc, so every pair within the tolerance lies in the same or in touching cubes, at any latitude.
class EndGrid {
public:
    explicit EndGrid(double snapMetres) : cell_(std::max(snapMetres, 0.001) / kEarthRadiusMetres) {}

    CellKey keyOf(LonLat p) const {
        const double phi = p.lat * kRadiansPerDegree, lambda = p.lon * kRadiansPerDegree;
        return {cellOf(std::cos(phi) * std::cos(lambda)), cellOf(std::cos(phi) * std::sin(lambda)),
                cellOf(std::sin(phi))};
    }
    template <typename Visit>
    void forNear(LonLat p, Visit visit) const {
        const CellKey k = keyOf(p);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find({k.x + dx, k.y + dy, k.z + dz});
                    if (it == cells_.end()) continue;
                    for (const std::size_t i : it->second) visit(i);
                }
    }
    void add(LonLat p, std::size_t index) { cells_[keyOf(p)].push_back(index); }

private:
    int64_t cellOf(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
    double cell_;
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> cells_;
};

LonLat endOf(const SourceLine& line, std::size_t end) {
    return end == 0 ? line.points.front() : line.points.back();
}

// Where several ends meet exactly (a junction digitised with care), that place is kept and the stray
// ends come to it; otherwise the node lies at the mean of the ends.
LonLat clusterCentre(const std::vector<LonLat>& members) {
    std::size_t bestCount = 0;
    bool tied = false;
    LonLat best = members.front();
    for (const LonLat& p : members) {
        const auto count =
            static_cast<std::size_t>(std::count_if(members.begin(), members.end(), [&](const LonLat& q) {
                return q.lon == p.lon && q.lat == p.lat;
            }));
        if (count > bestCount) {
            bestCount = count;
            best = p;
            tied = false;
        } else if (count == bestCount && (p.lon != best.lon || p.lat != best.lat)) {
            tied = true;
        }
    }
    if (!tied) return best;
    double x = 0, y = 0, z = 0;
    for (const LonLat& p : members) {
        const double phi = p.lat * kRadiansPerDegree, lambda = p.lon * kRadiansPerDegree;
        x += std::cos(phi) * std::cos(lambda);
        y += std::cos(phi) * std::sin(lambda);
        z += std::sin(phi);
    }
    return {std::atan2(y, x) / kRadiansPerDegree, std::atan2(z, std::hypot(x, y)) / kRadiansPerDegree};
}

}  // namespace

double lineLength(const std::vector<LonLat>& points) {
    double sum = 0;
    for (std::size_t i = 1; i < points.size(); ++i) sum += distanceMetres(points[i - 1], points[i]);
    return sum;
}

LonLat halfwayPoint(const std::vector<LonLat>& points) {
    const double half = lineLength(points) / 2;
    double walked = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double step = distanceMetres(points[i - 1], points[i]);
        if (step > 0 && walked + step >= half)
            return interpolate(points[i - 1], points[i], (half - walked) / step);
        walked += step;
    }
    return points.back();
}

void snapLineEnds(std::vector<SourceLine>& lines, double snapMetres, WorkGraph& graph, std::ostream& log) {
    const std::size_t ends = lines.size() * 2;
    UnionFind clusters(ends);
    EndGrid grid(snapMetres);
    for (std::size_t e = 0; e < ends; ++e) {
        const LonLat p = endOf(lines[e / 2], e % 2);
        grid.forNear(p, [&](std::size_t other) {
            if (distanceMetres(p, endOf(lines[other / 2], other % 2)) <= snapMetres) clusters.unite(e, other);
        });
        grid.add(p, e);
    }

    // Nodes are numbered in the order of their first end, which keeps the output stable.
    std::vector<int32_t> nodeOfRoot(ends, kNoNode);
    std::vector<std::vector<LonLat>> members;
    std::vector<int32_t> nodeOfEnd(ends);
    for (std::size_t e = 0; e < ends; ++e) {
        const std::size_t root = clusters.find(e);
        if (nodeOfRoot[root] == kNoNode) {
            nodeOfRoot[root] = static_cast<int32_t>(members.size());
            members.emplace_back();
        }
        nodeOfEnd[e] = nodeOfRoot[root];
        members[nodeOfEnd[e]].push_back(endOf(lines[e / 2], e % 2));
    }
    graph.nodes.clear();
    for (const auto& m : members) graph.nodes.push_back(clusterCentre(m));

    int moved = 0;
    double farthest = 0;
    graph.firstNode.assign(lines.size(), kNoNode);
    graph.lastNode.assign(lines.size(), kNoNode);
    for (std::size_t e = 0; e < ends; ++e) {
        SourceLine& line = lines[e / 2];
        const LonLat node = graph.nodes[nodeOfEnd[e]];
        LonLat& point = e % 2 == 0 ? line.points.front() : line.points.back();
        const double shift = distanceMetres(point, node);
        if (shift > 0) {
            ++moved;
            farthest = std::max(farthest, shift);
        }
        point = node;
        (e % 2 == 0 ? graph.firstNode : graph.lastNode)[e / 2] = nodeOfEnd[e];
    }
    log << "Joined " << ends << " line ends into " << graph.nodes.size() << " nodes (tolerance " << snapMetres
        << " m)";
    if (moved > 0)
        log << "; snapped " << moved << " ends that were apart, the farthest by " << farthest << " m";
    log << "\n";
}

namespace {

// The steps between consecutive vertices of all lines, bucketed in longitude and latitude.
class StepGrid {
public:
    StepGrid(const std::vector<SourceLine>& lines, double snapMetres) : lines_(lines) {
        std::vector<double> extents;
        for (std::size_t l = 0; l < lines.size(); ++l)
            for (std::size_t v = 0; v + 1 < lines[l].points.size(); ++v) {
                steps_.push_back({l, v});
                const LonLat a = lines[l].points[v], b = lines[l].points[v + 1];
                extents.push_back(std::max(std::abs(a.lon - b.lon), std::abs(a.lat - b.lat)));
            }
        // Cells about as wide as a typical step keep both the lists and the cells per step short.
        double typical = 0;
        if (!extents.empty()) {
            std::nth_element(extents.begin(),
                             extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2),
                             extents.end());
            typical = extents[extents.size() / 2];
        }
        cell_ = std::max({snapMetres / kMetresPerDegreeLat, typical, 1e-5});
        for (std::size_t s = 0; s < steps_.size(); ++s) {
            const LonLat a = lines[steps_[s].line].points[steps_[s].vertex];
            const LonLat b = lines[steps_[s].line].points[steps_[s].vertex + 1];
            for (int64_t x = cellOf(std::min(a.lon, b.lon)); x <= cellOf(std::max(a.lon, b.lon)); ++x)
                for (int64_t y = cellOf(std::min(a.lat, b.lat)); y <= cellOf(std::max(a.lat, b.lat)); ++y)
                    cells_[{x, y, 0}].push_back(s);
        }
        seen_.assign(steps_.size(), 0);
    }

    struct Step {
        std::size_t line;
        std::size_t vertex;  // the step runs from this vertex to the next
    };

    // Every step that may come within `metres` of `p`, each once.
    template <typename Visit>
    void forNear(LonLat p, double metres, Visit visit) {
        ++stamp_;
        const double dLat = metres / kMetresPerDegreeLat;
        const double dLon = std::min(360.0, dLat / std::max(std::cos(p.lat * kRadiansPerDegree), 1e-6));
        for (int64_t x = cellOf(p.lon - dLon); x <= cellOf(p.lon + dLon); ++x)
            for (int64_t y = cellOf(p.lat - dLat); y <= cellOf(p.lat + dLat); ++y) {
                const auto it = cells_.find({x, y, 0});
                if (it == cells_.end()) continue;
                for (const std::size_t s : it->second) {
                    if (seen_[s] == stamp_) continue;
                    seen_[s] = stamp_;
                    visit(steps_[s]);
                }
            }
    }

private:
    int64_t cellOf(double degrees) const { return static_cast<int64_t>(std::floor(degrees / cell_)); }

    const std::vector<SourceLine>& lines_;
    std::vector<Step> steps_;
    double cell_ = 1;
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> cells_;
    std::vector<uint64_t> seen_;
    uint64_t stamp_ = 0;
};

struct Cut {
    std::size_t vertex;  // the cut lies on the step from this vertex to the next
    double t;
    int32_t node;
    bool operator<(const Cut& o) const { return vertex != o.vertex ? vertex < o.vertex : t < o.t; }
};

void appendPoint(std::vector<LonLat>& points, LonLat p) {
    if (points.empty() || points.back().lon != p.lon || points.back().lat != p.lat) points.push_back(p);
}

void addPiece(WorkGraph& graph, std::vector<LonLat>&& points, int32_t from, int32_t to, std::size_t line) {
    Piece piece;
    piece.points = std::move(points);
    piece.from = from;
    piece.to = to;
    piece.line = line;
    piece.length = lineLength(piece.points);
    graph.pieces.push_back(std::move(piece));
}

// Cuts one line at its sorted cuts; the node's own position becomes the shared vertex, so the
// pieces meet the tributary exactly where it ends.
void cutLine(const SourceLine& line, std::size_t index, const std::vector<Cut>& cuts, WorkGraph& graph) {
    std::vector<LonLat> points{line.points.front()};
    int32_t from = graph.firstNode[index];
    std::size_t next = 1;  // first vertex not yet copied
    for (const Cut& cut : cuts) {
        for (; next <= cut.vertex; ++next) appendPoint(points, line.points[next]);
        appendPoint(points, graph.nodes[cut.node]);
        if (points.size() == 1) points.push_back(points.front());  // a piece of length 0, merged later
        addPiece(graph, std::move(points), from, cut.node, index);
        points = {graph.nodes[cut.node]};
        from = cut.node;
    }
    for (; next < line.points.size(); ++next) appendPoint(points, line.points[next]);
    if (points.size() == 1) points.push_back(points.front());
    addPiece(graph, std::move(points), from, graph.lastNode[index], index);
}

}  // namespace

void splitLinesAtNodes(const std::vector<SourceLine>& lines, double snapMetres, WorkGraph& graph,
                       std::ostream& log) {
    StepGrid grid(lines, snapMetres);
    std::vector<std::vector<Cut>> cuts(lines.size());
    int places = 0;
    for (std::size_t n = 0; n < graph.nodes.size(); ++n) {
        const int32_t node = static_cast<int32_t>(n);
        const LonLat p = graph.nodes[n];
        std::size_t bestLine = lines.size();
        Cut best{0, 0, node};
        double bestMetres = snapMetres;
        grid.forNear(p, snapMetres, [&](const auto& step) {
            // A line is never cut by its own ends: that would only tie a knot in it.
            if (graph.firstNode[step.line] == node || graph.lastNode[step.line] == node) return;
            const auto& pts = lines[step.line].points;
            const StepDistance d = distanceToStep(p, pts[step.vertex], pts[step.vertex + 1]);
            const bool atStart = step.vertex == 0 && d.t <= 0;
            const bool atEnd = step.vertex + 2 == pts.size() && d.t >= 1;
            if (atStart || atEnd || d.metres > bestMetres) return;
            if (d.metres == bestMetres && bestLine < step.line) return;
            bestMetres = d.metres;
            bestLine = step.line;
            best = {step.vertex, d.t, node};
        });
        if (bestLine == lines.size()) continue;
        cuts[bestLine].push_back(best);
        if (places < kDetailedRepairs) {
            log << "\tsplit the line of feature " << lines[bestLine].featureId << " at (" << p.lon << ", "
                << p.lat << "), where another line ends " << bestMetres << " m away\n";
        }
        ++places;
    }

    graph.pieces.clear();
    int splitLines = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        std::sort(cuts[l].begin(), cuts[l].end());
        if (!cuts[l].empty()) ++splitLines;
        cutLine(lines[l], l, cuts[l], graph);
    }
    if (places > kDetailedRepairs) log << "\t...\n";
    log << "Split " << splitLines << " lines at " << places << " places where another line ends on them\n";
}

}  // namespace vandrel::gis
