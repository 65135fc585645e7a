#include "demography/StateDB.h"

#include <algorithm>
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

// Refuses a database that cannot fit in memory before anything is allocated: on Linux a huge
// allocation may seem to succeed and the process is only killed when the pages are touched.
// A stochastic or changing demography stores every generation in a row of its own; one that settles
// shares rows. Only the first kind can be refused before it runs.
void checkFits(const TSegmentVector& drainage, bool everyGenerationDiffers, int32_t nbGenerations,
               double budget) {
    if (nbGenerations < 0) {
        throw TException("The generation database cannot hold a negative number of generations (" +
                         std::to_string(nbGenerations) + ")!");
    }
    const double index = (double(nbGenerations) + 1) * 2 * sizeof(int32_t);
    const double needed = everyGenerationDiffers ? StateDB::bytesNeeded(drainage, nbGenerations) : 0;
    if (index + needed > budget) {
        throw TException("The generation database for " + std::to_string(drainage.size()) + " segments and " +
                         std::to_string(nbGenerations) + " generations needs " + megabytes(index + needed) +
                         ", more than this computer's memory allows (" + megabytes(budget) +
                         "); use fewer generations or a coarser drainage!");
    }
}

}  // namespace

double StateDB::bytesNeeded(const TSegmentVector& drainage, int32_t generations) {
    double series = 0;
    for (const auto& [id, segment] : drainage.segments) series += 1.0 + segment->nbNeighbour;
    return series * (double(generations) + 1.0) * sizeof(int16_t);
}

StateDB::StateDB(TSegmentVector& network, int32_t generations, bool changing)
    : drainage(&network), everyGenerationDiffers(changing), memoryBudget_(memoryBudgetBytes()) {
    nbCells = drainage->size();
    nbGenerations = generations;
    checkFits(*drainage, everyGenerationDiffers, nbGenerations, memoryBudget_);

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
    allocatedRows_ = 0;
    // Chunks of about a megabyte, never more rows than there are generations.
    const std::size_t rowBytes = std::max<std::size_t>(rowLength_, 1) * sizeof(int16_t);
    const std::size_t rows = std::size_t(generations) + 1;
    const std::size_t fitting = std::clamp<std::size_t>((1u << 20) / rowBytes, 1, rows);
    // As many chunks as rows of that size need, shared out evenly, so the last one is not mostly empty.
    const std::size_t chunkCount = (rows + fitting - 1) / fitting;
    const auto perChunk = static_cast<int32_t>((rows + chunkCount - 1) / chunkCount);
    // A reset keeps the chunks it has: the next simulation fills them again without new pages.
    if (perChunk != rowsPerChunk_) chunks_.clear();
    rowsPerChunk_ = perChunk;
    rowOf_.assign(std::size_t(generations) + 1, 0);
    const int32_t zeros = newRow();
    users_[std::size_t(zeros)] = generations + 1;
}

int32_t StateDB::newRow() {
    int32_t physical;
    if (!freeRows_.empty()) {
        physical = freeRows_.back();
        freeRows_.pop_back();
    } else {
        const auto chunk = std::size_t(allocatedRows_ / rowsPerChunk_);
        if (allocatedRows_ % rowsPerChunk_ == 0 && chunk >= chunks_.size()) {
            const double bytes =
                double(allocatedRows_ + rowsPerChunk_) * double(rowLength_) * sizeof(int16_t);
            try {
                if (bytes > memoryBudget_) throw std::bad_alloc();
                chunks_.push_back(std::make_unique<int16_t[]>(std::size_t(rowsPerChunk_) *
                                                              std::max<std::size_t>(rowLength_, 1)));
            } catch (const std::bad_alloc&) {
                throw TException("The generation database of " + std::to_string(nbCells) +
                                 " segments needs more than " + megabytes(bytes) + " for " +
                                 std::to_string(allocatedRows_) +
                                 " different generations, more than this computer's memory allows; use fewer "
                                 "generations or a coarser drainage!");
            }
        }
        if (users_.size() < std::size_t(allocatedRows_) + 1)
            users_.resize(std::size_t(allocatedRows_ + rowsPerChunk_), 0);
        physical = allocatedRows_++;
    }
    std::fill_n(rowAt(physical), rowLength_, int16_t{0});
    users_[std::size_t(physical)] = 0;
    return physical;
}

void StateDB::release(int32_t physical) {
    if (--users_[std::size_t(physical)] == 0) freeRows_.push_back(physical);
}

int16_t* StateDB::writableRow(int32_t t) {
    int32_t& physical = rowOf_[std::size_t(t)];
    if (users_[std::size_t(physical)] > 1) {
        const int32_t copy = newRow();
        std::copy_n(rowAt(physical), rowLength_, rowAt(copy));
        release(physical);
        physical = copy;
        users_[std::size_t(copy)] = 1;
    }
    return rowAt(physical);
}

void StateDB::finishGeneration(int32_t t) {
    if (t < 1 || t > nbGenerations) return;
    const int32_t mine = rowOf_[std::size_t(t)];
    const int32_t previous = rowOf_[std::size_t(t) - 1];
    if (mine == previous || !std::equal(rowAt(mine), rowAt(mine) + rowLength_, rowAt(previous))) return;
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
    checkFits(*drainage, everyGenerationDiffers, generations, memoryBudget_);
    const std::vector<int16_t> first(row(0), row(0) + rowLength_);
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

int16_t TSegment::sizeAt(int32_t generation) const {
    return stateDB->row(generation)[cellStates->offset];
}

int16_t TSegment::immigrantsAt(int32_t neighbour, int32_t generation) const {
    return stateDB->row(generation)[cellStates->offset + 1 + std::size_t(neighbour)];
}

int16_t TSegment::keptImmigrantsAt(int32_t generation) const {
    int16_t sum = 0;
    for (int32_t j = 0; j < nbNeighbour; ++j) {
        if (neighbours[j]->keep) sum = static_cast<int16_t>(sum + immigrantsAt(j, generation));
    }
    return sum;
}

int32_t TSegment::firstArrival(int16_t threshold) const {
    if (threshold < 1) return -1;
    // Generations past the last one simulated hold no one, so the whole database can be searched.
    for (int32_t t = 0; t <= stateDB->nbGenerations; ++t) {
        if (sizeAt(t) >= threshold) return t;
    }
    return -1;
}

}  // namespace vandrel
