// The values the time-series charts plot, read from the generation database through the World's view. No
// widgets here, so the charts, their tests and the data export all read the same numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

struct TSegment;
class WorldView;

// One line of a chart: its legend name and its values at generations 0, 1, 2, ...
struct NamedSeries {
    std::string title;
    std::vector<int32_t> values;
};

// Legend name of neighbour `id` seen from the active segment: "FT (23)"; "Unknown" for a kind that
// is none of the four.
std::string neighbourTitle(int32_t kind, int32_t id);

// Whether the segment and all its neighbours have records in the World's database, i.e. whether
// their series can be read at all.
bool hasRecords(const WorldView& view, const TSegment& segment);

// The segment's stored size at generations 0 ... last.
std::vector<int32_t> sizeSeries(const WorldView& view, const TSegment& segment, int32_t last);

// Per neighbour, in the order of the segment's neighbour table: the migrants the segment sent there
// at generations 0 ... last, as that neighbour stored them. Generations from `clock` on read 0, so a
// run under way shows only what it has done.
std::vector<NamedSeries> emigrantSeries(const WorldView& view, const TSegment& segment, int32_t last,
                                        int32_t clock);

// The same lines when no database exists: each holds the single value 0.
std::vector<NamedSeries> emptyEmigrantSeries(const TSegment& segment);

// Sum of every segment's size, kept or not, at generation t; and at each of 0 ... last.
int32_t drainageTotal(const WorldView& view, int32_t t);
std::vector<int32_t> drainageTotals(const WorldView& view, int32_t last);

// How a chart names a segment, as the panel "Active segment" shows it:
// "segment 12 (12.345°E, 51.234°N; upper node 5, lower node 7)".
std::string segmentCaption(const TSegment& segment);

// A chart's title with the segments it shows: "<base>, segment 12 (...)" for one, and
// "<base>, segments 12, 40 and 57" for several (their lines carry the names in the legend).
std::string chartTitle(const std::string& base, const std::vector<const TSegment*>& segments);

// Title of the cumulative chart once it holds the totals up to `generations`.
std::string cumulativeTitle(int32_t generations, int32_t total);

}  // namespace vandrel
