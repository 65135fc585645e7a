// The generation database: every segment's size and the migrants it received from each
// neighbour, for every generation 0 ... nbGenerations, in 16-bit counts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "demography/PackedBlock.h"
#include "demography/SpilledBlocks.h"
#include "util/ZeroedBuffer.h"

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
// Rows are written going forward and read deme by deme going backward: the newest rows stay open
// (plain 16-bit values that the forward model writes in place), and every block of older rows is
// packed column by column (PackedBlock), where one deme's values over many generations lie together.
// A packed row is never changed: a write to it goes to a fresh open copy.
// Packed blocks stay in memory up to a limit; the words of those beyond it go to a scratch file in
// the system's temporary folder (SpilledBlocks), so a history larger than memory still runs.
class StateDB {
public:
    // One record per segment of `drainage`, which must outlive the database. `everyGenerationDiffers`
    // (a stochastic model or a changing environment) lets a database too large for memory or for the
    // scratch folder be refused before anything is allocated. Packed blocks past `memoryLimit` bytes
    // are written to a scratch file in `scratchFolder`.
    StateDB(TSegmentVector& drainage, int32_t nbGenerations, bool everyGenerationDiffers,
            double memoryLimit = defaultMemoryLimit(),
            std::filesystem::path scratchFolder = vandrel::scratchFolder());
    // 2 GB, or a quarter of the memory budget on a smaller computer.
    static double defaultMemoryLimit();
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

    // The stored row that holds generation t (generation 0 for t outside 1 ... nbGenerations). Two
    // generations with the same row hold the same values; while nothing is written the id stays.
    int32_t rowId(int32_t t) const { return rowOf_[(t > 0 && t <= nbGenerations) ? std::size_t(t) : 0]; }
    // Where a stored row lies, for a reader of several of its values: in place while it is open,
    // else in its packed block. Valid while nothing is written.
    struct RowPlace {
        const int16_t* open = nullptr;
        const PackedBlock* block = nullptr;
        int32_t index = 0;  // the row within `block`
        int16_t operator[](std::size_t slot) const { return open ? open[slot] : block->get(index, slot); }
        // Slots first ... first + count - 1 added up (a cell's immigrants from all its neighbours).
        int32_t sum(std::size_t first, std::size_t count) const {
            if (!open) return block->sum(index, first, count);
            int32_t total = 0;
            for (std::size_t k = 0; k < count; ++k) total += open[first + k];
            return total;
        }
    };
    // A place in a block on disk holds while no more than two places in other blocks are asked for.
    RowPlace place(int32_t row) const {
        if (row >= sealedRows_)
            return {open_.data() + std::size_t(row - sealedRows_) * rowLength_, nullptr, 0};
        const auto b = std::size_t(row / PackedBlock::kRows);
        if (spilled_->holds(b)) spilled_->load(packed_, b);
        return {nullptr, packed_[b].get(), row % PackedBlock::kRows};
    }
    // Value `slot` of a stored row, and of generation t.
    int16_t valueIn(int32_t row, std::size_t slot) const {
        if (row >= sealedRows_) return open_.data()[std::size_t(row - sealedRows_) * rowLength_ + slot];
        const auto b = std::size_t(row / PackedBlock::kRows);
        const int32_t index = row % PackedBlock::kRows;
        return packed_[b]->hasWords() ? packed_[b]->get(index, slot)
                                      : spilled_->value(packed_, b, index, slot);
    }
    int16_t value(int32_t t, std::size_t slot) const { return valueIn(rowId(t), slot); }
    // Every value of generation t, in place. The pointer holds until a write to another generation,
    // which may pack the open rows.
    int16_t* writableRow(int32_t t);
    std::size_t rowLength() const { return rowLength_; }

    // Bytes the stored rows of a database for this drainage and number of generations take at most,
    // every generation different and no column packed below 16 bits.
    static double bytesNeeded(const TSegmentVector& drainage, int32_t nbGenerations);
    // The least memory a database of that many generations takes for each series (a segment's sizes
    // and each of its immigrant streams), whatever the memory limit: for a drainage not read yet.
    static double leastBytesPerSeries(int32_t nbGenerations, bool everyGenerationDiffers);
    // Bytes the rows now stored take: the packed blocks and the open rows.
    double bytesStored() const { return packedBytes_ + double(open_.used()) * sizeof(int16_t); }
    // Of those, the bytes written to the scratch file.
    double bytesOnDisk() const { return spilled_->bytesOnDisk(); }
    // Blocks packed from now on stay in memory while the packed blocks there take at most `bytes`.
    void setMemoryLimit(double bytes) { memoryLimit_ = bytes; }
    double memoryLimit() const { return memoryLimit_; }

    std::vector<std::unique_ptr<StatesOfCell>> cells;  // ascending segment id
    std::vector<TSegment*> segments;                   // the segments of the cells, same order
    TSegmentVector* drainage;
    bool everyGenerationDiffers;  // as for the constructor; the next grow is checked with it
    int32_t nbCells = 0;
    int32_t nbGenerations = 0;

private:
    int16_t* openRow(int32_t row) { return open_.data() + std::size_t(row - sealedRows_) * rowLength_; }
    void copyRow(int32_t from, int16_t* to) const;
    bool equalRows(int32_t a, int32_t b) const;
    void startRows(int32_t generations);  // every generation shares one row of zeros
    int32_t newRow();
    void packOpenRows();
    void release(int32_t row);
    void linkOutgoing();

    std::size_t rowLength_ = 0;      // values in a row: all series of all records
    std::vector<int32_t> rowOf_;     // generation -> stored row
    std::vector<int32_t> users_;     // stored row -> generations that use it
    std::vector<int32_t> freeRows_;  // open rows no generation uses
    // Rows 0 ... sealedRows_ - 1 are packed, PackedBlock::kRows to a block; the rest are open.
    std::vector<std::unique_ptr<PackedBlock>> packed_;
    ZeroedBuffer open_;
    int32_t sealedRows_ = 0;
    int32_t openRows_ = 0;
    int32_t zeroRow_ = -1;  // the row of zeros every generation starts from, while it is open or known
    double packedBytes_ = 0;
    double packedInMemory_ = 0;
    double memoryBudget_ = 0;
    double memoryLimit_ = 0;
    std::unique_ptr<SpilledBlocks> spilled_;  // a pointer: const readers fill its cache
};

// A segment's history as the database holds it; the segment's record must exist (cellStates set).
int16_t sizeAt(const TSegment& segment, int32_t generation);
// Immigrants from the neighbour at `neighbour` in the segment's neighbour table.
int16_t immigrantsAt(const TSegment& segment, int32_t neighbour, int32_t generation);
// Immigrants from the neighbours that are kept.
int16_t keptImmigrantsAt(const TSegment& segment, int32_t generation);
// The first generation whose size reaches `threshold` (at least 1); -1 when none does.
int32_t firstArrival(const TSegment& segment, int16_t threshold);
// The largest size and the largest kept immigrants of the kept segments of a drainage, all of
// whose segments have records.
int16_t maxPopulationSize(const TSegmentVector& drainage, int32_t generation);
int16_t maxImmigrants(const TSegmentVector& drainage, int32_t generation);

inline int16_t TimeStoFull::get(int32_t t) const {
    return db_->value(t, slot_);
}

}  // namespace vandrel
