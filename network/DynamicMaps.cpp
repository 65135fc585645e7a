#include "network/DynamicMaps.h"

#include <algorithm>

#include "network/Drainage.h"

namespace vandrel {

void TDynamicVector::applyMap(const TDynamic& map) const {
    for (const int32_t id : map.segmentIds) {
        if (TSegment* segment = drainage->findSegment(id)) segment->keep = map.present;
    }
    if (!cut) return;
    for (const auto& [id, segment] : cut->segments) {
        if (segment->origin) segment->keep = segment->origin->keep;
    }
}

bool TDynamicVector::presentAt(const TSegment& segment, int32_t generation) const {
    // The maps name segments of the drainage as read; a cut piece answers for the one it came from.
    const TSegment* source = segment.origin ? segment.origin : &segment;
    bool present = true;
    for (const TDynamic& map : maps) {
        if (map.generation > generation) break;  // maps are in ascending generation
        if (std::binary_search(map.segmentIds.begin(), map.segmentIds.end(), source->id))
            present = map.present;
    }
    return present;
}

}  // namespace vandrel
