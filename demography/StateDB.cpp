#include "demography/StateDB.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "network/Drainage.h"
#include "util/Log.h"
#include "util/MemoryBudget.h"
#include "util/Progress.h"
#include "util/TException.h"

namespace vandrel {

void TimeStoFull::set(int32_t t, int16_t value) {
    // Writing what is already there must not split a shared row.
    if (get(t) != value) db_->writableRow(t)[slot_] = value;
}

void TimeStoFull::clearFrom(int32_t t) {
    for (int32_t g = std::max(t, 0); g < count; ++g) set(g, 0);
}

StatesOfCell::StatesOfCell(TSegment* cellSegment, StateDB* owner, std::size_t slot)
    : nbNeighbour(cellSegment->nbNeighbour), segment(cellSegment), db(owner), offset(slot) {
    segment->cellStates = this;
}

TimeStoFull StatesOfCell::sizes() const {
    return {db, offset, db->nbGenerations + 1};
}

TimeStoFull StatesOfCell::immigrants(int32_t neighbour) const {
    return {db, offset + 1 + std::size_t(neighbour), db->nbGenerations + 1};
}

void StatesOfCell::clearFrom(int32_t t) {
    sizes().clearFrom(t);
    for (int32_t j = 0; j < nbNeighbour; ++j) immigrants(j).clearFrom(t);
}

namespace {

// Blocks whose words are read back from the scratch file at once.
constexpr std::size_t kCachedBlocks = 3;

double seriesCount(const TSegmentVector& drainage) {
    double series = 0;
    for (const auto& [id, segment] : drainage.segments) series += 1.0 + segment->nbNeighbour;
    return series;
}

// Refuses a database that cannot fit before anything is allocated: on Linux a huge allocation may
// seem to succeed and the process is only killed when the pages are touched, and a full disk would
// only show after hours of generations.
// A stochastic or changing demography stores every generation in a row of its own; one that settles
// shares rows. Only the first kind can be refused before it runs, and only by the most its rows can
// take: how far the packing goes is known once they are written. Packed blocks past the memory limit
// keep only their column tables in memory, beside the open rows and the few blocks read back.
void checkFits(const TSegmentVector& drainage, bool everyGenerationDiffers, int32_t nbGenerations,
               double budget, double limit, const std::filesystem::path& scratch) {
    if (nbGenerations < 0) {
        throw TException("The generation database cannot hold a negative number of generations (" +
                         std::to_string(nbGenerations) + ")!");
    }
    const double index = (double(nbGenerations) + 1) * 2 * sizeof(int32_t);
    const double needed = everyGenerationDiffers ? StateDB::bytesNeeded(drainage, nbGenerations) : 0;
    const double series = seriesCount(drainage);
    const double block = series * (PackedBlock::kRows * sizeof(int16_t) + 8);
    const double tables = std::ceil((double(nbGenerations) + 1.0) / PackedBlock::kRows) * series * 8;
    const double inMemory = std::min(needed, limit + tables + double(kCachedBlocks + 2) * block);
    const double onDisk = needed - std::min(needed, limit + tables + block);
    if (index + inMemory > budget) {
        throw TException("The generation database for " + std::to_string(drainage.size()) + " segments and " +
                         std::to_string(nbGenerations) + " generations needs " + megabytes(index + inMemory) +
                         ", more than this computer's memory allows (" + megabytes(budget) +
                         "); use fewer generations or a coarser drainage!");
    }
    // A history that will spill needs its scratch folder: a wrong one is said now, not hours later.
    if (onDisk > 0) {
        const std::string fault = scratchFolderFault(scratch);
        if (!fault.empty()) {
            throw TException(
                "The generation database for " + std::to_string(drainage.size()) + " segments and " +
                std::to_string(nbGenerations) + " generations needs up to " + megabytes(onDisk) +
                " of disk space beyond its memory limit, but no scratch file can be made in " +
                scratchFolderText(scratch) + " (" + fault + "); set TMPDIR to a writable folder with room!");
        }
    }
    std::error_code failed;
    const auto space = onDisk > 0 ? std::filesystem::space(scratch, failed) : std::filesystem::space_info{};
    if (onDisk > 0 && !failed && double(space.available) < onDisk) {
        throw TException("The generation database for " + std::to_string(drainage.size()) + " segments and " +
                         std::to_string(nbGenerations) + " generations needs up to " + megabytes(onDisk) +
                         " of disk space in " + scratch.string() + ", which has " +
                         megabytes(double(space.available)) +
                         " free; use fewer generations, a coarser drainage or a folder with more room!");
    }
}

}  // namespace

double StateDB::bytesNeeded(const TSegmentVector& drainage, int32_t generations) {
    const double series = seriesCount(drainage);
    constexpr double rows = PackedBlock::kRows;
    const double blocks = std::ceil((double(generations) + 1.0) / rows);
    // Every packed block at 16 bits a value with its column headers, and the open rows.
    return series * (blocks * (rows * sizeof(int16_t) + 8) + rows * sizeof(int16_t));
}

double StateDB::leastBytesPerSeries(int32_t nbGenerations, bool everyGenerationDiffers) {
    constexpr double rows = PackedBlock::kRows;
    const double blocks = std::ceil((double(std::max(nbGenerations, 0)) + 1.0) / rows);
    const double block = rows * sizeof(int16_t) + 8;
    // As checkFits counts a series when every generation differs: packed blocks in memory, or past
    // the limit their column tables and the few blocks read back; two open rows at the least, and
    // the place of each immigrant stream in the row of its neighbour.
    const double stored = everyGenerationDiffers ? std::min(blocks * block + rows * sizeof(int16_t),
                                                            blocks * 8 + double(kCachedBlocks + 2) * block)
                                                 : 0;
    return stored + 2 * sizeof(int16_t) + sizeof(std::size_t);
}

double StateDB::defaultMemoryLimit() {
    return std::min(2e9, memoryBudgetBytes() / 4);
}

StateDB::StateDB(TSegmentVector& network, int32_t generations, bool changing, double memoryLimit,
                 std::filesystem::path scratchFolder)
    : drainage(&network),
      everyGenerationDiffers(changing),
      memoryBudget_(memoryBudgetBytes()),
      memoryLimit_(memoryLimit),
      spilled_(std::make_unique<SpilledBlocks>(std::move(scratchFolder), kCachedBlocks)) {
    nbCells = drainage->size();
    nbGenerations = generations;
    checkFits(*drainage, everyGenerationDiffers, nbGenerations, memoryBudget_, memoryLimit_,
              spilled_->folder());

    cells.reserve(std::size_t(nbCells));
    segments.reserve(std::size_t(nbCells));
    int32_t i = 0;
    for (auto& [id, segment] : drainage->segments) {
        progressTick();
        segment->stateDB = this;
        segment->cellIndex = i++;
        cells.push_back(std::make_unique<StatesOfCell>(segment.get(), this, rowLength_));
        segments.push_back(segment.get());
        rowLength_ += std::size_t(1 + segment->nbNeighbour);
    }
    linkOutgoing();
    startRows(nbGenerations);
}

void StateDB::detachSegments() {
    for (auto& cell : cells) {
        if (cell->segment->cellStates == cell.get()) {
            cell->segment->cellStates = nullptr;
            cell->segment->stateDB = nullptr;
        }
    }
}

void StateDB::linkOutgoing() {
    for (auto& cell : cells) {
        const TSegment& s = *cell->segment;
        cell->outgoing.resize(std::size_t(s.nbNeighbour));
        for (int32_t j = 0; j < s.nbNeighbour; ++j) {
            cell->outgoing[j] = s.neighbours[j]->cellStates->offset + 1 + std::size_t(s.backIndex[j]);
        }
    }
}

void StateDB::startRows(int32_t generations) {
    freeRows_.clear();
    users_.clear();
    packed_.clear();
    spilled_->clear();
    packedBytes_ = 0;
    packedInMemory_ = 0;
    sealedRows_ = 0;
    openRows_ = 0;
    // A reset keeps the open rows it has: the next simulation fills them again without new pages.
    rowOf_.assign(std::size_t(generations) + 1, 0);
    zeroRow_ = newRow();
    users_[std::size_t(zeroRow_)] = generations + 1;
}

int32_t StateDB::newRow() {
    int32_t row;
    if (!freeRows_.empty()) {
        row = freeRows_.back();
        freeRows_.pop_back();
    } else {
        if (openRows_ == PackedBlock::kRows) packOpenRows();
        // Room for every open row this history can use, so that growing them never moves the rows
        // already written (on a large drainage that copy cost more than the generations); memory
        // pages are only taken as rows are first used, so a large drainage over a few generations
        // takes no more than those. (Generations 0 ... g use at most g + 1 rows, and one more while
        // a shared one is being copied.)
        const std::size_t needed = std::size_t(openRows_ + 1) * rowLength_;
        const std::size_t planned = std::min(std::size_t(PackedBlock::kRows), rowOf_.size() + 1) * rowLength_;
        if (open_.capacity() < needed) open_.reserve(std::max(needed, planned));
        row = sealedRows_ + openRows_++;
        if (users_.size() <= std::size_t(row)) users_.resize(std::size_t(row) + 1, 0);
    }
    open_.clear(std::size_t(row - sealedRows_) * rowLength_, rowLength_);
    users_[std::size_t(row)] = 0;
    return row;
}

void StateDB::packOpenRows() {
    try {
        auto block = std::make_unique<PackedBlock>(open_.data(), rowLength_);
        double inMemory = packedInMemory_ + double(block->bytes());
        if (inMemory > memoryLimit_) {
            spilled_->spill(*block, packed_.size());
            inMemory -= double(block->wordBytes());
        }
        const double bytes = inMemory + double(open_.used()) * sizeof(int16_t);
        if (bytes > memoryBudget_) {
            throw TException("The generation database of " + std::to_string(nbCells) +
                             " segments needs more than " + megabytes(bytes) + " for " +
                             std::to_string(sealedRows_ + openRows_) +
                             " different generations, more than this computer's memory allows; use fewer "
                             "generations or a coarser drainage!");
        }
        packedInMemory_ = inMemory;
        packedBytes_ += double(block->bytes());
        packed_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        throw TException("The generation database of " + std::to_string(nbCells) +
                         " segments ran out of memory after " + std::to_string(sealedRows_ + openRows_) +
                         " different generations; use fewer generations or a coarser drainage!");
    }
    sealedRows_ += PackedBlock::kRows;
    openRows_ = 0;
}

void StateDB::release(int32_t row) {
    if (--users_[std::size_t(row)] == 0 && row >= sealedRows_) freeRows_.push_back(row);
}

void StateDB::copyRow(int32_t from, int16_t* to) const {
    if (from == zeroRow_) {
        std::fill_n(to, rowLength_, int16_t{0});
    } else if (from >= sealedRows_) {
        std::copy_n(open_.data() + std::size_t(from - sealedRows_) * rowLength_, rowLength_, to);
    } else {
        const auto b = std::size_t(from / PackedBlock::kRows);
        if (!packed_[b]->hasWords()) spilled_->load(packed_, b);
        packed_[b]->copyRow(from % PackedBlock::kRows, to);
    }
}

bool StateDB::equalRows(int32_t a, int32_t b) const {
    if (a >= sealedRows_ && b >= sealedRows_) {
        const int16_t* first = open_.data() + std::size_t(a - sealedRows_) * rowLength_;
        return std::equal(first, first + rowLength_,
                          open_.data() + std::size_t(b - sealedRows_) * rowLength_);
    }
    for (std::size_t slot = 0; slot < rowLength_; ++slot) {
        if (valueIn(a, slot) != valueIn(b, slot)) return false;
    }
    return true;
}

int16_t* StateDB::writableRow(int32_t t) {
    int32_t& row = rowOf_[std::size_t(t)];
    if (users_[std::size_t(row)] > 1 || row < sealedRows_) {
        const int32_t copy = newRow();  // zeros; may pack the open rows, `row` among them
        if (row != zeroRow_) copyRow(row, openRow(copy));
        release(row);
        row = copy;
        users_[std::size_t(copy)] = 1;
    }
    if (row == zeroRow_) zeroRow_ = -1;  // written in place: zeros no more
    return openRow(row);
}

void StateDB::finishGeneration(int32_t t) {
    if (t < 1 || t > nbGenerations) return;
    const int32_t mine = rowOf_[std::size_t(t)];
    const int32_t previous = rowOf_[std::size_t(t) - 1];
    if (mine == previous || !equalRows(mine, previous)) return;
    rowOf_[std::size_t(t)] = previous;
    ++users_[std::size_t(previous)];
    release(mine);
}

void StateDB::repeatPrevious(int32_t t) {
    const int32_t previous = rowOf_[std::size_t(t) - 1];
    ++users_[std::size_t(previous)];
    release(rowOf_[std::size_t(t)]);
    rowOf_[std::size_t(t)] = previous;
}

void StateDB::reset() {
    startRows(nbGenerations);
}

void StateDB::grow(int32_t generations) {
    if (nbGenerations >= generations) return;
    checkFits(*drainage, everyGenerationDiffers, generations, memoryBudget_, memoryLimit_,
              spilled_->folder());
    std::vector<int16_t> first(rowLength_);
    copyRow(rowId(0), first.data());
    startRows(generations);
    std::copy(first.begin(), first.end(), writableRow(0));
    logStream() << "\nResize db from " << nbGenerations << " to " << generations << " generations!"
                << std::endl;
    nbGenerations = generations;
}

void StateDB::recordSize(TSegment& segment, int32_t t) {
    const StatesOfCell& cell = *segment.cellStates;
    cell.db->writableRow(t)[cell.offset] = segment.state.N;
}

void StateDB::recordEmigrants(const TSegment& segment, int32_t t, const int16_t* counts) {
    const StatesOfCell& cell = *segment.cellStates;
    int16_t* row = cell.db->writableRow(t);
    for (int32_t j = 0; j < segment.nbNeighbour; ++j) row[cell.outgoing[std::size_t(j)]] = counts[j];
}

int16_t sizeAt(const TSegment& segment, int32_t generation) {
    return segment.stateDB->value(generation, segment.cellStates->offset);
}

int16_t immigrantsAt(const TSegment& segment, int32_t neighbour, int32_t generation) {
    return segment.stateDB->value(generation, segment.cellStates->offset + 1 + std::size_t(neighbour));
}

int16_t keptImmigrantsAt(const TSegment& segment, int32_t generation) {
    int16_t sum = 0;
    for (int32_t j = 0; j < segment.nbNeighbour; ++j) {
        if (segment.neighbours[j]->keep)
            sum = static_cast<int16_t>(sum + immigrantsAt(segment, j, generation));
    }
    return sum;
}

int32_t firstArrival(const TSegment& segment, int16_t threshold) {
    if (threshold < 1) return -1;
    // Generations past the last one simulated hold no one, so the whole database can be searched.
    for (int32_t t = 0; t <= segment.stateDB->nbGenerations; ++t) {
        if (sizeAt(segment, t) >= threshold) return t;
    }
    return -1;
}

int16_t maxPopulationSize(const TSegmentVector& drainage, int32_t generation) {
    int16_t largest = 0;
    for (const auto& [id, seg] : drainage.segments) {
        if (seg->keep) largest = std::max(largest, sizeAt(*seg, generation));
    }
    return largest;
}

int16_t maxImmigrants(const TSegmentVector& drainage, int32_t generation) {
    int16_t largest = 0;
    for (const auto& [id, seg] : drainage.segments) {
        if (seg->keep) largest = std::max(largest, keptImmigrantsAt(*seg, generation));
    }
    return largest;
}

}  // namespace vandrel
