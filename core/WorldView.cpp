#include "core/WorldView.h"

#include <algorithm>

#include "core/World.h"
#include "demography/StateDB.h"
#include "genetics/TDemeCollection.h"
#include "network/Drainage.h"
#include "network/DynamicMaps.h"

namespace vandrel {

namespace {

int entryOf(const std::vector<int>& perSegment, const TSegment& segment) {
    if (segment.cellIndex < 0 || std::size_t(segment.cellIndex) >= perSegment.size()) return 0;
    return perSegment[std::size_t(segment.cellIndex)];
}

}  // namespace

const TSettings& WorldView::settings() const {
    return world_.settings;
}

const TSegmentVector* WorldView::drainage() const {
    return world_.drainage.get();
}

const TDynamicVector* WorldView::dynamicMaps() const {
    const TSegmentVector* owner = world_.inputDrainage ? world_.inputDrainage.get() : world_.drainage.get();
    return owner ? owner->dynamic.get() : nullptr;
}

bool WorldView::hasDatabase() const {
    return world_.stateDB != nullptr;
}

bool WorldView::hasSimulation() const {
    return world_.stateDB != nullptr && !world_.dbFresh;
}

bool WorldView::hasHistory(const TSegment& segment) const {
    return world_.stateDB && segment.stateDB == world_.stateDB.get() && segment.cellStates;
}

int32_t WorldView::databaseGenerations() const {
    return world_.stateDB ? world_.stateDB->nbGenerations : 0;
}

int32_t WorldView::lastStoredGeneration() const {
    return world_.lastStoredGeneration();
}

const std::vector<TSegment*>& WorldView::segmentsWithHistory() const {
    static const std::vector<TSegment*> none;
    return world_.stateDB ? world_.stateDB->segments : none;
}

int16_t WorldView::sizeAt(const TSegment& segment, int32_t generation) const {
    return vandrel::sizeAt(segment, generation);
}

int16_t WorldView::immigrantsAt(const TSegment& segment, int32_t neighbour, int32_t generation) const {
    return vandrel::immigrantsAt(segment, neighbour, generation);
}

int16_t WorldView::keptImmigrantsAt(const TSegment& segment, int32_t generation) const {
    return vandrel::keptImmigrantsAt(segment, generation);
}

int32_t WorldView::firstArrival(const TSegment& segment) const {
    return vandrel::firstArrival(segment, 1);
}

int16_t WorldView::largestSize(int32_t generation) const {
    return world_.stateDB && world_.drainage ? maxPopulationSize(*world_.drainage, generation) : 0;
}

int16_t WorldView::largestKeptImmigrants(int32_t generation) const {
    return world_.stateDB && world_.drainage ? maxImmigrants(*world_.drainage, generation) : 0;
}

std::vector<const TSegment*> WorldView::activeDemeSegments() const {
    const TDemeCollection& demes = world_.demes;
    const std::size_t count = std::min(std::size_t(std::max(demes.activeCount, 0)), demes.activeDemes.size());
    std::vector<const TSegment*> segments;
    segments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const TDeme* deme = demes.activeDemes[i];
        if (deme && deme->segment) segments.push_back(deme->segment);
    }
    return segments;
}

int WorldView::coalescences(const TSegment& segment) const {
    return entryOf(world_.demes.coalescencesPerSegment, segment);
}

int WorldView::totalCoalescences(const TSegment& segment) const {
    return entryOf(world_.demes.totalCoalescencesPerSegment, segment);
}

const TNode* WorldView::genealogyRoot() const {
    return world_.demes.tree.root();
}

const TSegment* WorldView::segmentOfCell(int cell) const {
    if (!world_.stateDB) return nullptr;
    const StateDB& db = *world_.stateDB;
    if (cell < 0 || std::size_t(cell) >= db.cells.size() || !db.cells[std::size_t(cell)]) return nullptr;
    return db.cells[std::size_t(cell)]->segment;
}

}  // namespace vandrel
