#include "demography/StateDB.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <unistd.h>

#include "core/TException.h"
#include "core/World.h"
#include "network/Drainage.h"
#include "util/Log.h"

namespace vandrel {

void TimeStoFull::clearFrom(int32_t t) {
    if (t < 0) t = 0;
    if (t < count) std::fill(data + t, data + count, int16_t{0});
}

StatesOfCell::StatesOfCell(TSegment* cellSegment, int16_t* block, int32_t count)
    : nbNeighbour(cellSegment->nbNeighbour), segment(cellSegment), block_(block), count_(count) {
    segment->cellStates = this;
}

void StatesOfCell::clearFrom(int32_t t) {
    for (int32_t i = 0; i < seriesCount(); ++i) series(i).clearFrom(t);
}

namespace {

double physicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0.0;
}

std::string megabytes(double bytes) { return std::to_string(static_cast<long long>(bytes / 1e6 + 0.5)) + " MB"; }

// Refuses a database that cannot fit in memory before anything is allocated: on Linux a huge
// allocation may seem to succeed and the process is only killed when the pages are touched.
void checkFits(const World& world, int32_t nbGenerations) {
    if (nbGenerations < 0) {
        throw TException("The generation database cannot hold a negative number of generations (" +
                         std::to_string(nbGenerations) + ")!");
    }
    const double needed = StateDB::bytesNeeded(world, nbGenerations);
    const double available = physicalMemoryBytes();
    if (available > 0 && needed > 0.8 * available) {
        throw TException("The generation database for " + std::to_string(world.drainage->size()) +
                         " segments and " + std::to_string(nbGenerations) + " generations needs " +
                         megabytes(needed) + ", more than this computer's memory (" + megabytes(available) +
                         "); use fewer generations or a coarser drainage!");
    }
}

}  // namespace

double StateDB::bytesNeeded(const World& world, int32_t generations) {
    double series = 0;
    for (const auto& [id, segment] : world.drainage->segments) series += 1.0 + segment->nbNeighbour;
    return series * (double(generations) + 1.0) * sizeof(int16_t);
}

StateDB::Block StateDB::allocateBlock(int32_t generations) const {
    checkFits(*world, generations);
    const std::size_t values = seriesTotal_ * (std::size_t(generations) + 1);
    Block block(static_cast<int16_t*>(std::calloc(std::max<std::size_t>(values, 1), sizeof(int16_t))));
    if (!block) {
        throw TException("Not enough memory for the generation database of " + std::to_string(nbCells) +
                         " segments and " + std::to_string(generations) + " generations (" +
                         megabytes(double(values) * sizeof(int16_t)) + ")!");
    }
    return block;
}

void StateDB::placeRecords(int16_t* block, int32_t generations) {
    const int32_t count = generations + 1;
    std::size_t offset = 0;
    for (auto& cell : cells) {
        cell->block_ = block + offset;
        cell->count_ = count;
        offset += std::size_t(cell->seriesCount()) * std::size_t(count);
    }
}

StateDB::StateDB(World* owner) : world(owner) {
    TSegmentVector& drainage = *world->drainage;
    nbCells = drainage.size();
    nbGenerations = world->settings.nbGenerations;
    for (const auto& [id, segment] : drainage.segments) seriesTotal_ += std::size_t(1 + segment->nbNeighbour);
    block_ = allocateBlock(nbGenerations);

    cells.reserve(std::size_t(nbCells));
    segments.reserve(std::size_t(nbCells));
    int32_t i = 0;
    for (auto& [id, segment] : drainage.segments) {
        segment->stateDB = this;
        segment->cellIndex = i++;
        cells.push_back(std::make_unique<StatesOfCell>(segment.get(), nullptr, 0));
        segments.push_back(segment.get());
    }
    placeRecords(block_.get(), nbGenerations);
    linkOutgoing();
}

void StateDB::linkOutgoing() {
    for (auto& cell : cells) {
        const TSegment& s = *cell->segment;
        cell->outgoing.resize(std::size_t(s.nbNeighbour));
        for (int32_t j = 0; j < s.nbNeighbour; ++j) {
            cell->outgoing[j] = s.neighbours[j]->cellStates->immigrants(s.backIndex[j]).data;
        }
    }
}

StateDB::~StateDB() {
    // Segments outlive their records only while the drainage is being rebuilt; leave no dangling link.
    for (auto& cell : cells) {
        if (cell->segment->cellStates == cell.get()) {
            cell->segment->cellStates = nullptr;
            cell->segment->stateDB = nullptr;
        }
    }
}

void StateDB::reset() { std::memset(block_.get(), 0, seriesTotal_ * (std::size_t(nbGenerations) + 1) * sizeof(int16_t)); }

void StateDB::grow(int32_t generations) {
    if (nbGenerations >= generations) return;
    // The new block is complete before the old one goes, so a failure leaves the database whole.
    Block fresh = allocateBlock(generations);
    const std::size_t oldCount = std::size_t(nbGenerations) + 1;
    const std::size_t newCount = std::size_t(generations) + 1;
    for (std::size_t series = 0; series < seriesTotal_; ++series) {
        fresh[series * newCount] = block_[series * oldCount];
    }
    block_ = std::move(fresh);
    placeRecords(block_.get(), generations);
    linkOutgoing();
    logStream() << "\nResize db from " << nbGenerations << " to " << generations << " generations!" << std::endl;
    nbGenerations = generations;
}

void StateDB::recordSize(TSegment& segment, int32_t t) { segment.cellStates->sizes().set(t, segment.state.N); }

void StateDB::recordEmigrants(const TSegment& segment, int32_t t, const int16_t* counts) {
    int16_t* const* outgoing = segment.cellStates->outgoing.data();
    for (int32_t j = 0; j < segment.nbNeighbour; ++j) outgoing[j][t] = counts[j];
}

int16_t TSegment::sizeAt(int32_t generation) const { return cellStates->sizes().get(generation); }

int16_t TSegment::immigrantsAt(int32_t neighbour, int32_t generation) const {
    return cellStates->immigrants(neighbour).get(generation);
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
    for (int32_t t = 0; t <= settings->nbGenerations; ++t) {
        if (sizeAt(t) >= threshold) return t;
    }
    return -1;
}

}  // namespace vandrel
