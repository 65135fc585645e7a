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

StatesOfCell::StatesOfCell(TSegment* cellSegment, int32_t nbGenerations)
    : nbNeighbour(cellSegment->nbNeighbour), segment(cellSegment) {
    allocate(nbGenerations);
    segment->cellStates = this;
}

void StatesOfCell::allocate(int32_t nbGenerations) {
    count_ = nbGenerations + 1;
    block_ = std::make_unique<int16_t[]>(std::size_t(1 + nbNeighbour) * std::size_t(count_));
}

void StatesOfCell::clearFrom(int32_t t) {
    for (int32_t i = 0; i <= nbNeighbour; ++i) series(i).clearFrom(t);
}

void StatesOfCell::resize(int32_t nbGenerations) {
    // Allocate before letting go of the old block, so that a failure leaves the record whole.
    const int32_t newCount = nbGenerations + 1;
    auto fresh = std::make_unique<int16_t[]>(std::size_t(1 + nbNeighbour) * std::size_t(newCount));
    for (int32_t i = 0; i <= nbNeighbour; ++i) fresh[std::size_t(i) * newCount] = block_[std::size_t(i) * count_];
    block_ = std::move(fresh);
    count_ = newCount;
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

[[noreturn]] void outOfMemory(const World& world, int32_t nbGenerations) {
    throw TException("Not enough memory for the generation database of " + std::to_string(world.drainage->size()) +
                     " segments and " + std::to_string(nbGenerations) + " generations (" +
                     megabytes(StateDB::bytesNeeded(world, nbGenerations)) + ")!");
}

}  // namespace

double StateDB::bytesNeeded(const World& world, int32_t generations) {
    double series = 0;
    for (const auto& [id, segment] : world.drainage->segments) series += 1.0 + segment->nbNeighbour;
    return series * (double(generations) + 1.0) * sizeof(int16_t);
}

StateDB::StateDB(World* owner) : world(owner) {
    TSegmentVector& drainage = *world->drainage;
    nbCells = drainage.size();
    nbGenerations = world->settings.nbGenerations;
    checkFits(*world, nbGenerations);
    try {
        cells.reserve(std::size_t(nbCells));
        segments.reserve(std::size_t(nbCells));
        int32_t i = 0;
        for (auto& [id, segment] : drainage.segments) {
            segment->stateDB = this;
            segment->cellIndex = i++;
            cells.push_back(std::make_unique<StatesOfCell>(segment.get(), nbGenerations));
            segments.push_back(segment.get());
        }
        linkOutgoing();
    } catch (const std::bad_alloc&) {
        cells.clear();
        segments.clear();
        outOfMemory(*world, nbGenerations);
    }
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

void StateDB::reset() {
    for (auto& cell : cells) cell->clearFrom(0);
}

void StateDB::grow(int32_t generations) {
    if (nbGenerations >= generations) return;
    checkFits(*world, generations);
    try {
        for (auto& cell : cells) cell->resize(generations);
    } catch (const std::bad_alloc&) {
        linkOutgoing();
        outOfMemory(*world, generations);
    }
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
