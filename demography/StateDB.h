// The generation database: every segment's size and the migrants it received from each
// neighbour, for every generation 0 ... nbGenerations, in 16-bit counts.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vandrel {

class World;
struct TSegment;

// One series of values over the generations, a view into the database's block.
class TimeStoFull {
public:
    TimeStoFull(int16_t* values, int32_t n) : data(values), count(n) {}

    // Generations outside 1 ... count-1 read generation 0: the coalescent relies on it below 0.
    int16_t get(int32_t t) const { return (t > 0 && t < count) ? data[t] : data[0]; }
    void set(int32_t t, int16_t value) { data[t] = value; }
    void clearFrom(int32_t t);

    int16_t* data;
    int32_t count;  // generations + 1
};

// The record of one segment: its sizes, then one immigrant series per neighbour (in the order of
// its neighbour table), side by side in the database's block.
class StatesOfCell {
public:
    StatesOfCell(TSegment* segment, int16_t* block, int32_t count);
    StatesOfCell(const StatesOfCell&) = delete;
    StatesOfCell& operator=(const StatesOfCell&) = delete;

    TimeStoFull sizes() const { return series(0); }
    TimeStoFull immigrants(int32_t neighbour) const { return series(1 + neighbour); }
    void clearFrom(int32_t t);
    int32_t seriesCount() const { return 1 + nbNeighbour; }

    int32_t nbNeighbour;
    TSegment* segment;
    // outgoing[j]: the series in neighbour j's record that holds the migrants from this segment, so
    // that the forward loop writes emigrants without walking through the neighbour's segment.
    std::vector<int16_t*> outgoing;

private:
    friend class StateDB;
    TimeStoFull series(int32_t i) const { return {block_ + std::size_t(i) * std::size_t(count_), count_}; }

    int16_t* block_;  // inside the database's block, which outlives the record
    int32_t count_;
};

class StateDB {
public:
    explicit StateDB(World* world);  // one record per segment of the World's drainage
    StateDB(const StateDB&) = delete;
    StateDB& operator=(const StateDB&) = delete;
    ~StateDB();

    void reset();
    void grow(int32_t generations);

    static void recordSize(TSegment& segment, int32_t t);
    // counts[j]: emigrants from `segment` to its neighbour j, stored as that neighbour's immigrants.
    static void recordEmigrants(const TSegment& segment, int32_t t, const int16_t* counts);

    // Bytes the series of a database for this drainage and number of generations take.
    static double bytesNeeded(const World& world, int32_t nbGenerations);

    std::vector<std::unique_ptr<StatesOfCell>> cells;  // ascending segment id
    std::vector<TSegment*> segments;                   // the segments of the cells, same order
    World* world;
    int32_t nbCells = 0;
    int32_t nbGenerations = 0;

private:
    struct Free {
        void operator()(int16_t* p) const { std::free(p); }
    };
    using Block = std::unique_ptr<int16_t[], Free>;

    // Every series of every record in one zeroed block: calloc leaves the pages of a large database
    // untouched until the simulation writes them, so building it costs almost nothing.
    Block allocateBlock(int32_t generations) const;
    void placeRecords(int16_t* block, int32_t generations);
    void linkOutgoing();

    std::size_t seriesTotal_ = 0;
    Block block_;
};

}  // namespace vandrel
