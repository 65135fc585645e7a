// The generation database: every segment's size and the migrants it received from each
// neighbour, for every generation 0 ... nbGenerations, in 16-bit counts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vandrel {

class TSegmentVector;
struct TSegment;
class StateDB;

// One series of values over the generations (a segment's sizes, or its immigrants from one neighbour).
class TimeStoFull {
public:
    TimeStoFull(StateDB* db, std::size_t slot, int32_t n) : db_(db), slot_(slot), count(n) {}

    // Generations outside 1 ... count-1 read generation 0: the coalescent relies on it below 0.
    int16_t get(int32_t t) const;
    void set(int32_t t, int16_t value);  // t within 0 ... count-1
    void clearFrom(int32_t t);

private:
    StateDB* db_;
    std::size_t slot_;

public:
    int32_t count;  // generations + 1
};

// The record of one segment: where its sizes and its immigrants from each neighbour (in the order
// of its neighbour table) stand in a generation's row.
class StatesOfCell {
public:
    StatesOfCell(TSegment* segment, StateDB* db, std::size_t offset);
    StatesOfCell(const StatesOfCell&) = delete;
    StatesOfCell& operator=(const StatesOfCell&) = delete;

    TimeStoFull sizes() const;
    TimeStoFull immigrants(int32_t neighbour) const;
    void clearFrom(int32_t t);

    int32_t nbNeighbour;
    TSegment* segment;
    StateDB* db;         // owner
    std::size_t offset;  // slot of the sizes in a row; immigrants follow
    // outgoing[j]: the slot in a row that holds the migrants from this segment to its neighbour j.
    std::vector<std::size_t> outgoing;
};

// Values are kept generation by generation, one row of every series per generation. A demography
// that settles repeats the same row for many generations; such runs of equal rows are stored once
// (a row is copied before a write changes it), so a long settled history costs little memory.
class StateDB {
public:
    // One record per segment of `drainage`, which must outlive the database. `everyGenerationDiffers`
    // (a stochastic model or a changing environment) lets a database too large for memory be refused
    // before anything is allocated.
    StateDB(TSegmentVector& drainage, int32_t nbGenerations, bool everyGenerationDiffers);
    StateDB(const StateDB&) = delete;
    StateDB& operator=(const StateDB&) = delete;

    // Takes the segments' links to their records away; whoever destroys the database while the
    // segments live on (a transformation) calls it first.
    void detachSegments();

    void reset();
    void grow(int32_t generations);

    static void recordSize(TSegment& segment, int32_t t);
    // counts[j]: emigrants from `segment` to its neighbour j, stored as that neighbour's immigrants.
    static void recordEmigrants(const TSegment& segment, int32_t t, const int16_t* counts);
    // Generation t is complete: it shares the row of t - 1 when the two are equal.
    void finishGeneration(int32_t t);
    // Whether generation t is stored as the very row of t - 1.
    bool sameAsPrevious(int32_t t) const {
        return t >= 1 && t <= nbGenerations && rowOf_[std::size_t(t)] == rowOf_[std::size_t(t) - 1];
    }
    // Generation t becomes a copy of t - 1 (a settled demography that need not be computed again).
    void repeatPrevious(int32_t t);

    // Every value of generation t (generation 0 for t outside 1 ... nbGenerations).
    const int16_t* row(int32_t t) const {
        return rowAt(rowOf_[(t > 0 && t <= nbGenerations) ? std::size_t(t) : 0]);
    }
    int16_t* writableRow(int32_t t);
    std::size_t rowLength() const { return rowLength_; }

    // Bytes the series of a database for this drainage and number of generations take at most.
    static double bytesNeeded(const TSegmentVector& drainage, int32_t nbGenerations);
    // Bytes the rows now stored take.
    double bytesStored() const { return double(allocatedRows_) * double(rowLength_) * sizeof(int16_t); }

    std::vector<std::unique_ptr<StatesOfCell>> cells;  // ascending segment id
    std::vector<TSegment*> segments;                   // the segments of the cells, same order
    TSegmentVector* drainage;
    bool everyGenerationDiffers;  // as for the constructor; the next grow is checked with it
    int32_t nbCells = 0;
    int32_t nbGenerations = 0;

private:
    const int16_t* rowAt(int32_t physical) const {
        return chunks_[std::size_t(physical / rowsPerChunk_)].get() +
               std::size_t(physical % rowsPerChunk_) * rowLength_;
    }
    int16_t* rowAt(int32_t physical) {
        return chunks_[std::size_t(physical / rowsPerChunk_)].get() +
               std::size_t(physical % rowsPerChunk_) * rowLength_;
    }
    void startRows(int32_t generations);  // every generation shares one row of zeros
    int32_t newRow();
    void release(int32_t physical);
    void linkOutgoing();

    std::size_t rowLength_ = 0;   // values in a row: all series of all records
    std::vector<int32_t> rowOf_;  // generation -> stored row
    std::vector<int32_t> users_;  // stored row -> generations that use it
    std::vector<int32_t> freeRows_;
    std::vector<std::unique_ptr<int16_t[]>> chunks_;
    int32_t rowsPerChunk_ = 1;
    int32_t allocatedRows_ = 0;
    double memoryBudget_ = 0;
};

inline int16_t TimeStoFull::get(int32_t t) const {
    return db_->row(t)[slot_];
}

}  // namespace vandrel
