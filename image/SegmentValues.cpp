/*
 * Supplies the numbers behind the coloured map, reading the world through a WorldView made for
 * each call. segmentValue picks one figure by display mode, and largestValue gives the matching
 * scale maximum, calling segmentValue on the kept segments where the view has no ready answer.
 * segmentPresent separately decides between the keep mark and the environmental maps.
 */
#include "image/SegmentValues.h"

#include <algorithm>
#include <vector>

#include "core/Settings.h"
#include "core/WorldView.h"
#include "demography/Dynamic.h"
#include "network/Drainage.h"

namespace vandrel::image {

double segmentValue(const World& world, const TSegment& segment, DisplayMode mode, int32_t displayTime) {
    const WorldView view(world);
    // Comes before the mode is looked at, so a segment without history gives 0 even for carrying
    // capacity, which is read from the segment itself.
    if (!view.hasHistory(segment)) return 0;
    switch (mode) {
        case Density:
        case Simulation:
            return view.sizeAt(segment, displayTime);
        case Migration:
            return view.keptImmigrantsAt(segment, displayTime);
        case Occupation:
            return view.sizeAt(segment, displayTime) > 0 ? 1 : 0;
        case ArrivalTime:
            return view.firstArrival(segment);
        case CarryingCapacity:
            return segment.state.K;
        case Coalescences:
            return view.totalCoalescences(segment);
        case ReplicateCoalescences:
        case Genealogy:
            return view.coalescences(segment);
    }
    return 0;
}

std::optional<double> largestValue(const World& world, DisplayMode mode, int32_t currentGeneration) {
    const WorldView view(world);
    // Nothing is distinct from a maximum of 0, and the drainage pointer must be tested before the
    // next line dereferences it.
    if (!view.hasDatabase() || !view.drainage()) return std::nullopt;
    const TSegmentVector& drainage = *view.drainage();
    double largest = 0;
    switch (mode) {
        case Density:
        case Simulation:
            largest = view.largestSize(currentGeneration);
            break;
        case Migration:
            largest = view.largestKeptImmigrants(currentGeneration);
            break;
        case Occupation:
            largest = 1;
            break;
        case ArrivalTime:
            largest = view.settings().nbGenerations;
            break;
        case CarryingCapacity:
        case Coalescences:
        case ReplicateCoalescences:
        case Genealogy:
            // segmentValue ignores the time in these four modes, so the generation passed has no
            // effect. With histories present, kept segments of K 40 and 25 beside an unkept one of
            // 90 give 40.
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
    const WorldView view(world);
    // With a dynamic environment, current generation 50 and 30 displayed, the maps are asked about
    // 30; at 50 with the knob visible, the keep mark answers.
    if ((currentGeneration == displayTime && sliderKnobVisible) || !view.settings().dynamicEnvironment) {
        return segment.keep;
    }
    const TDynamicVector* maps = view.dynamicMaps();
    if (!maps) return segment.keep;
    return maps->presentAt(segment, displayTime);
}

}  // namespace vandrel::image
