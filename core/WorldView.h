// What the front ends read of a World: the window, its charts, the drainage image and vandrel-batch's
// exports all read the stored history, the demes and the state of a run through here, and never the
// database or the demes themselves. A view is a reference to the World: make one where it is needed.
#pragma once

#include <cstdint>
#include <vector>

namespace vandrel {

class World;
struct TSettings;
struct TSegment;
class TSegmentVector;
class TDynamicVector;
class TNode;

class WorldView {
public:
    explicit WorldView(const World& world) : world_(world) {}

    const TSettings& settings() const;
    // The drainage, or null before one is built.
    const TSegmentVector* drainage() const;
    // The dynamic maps of the drainage as read (the maps stay with it when a cut replaces the
    // drainage), or null without them.
    const TDynamicVector* dynamicMaps() const;

    // The stored history. A database exists from BuildDB on; it holds a simulation once a
    // demographic run started on it.
    bool hasDatabase() const;
    bool hasSimulation() const;
    // Whether the current database holds this segment's history; the queries below need it.
    bool hasHistory(const TSegment& segment) const;
    // The last generation the database can hold (0 without one).
    int32_t databaseGenerations() const;
    // The last generation the last demographic run stored; -1 before one.
    int32_t lastStoredGeneration() const;
    // The segments the database holds, in ascending id; empty without a database.
    const std::vector<TSegment*>& segmentsWithHistory() const;
    int16_t sizeAt(const TSegment& segment, int32_t generation) const;
    // Immigrants from the neighbour at `neighbour` in the segment's neighbour table.
    int16_t immigrantsAt(const TSegment& segment, int32_t neighbour, int32_t generation) const;
    // Immigrants from the neighbours that are kept.
    int16_t keptImmigrantsAt(const TSegment& segment, int32_t generation) const;
    // The first generation the segment held anyone; -1 when it never did.
    int32_t firstArrival(const TSegment& segment) const;
    // The largest size and the most kept immigrants of the kept segments; 0 without a database.
    int16_t largestSize(int32_t generation) const;
    int16_t largestKeptImmigrants(int32_t generation) const;

    // The last genetic run: the segments of the demes its coalescent reached at the point shown,
    // the coalescences on each segment in the last replicate and in all of them, the genealogy of
    // the last replicate (null before one) and the segment a genealogy node's location names.
    std::vector<const TSegment*> activeDemeSegments() const;
    int coalescences(const TSegment& segment) const;
    int totalCoalescences(const TSegment& segment) const;
    const TNode* genealogyRoot() const;
    const TSegment* segmentOfCell(int cell) const;

private:
    const World& world_;
};

}  // namespace vandrel
