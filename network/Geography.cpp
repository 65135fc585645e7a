// Great-circle distances, lengths and middles of segments, placement of positions on the nearest
// segment, and the depth-first walk that finds paths and distances along the river.
#include "network/Geography.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

#include "network/Drainage.h"
#include "network/Population.h"
#include "util/Log.h"

namespace vandrel {

namespace {

// Truncation towards zero that stays defined for any value a file may have put into a length.
int64_t wholeMetres(long double metres) {
    constexpr long double limit = 9.0e18L;
    if (std::isnan(metres)) return 0;
    return static_cast<int64_t>(std::clamp(metres, -limit, limit));
}

}  // namespace

GeoPosition positionOf(const TSegNode& node) {
    return {node.lon, node.lat};
}

GeoPosition positionOf(const TSegment& segment) {
    return {segment.lon, segment.lat};
}

long double greatCircleDistance(GeoPosition p1, GeoPosition p2) {
    constexpr float degree = 0.017453292f;
    const float lambda1 = p1.lon * degree;
    const float phi1 = p1.lat * degree;
    const float lambda2 = p2.lon * degree;
    const float phi2 = p2.lat * degree;
    const float dLambda = lambda2 - lambda1;
    const float dPhi = phi2 - phi1;

    const double sinPhi = std::sin(static_cast<double>(dPhi) / 2);
    const double sinLambda = std::sin(static_cast<double>(dLambda) / 2);
    const float a = static_cast<float>(sinPhi * sinPhi + std::cos(static_cast<double>(phi1)) *
                                                             std::cos(static_cast<double>(phi2)) *
                                                             (sinLambda * sinLambda));
    // Near the antipode the float rounding of a can pass 1, where asin has no value.
    const long double root = std::min(std::sqrt(static_cast<long double>(a)), 1.0L);
    return std::asin(root) * 6371.0L * 1000.0L * 2.0L;
}

void segmentLengthsFromGeography(TSegmentVector& drainage) {
    for (auto& [id, seg] : drainage.segments) {
        const GeoPosition middle = positionOf(*seg);
        seg->length = static_cast<float>(greatCircleDistance(positionOf(*seg->fNode), middle) +
                                         greatCircleDistance(positionOf(*seg->tNode), middle));
    }
}

void segmentPositionsFromNodes(TSegmentVector& drainage) {
    for (auto& [id, seg] : drainage.segments) {
        seg->lon = static_cast<float>((seg->fNode->lon + seg->tNode->lon) * 0.5);
        seg->lat = static_cast<float>((seg->fNode->lat + seg->tNode->lat) * 0.5);
    }
}

namespace {

template <class Excluded>
TSegment* nearestSegmentWithout(const TSegmentVector& drainage, GeoPosition position, Excluded excluded) {
    long double best = 100000;
    TSegment* nearest = nullptr;
    for (const auto& [id, seg] : drainage.segments) {
        if (excluded(seg.get())) continue;
        const GeoPosition middle = positionOf(*seg);
        for (const TSegNode* end : {seg->fNode, seg->tNode}) {
            if (!end) continue;
            const long double half = greatCircleDistance(middle, positionOf(*end));
            // A half of length 0 gives no direction to measure against.
            if (half == 0) continue;
            const long double score =
                (greatCircleDistance(position, positionOf(*end)) + greatCircleDistance(position, middle)) /
                half;
            if (score < best) {
                best = score;
                nearest = seg.get();
            }
        }
    }
    return nearest;
}

}  // namespace

TSegment* nearestSegment(const TSegmentVector& drainage, GeoPosition position, const TSegment* excluded) {
    return nearestSegmentWithout(drainage, position, [excluded](const TSegment* s) { return s == excluded; });
}

TSegment* nearestSegment(const TSegmentVector& drainage, GeoPosition position,
                         const std::unordered_set<const TSegment*>& excluded) {
    return nearestSegmentWithout(drainage, position,
                                 [&excluded](const TSegment* s) { return excluded.count(s) != 0; });
}

double distanceToSegmentLine(const TSegment& segment, GeoPosition position) {
    constexpr double radius = 6371000.0;
    constexpr double degree = 3.14159265358979323846 / 180;
    const double lat0 = static_cast<double>(position.lat) * degree;
    // East and north metres of a point from `position`; longitudes are taken the short way round.
    const auto onPlane = [&](GeoPosition p) {
        double dLon = static_cast<double>(p.lon) - static_cast<double>(position.lon);
        dLon -= 360 * std::round(dLon / 360);
        const double dLat = static_cast<double>(p.lat) - static_cast<double>(position.lat);
        return std::pair{dLon * degree * std::cos(lat0) * radius, dLat * degree * radius};
    };
    // Distance from the origin to the straight piece a-b.
    const auto toPiece = [](std::pair<double, double> a, std::pair<double, double> b) {
        const double dx = b.first - a.first, dy = b.second - a.second;
        const double squared = dx * dx + dy * dy;
        const double t = squared > 0 ? std::clamp(-(a.first * dx + a.second * dy) / squared, 0.0, 1.0) : 0.0;
        return std::hypot(a.first + t * dx, a.second + t * dy);
    };
    const auto middle = onPlane(positionOf(segment));
    return std::min(toPiece(onPlane(positionOf(*segment.fNode)), middle),
                    toPiece(middle, onPlane(positionOf(*segment.tNode))));
}

int32_t placementPrecision(const TSegment& segment, GeoPosition position) {
    int64_t closest = wholeMetres(greatCircleDistance(position, positionOf(*segment.fNode)));
    closest = std::min(closest, wholeMetres(greatCircleDistance(position, positionOf(segment))));
    closest = std::min(closest, wholeMetres(greatCircleDistance(position, positionOf(*segment.tNode))));
    return static_cast<int32_t>(closest);  // at most half the earth's circumference
}

namespace {

// One open call of the depth-first walk: a segment entered from one side, going through the
// segments at the node on that side, the outgoing list first, each list from its last entry.
struct WalkFrame {
    TSegment* segment;
    const TSegNode* node;
    bool inToList;
    std::size_t remaining;  // entries of the current list not yet tried
};

// The walk of one side of `start`. Real drainages have chains of hundreds of thousands of
// segments, far deeper than the call stack allows, so the recursion lives in `frames`; the order
// in which segments are tried and marked is that of the recursive walk.
bool walkFrom(TSegment& start, bool upperSide, const TSegment& target, std::vector<TSegment*>& path) {
    std::vector<WalkFrame> frames;
    // Enters a segment: false when it was visited already, true when it is the target or was pushed.
    const auto enter = [&](TSegment* segment, bool upper) {
        if (segment->visited) return false;
        segment->visited = true;
        if (segment == &target) return true;
        const TSegNode* node = upper ? segment->fNode : segment->tNode;
        frames.push_back({segment, node, false, node ? node->fromSegments.size() : 0});
        return true;
    };

    if (!enter(&start, upperSide)) return false;
    if (&start == &target) {
        path.push_back(&start);
        return true;
    }
    while (!frames.empty()) {
        WalkFrame& frame = frames.back();
        TSegment* next = nullptr;
        bool nextUpper = false;
        while (frame.node && !next) {
            const auto& list = frame.inToList ? frame.node->toSegments : frame.node->fromSegments;
            if (frame.remaining == 0) {
                if (frame.inToList) break;
                frame.inToList = true;
                frame.remaining = frame.node->toSegments.size();
                continue;
            }
            TSegment* candidate = list[--frame.remaining];
            if (candidate == frame.segment) continue;
            // A segment leaving the node goes on at its lower end, one arriving at it at its upper end.
            next = candidate;
            nextUpper = frame.inToList;
        }
        if (!next) {
            frames.pop_back();
            continue;
        }
        const std::size_t depth = frames.size();
        if (!enter(next, nextUpper)) continue;
        if (frames.size() == depth) {  // the target: nothing was pushed
            path.push_back(next);
            for (auto it = frames.rbegin(); it != frames.rend(); ++it) path.push_back(it->segment);
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<TSegment*> findRiverPath(TSegment& start, TSegment& target) {
    if (start.owner) start.owner->setVisited(false);
    std::vector<TSegment*> path;
    if (walkFrom(start, true, target, path)) return path;
    start.visited = false;
    if (walkFrom(start, false, target, path)) return path;
    logStream() << "\nThere is no connection between the two populations!\n";
    return {};
}

int64_t riverDistance(TSegment* a, TSegment* b) {
    if (!a || !b) return -1;
    const std::vector<TSegment*> path = findRiverPath(*a, *b);
    if (path.empty()) return -1;
    if (path.size() == 1) return 0;
    int64_t metres = wholeMetres(0.5 * path.front()->length) + wholeMetres(0.5 * path.back()->length);
    for (std::size_t i = 1; i + 1 < path.size(); ++i) metres += wholeMetres(path[i]->length);
    return metres;
}

void writeSampleDistances(std::ostream& out, const PopulationVector* samples) {
    const std::vector<std::unique_ptr<PopulationSource>> none;
    const auto& pops = samples ? samples->pops : none;

    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Distances in meter between sample population\n\n";
    for (const auto& pop : pops) text << "\t" << pop->name;
    for (std::size_t i = 1; i < pops.size(); ++i) {
        text << "\n" << pops[i]->name;
        for (std::size_t j = 0; j < i; ++j) text << "\t" << riverDistance(pops[i]->segment, pops[j]->segment);
    }
    text << "\n\n\n\nName\tSegment\tLongtitude\tLatitude\tPrecision [m]";
    for (const auto& pop : pops) {
        text << "\n" << pop->name << "\t" << pop->segId << "\t";
        if (pop->segment) {
            text << pop->segment->lon << "\t" << pop->segment->lat;
        } else {
            text << "-1\t-1";
        }
        text << "\t" << pop->precision;
    }
    out << text.str();
}

}  // namespace vandrel
