// Geometry of the drainage: great-circle distances, segment lengths and middles from the nodes,
// the segment nearest to a position, and paths and distances along the river.
#pragma once

#include <cstdint>
#include <ostream>
#include <unordered_set>
#include <vector>

namespace vandrel {

struct TSegment;
struct TSegNode;
class TSegmentVector;
class PopulationVector;

// Degrees WGS84, east and north positive.
struct GeoPosition {
    float lon = 0;
    float lat = 0;
};

GeoPosition positionOf(const TSegNode& node);
GeoPosition positionOf(const TSegment& segment);  // the middle of the segment

// Metres along the great circle (haversine, radius 6371 km). The intermediate values are rounded to
// 32-bit floats at fixed steps, so that every placement score and precision comes out the same
// wherever the program runs; the final step keeps extended precision.
long double greatCircleDistance(GeoPosition p1, GeoPosition p2);

// length := distance from the upper node to the middle plus distance from the lower node to the middle.
void segmentLengthsFromGeography(TSegmentVector& drainage);
// The middle of every segment := the mean of its two node positions.
void segmentPositionsFromNodes(TSegmentVector& drainage);

// The segment whose halves lie best on the way to `position` (score 1: on a half, growing as the
// position moves off it), visiting SegIDs in ascending order, the upper half first; ties keep the
// earlier. Null when no half scores below 100000, for instance in an empty drainage.
TSegment* nearestSegment(const TSegmentVector& drainage, GeoPosition position,
                         const TSegment* excluded = nullptr);
// The same with every segment of `excluded` passed over.
TSegment* nearestSegment(const TSegmentVector& drainage, GeoPosition position,
                         const std::unordered_set<const TSegment*>& excluded);

// Metres from `position` to the line of `segment` (upper node to middle to lower node), measured on a
// plane laid on the earth at `position`: good to a fraction of a percent over the tens of kilometres
// it is asked about, when a population seems to lie off its river.
double distanceToSegmentLine(const TSegment& segment, GeoPosition position);

// Whole metres from `position` to the nearest of the upper node, the middle and the lower node of
// `segment`: how precisely a population given by its position stands on that segment.
int32_t placementPrecision(const TSegment& segment, GeoPosition position);

// The segments from `target` back to `start` (both included) along the first path a depth-first
// search finds; empty when the two are not connected, after logging so. Uses and resets the
// drainage's visited marks.
std::vector<TSegment*> findRiverPath(TSegment& start, TSegment& target);

// Whole metres along the river between the middles of two segments; 0 for one segment, -1 when
// there is no path (or either segment is missing).
int64_t riverDistance(TSegment* a, TSegment* b);

// The sample distance file: the lower triangle of river distances between the World's genetic
// samples, then each sample's segment, its middle and the precision of its placement. A sample
// without a segment gets -1 for every distance and for its segment's position.
void writeSampleDistances(std::ostream& out, const PopulationVector* samples);

}  // namespace vandrel
