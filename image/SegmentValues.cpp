#include "image/SegmentValues.h"

#include <algorithm>
#include <vector>

#include "core/World.h"
#include "demography/Dynamic.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"

namespace vandrel::image {

namespace {

double entryOf(const std::vector<int>& perSegment, const TSegment& segment) {
    if (segment.cellIndex < 0 || std::size_t(segment.cellIndex) >= perSegment.size()) return 0;
    return perSegment[std::size_t(segment.cellIndex)];
}

// Whether the segment has a record in the database the values are read from.
bool hasRecord(const World& world, const TSegment& segment) {
    return world.stateDB && segment.stateDB == world.stateDB.get() && segment.cellStates;
}

}  // namespace

double segmentValue(const World& world, const TSegment& segment, DisplayMode mode, int32_t displayTime) {
    if (!hasRecord(world, segment)) return 0;
    switch (mode) {
        case Density:
        case Simulation:
            return segment.sizeAt(displayTime);
        case Migration:
            return segment.keptImmigrantsAt(displayTime);
        case Occupation:
            return segment.sizeAt(displayTime) > 0 ? 1 : 0;
        case ArrivalTime:
            return segment.firstArrival(1);
        case CarryingCapacity:
            return segment.state.K;
        case Coalescences:
            return entryOf(world.demes.totalCoalescencesPerSegment, segment);
        case ReplicateCoalescences:
        case Genealogy:
            return entryOf(world.demes.coalescencesPerSegment, segment);
    }
    return 0;
}

std::optional<double> largestValue(const World& world, DisplayMode mode, int32_t currentGeneration) {
    if (!world.stateDB || !world.drainage) return std::nullopt;
    const TSegmentVector& drainage = *world.drainage;
    double largest = 0;
    switch (mode) {
        case Density:
        case Simulation:
            largest = drainage.maxPopulationSize(currentGeneration);
            break;
        case Migration:
            largest = drainage.maxImmigrants(currentGeneration);
            break;
        case Occupation:
            largest = 1;
            break;
        case ArrivalTime:
            largest = world.settings.nbGenerations;
            break;
        case CarryingCapacity:
        case Coalescences:
        case ReplicateCoalescences:
        case Genealogy:
            for (const auto& [id, segment] : drainage.segments) {
                if (segment->keep)
                    largest = std::max(largest, segmentValue(world, *segment, mode, currentGeneration));
            }
            break;
    }
    return largest;
}

bool segmentPresent(const World& world, const TSegment& segment, int32_t displayTime,
                    int32_t currentGeneration, bool sliderKnobVisible) {
    if ((currentGeneration == displayTime && sliderKnobVisible) || !world.settings.dynamicEnvironment) {
        return segment.keep;
    }
    // The maps belong to the drainage as read when the drainage was cut to a fixed length.
    const TSegmentVector* mapsOwner = world.inputDrainage ? world.inputDrainage.get() : world.drainage.get();
    if (!mapsOwner || !mapsOwner->dynamic) return segment.keep;
    return mapsOwner->dynamic->presentAt(segment, displayTime);
}

}  // namespace vandrel::image
