#include "genetics/TDemeCollection.h"

#include <algorithm>
#include <new>
#include <ostream>

#include "core/Clock.h"
#include "network/Drainage.h"
#include "util/Log.h"

namespace vandrel {

int TListNode::allocate_list(int count) {
    items.reset();
    capacity = 0;
    try {
        items = std::make_unique<TNode*[]>(static_cast<std::size_t>(std::max(count, 0)));
    } catch (const std::bad_alloc&) {
        logStream() << "TListNode::allocate_list : unable to allocate memory" << std::endl;
        return 0;
    }
    capacity = count;
    return 1;
}

TDeme::TDeme(TSegment* deme_segment, const std::string& sampleName, int genes)
    : sampleSize(genes), lineageCount(genes), name(sampleName), cellStates(deme_segment->cellStates),
      segment(deme_segment) {
    segment->deme = this;
}

TDeme::TDeme(TSegment* deme_segment, TDemeCollection& collection)
    : cellStates(deme_segment->cellStates), segment(deme_segment) {
    setSize(segment->sizeAt(currentGeneration));
    lineages.allocate_list(collection.totalSampleSize);
    incomingLineages.allocate_list(collection.totalSampleSize);
    segment->deme = this;
}

TDeme::~TDeme() {
    if (segment->deme == this) segment->deme = nullptr;
}

void TDeme::reset() {
    lineageCount = sampleSize;
    incomingCount = 0;
    for (int i = 0; i < lineages.capacity; ++i) lineages[i] = i < sampleSize ? sampledLineages[i] : nullptr;
    inverseSize = size != 0 ? 1.0f / static_cast<float>(size) : 0.0f;
}

void TDeme::mergeIncoming() {
    for (int i = 0; i < incomingCount; ++i) lineages[lineageCount++] = incomingLineages[i];
    incomingCount = 0;
}

void TDeme::setSize(int value) {
    size = value;
    inverseSize = value != 0 ? 1.0f / static_cast<float>(value) : 0.0f;
}

TDemeCollection::~TDemeCollection() = default;

void TDemeCollection::clear() {
    coalescencesPerSegment.clear();
    totalCoalescencesPerSegment.clear();
    demeTable.clear();
    activeDemes.clear();
    pendingDemes.clear();
    sampledDemes.clear();
    haplotypeMatrix.clear();
    segmentCount = 0;
    world = nullptr;
    totalSampleSize = 0;
    independentLoci = 1;
    linkedLoci = 0;
    activeCount = pendingCount = sampledDemeCount = 0;
    mutationCount = 0;
}

}  // namespace vandrel
