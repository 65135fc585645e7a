/*
 * Collects the numbers and the wording for the charts from a WorldView and the segments' neighbour
 * tables. Each call builds fresh vectors and keeps no state. The series functions do not check for
 * records themselves; hasRecords answers that beforehand, and emptyEmigrantSeries gives lines with
 * the same titles when there is nothing to read.
 */
#include "charts/SeriesData.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/WorldView.h"
#include "network/Drainage.h"

namespace vandrel {

std::string neighbourTitle(int32_t kind, int32_t id) {
    static constexpr std::array<const char*, 4> prefixes{"FF (", "FT (", "TF (", "TT ("};
    // The table below is indexed by distance from FF, so its order must match the numbering of the
    // kinds; this check keeps the index inside it.
    if (kind < FF || kind > TT) return "Unknown";
    return prefixes[std::size_t(kind - FF)] + std::to_string(id) + ")";
}

bool hasRecords(const WorldView& view, const TSegment& segment) {
    if (!view.hasHistory(segment)) return false;
    // A segment without neighbours passes, as all_of is true for an empty range.
    return std::all_of(segment.neighbours.begin(), segment.neighbours.end(),
                       [&view](const TSegment* b) { return view.hasHistory(*b); });
}

std::vector<int32_t> sizeSeries(const WorldView& view, const TSegment& segment, int32_t last) {
    // A last generation of -1 gives an empty series, and the loop then does not run.
    std::vector<int32_t> values(std::size_t(std::max(last + 1, 0)));
    for (int32_t t = 0; t <= last; ++t) values[std::size_t(t)] = view.sizeAt(segment, t);
    return values;
}

std::vector<NamedSeries> emigrantSeries(const WorldView& view, const TSegment& segment, int32_t last,
                                        int32_t clock) {
    std::vector<NamedSeries> lines;
    // With clock 10 and last 20, generations 0 to 9 are read and 10 to 20 keep the 0 they were
    // filled with; with clock 50, all 21 are read.
    const int32_t stored = std::min(clock, last + 1);  // generations before the clock
    for (int32_t j = 0; j < segment.nbNeighbour; ++j) {
        const TSegment& b = *segment.neighbours[std::size_t(j)];
        // Migrants are stored with the receiver, so the query goes to the neighbour and needs the
        // index under which it lists this segment.
        const int32_t back = segment.backIndex[std::size_t(j)];
        NamedSeries line{neighbourTitle(segment.neighbourKind[std::size_t(j)], b.id),
                         std::vector<int32_t>(std::size_t(std::max(last + 1, 0)), 0)};
        for (int32_t t = 0; t < stored; ++t) line.values[std::size_t(t)] = view.immigrantsAt(b, back, t);
        lines.push_back(std::move(line));
    }
    return lines;
}

// One zero per line rather than none, so that each line still has a point at generation 0.
std::vector<NamedSeries> emptyEmigrantSeries(const TSegment& segment) {
    std::vector<NamedSeries> lines;
    for (int32_t j = 0; j < segment.nbNeighbour; ++j) {
        lines.push_back(
            {neighbourTitle(segment.neighbourKind[std::size_t(j)], segment.neighbours[std::size_t(j)]->id),
             {0}});
    }
    return lines;
}

int32_t drainageTotal(const WorldView& view, int32_t t) {
    int32_t total = 0;
    // Without a drainage the total is 0, so drainageTotals then returns zeros of the requested
    // length.
    if (!view.drainage()) return total;
    for (const auto& [id, segment] : view.drainage()->segments) total += view.sizeAt(*segment, t);
    return total;
}

std::vector<int32_t> drainageTotals(const WorldView& view, int32_t last) {
    std::vector<int32_t> totals(std::size_t(std::max(last + 1, 0)));
    for (int32_t t = 0; t <= last; ++t) totals[std::size_t(t)] = drainageTotal(view, t);
    return totals;
}

namespace {

// Three decimals in the C locale, as the panel "Active segment" writes a position.
std::string degrees(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(value));
    return text;
}

}  // namespace

std::string segmentCaption(const TSegment& segment) {
    std::string caption = "segment " + std::to_string(segment.id) + " (" + degrees(segment.lon) + "°E, " +
                          degrees(segment.lat) + "°N";
    // Either node may be null, and its part of the caption is then left out.
    if (segment.fNode) caption += "; upper node " + std::to_string(segment.fNode->id);
    if (segment.tNode) caption += ", lower node " + std::to_string(segment.tNode->id);
    return caption + ")";
}

std::string chartTitle(const std::string& base, const std::vector<const TSegment*>& segments) {
    if (segments.empty()) return base;
    if (segments.size() == 1) return base + ", " + segmentCaption(*segments.front());
    std::string ids;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // The separator goes before each id but the first, and the last one gets "and": ids 4 and
        // 9 give "4 and 9", with no comma.
        if (i > 0) ids += i + 1 == segments.size() ? " and " : ", ";
        ids += std::to_string(segments[i]->id);
    }
    return base + ", segments " + ids;
}

std::string cumulativeTitle(int32_t generations, int32_t total) {
    return "Population size after " + std::to_string(generations) + " generations: " + std::to_string(total);
}

}  // namespace vandrel
