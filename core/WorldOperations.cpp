#include "core/WorldOperations.h"

#include "core/World.h"
#include "network/Drainage.h"
#include "network/Geography.h"
#include "network/Population.h"
#include "network/Transformations.h"
#include "util/TException.h"

namespace vandrel {

namespace {

TSegmentVector& currentDrainage(World& world) {
    if (!world.drainage) throw TException("There is no drainage to transform!");
    return *world.drainage;
}

// Reads the populations first, so that a population file that cannot be read stops the operation
// before anything has been destroyed.
template <class Work>
void transform(World& world, const char* failureText, Work work) {
    const World::Command command(world);
    guarded(failureText, [&] {
        TSegmentVector& drainage = currentDrainage(world);
        const Populations pops = world.populations();
        world.releaseSegmentLinks();
        work(drainage, pops);
        world.noteReshaped();
    });
}

}  // namespace

void resizeByRemovingLoops(World& world) {
    transform(world, "resizeByRemovingLoops() did not work!",
              [](TSegmentVector& d, const Populations& p) { resizeByRemovingLoops(d, p); });
}

void resizeToDrainageWithSample(World& world) {
    transform(world, "resizeToDrainageWithSample() did not work!",
              [](TSegmentVector& d, const Populations& p) { resizeToDrainageWithSample(d, p); });
}

void resizeByDeletingUpperMostSeg(World& world, int32_t rounds) {
    transform(
        world, "resizeByDeletingUpperMostSeg() did not work!",
        [rounds](TSegmentVector& d, const Populations& p) { resizeByDeletingUpperMostSeg(d, p, rounds); });
}

void resizeSmallestDrainageWithSideSeg(World& world, int32_t depth) {
    transform(
        world, "resizeSmallestDrainageWithSideSeg() did not work!",
        [depth](TSegmentVector& d, const Populations& p) { resizeSmallestDrainageWithSideSeg(d, p, depth); });
}

void deleteSegment(World& world, TSegment* segment) {
    const World::Command command(world);
    guarded("deleteSegment() did not work!", [&] {
        TSegmentVector& drainage = currentDrainage(world);
        if (!segment || drainage.findSegment(segment->id) != segment) return;
        world.releaseSegmentLinks();
        // Populations not read yet will be placed on what remains.
        const Populations placed{world.samplePopulations.get(), world.sourcePopulations.get()};
        drainage.deleteSegment(segment, &placed);
        world.noteReshaped();
    });
}

void resizeFixedLengthSegs(World& world, float length) {
    const World::Command command(world);
    guarded("resizeFixedLengthSegs() did not work!", [&] { world.cutDrainage(length); });
}

void lengthsFromGeography(World& world) {
    const World::Command command(world);
    segmentLengthsFromGeography(currentDrainage(world));
    world.noteReshaped();
}

void positionsFromNodes(World& world) {
    const World::Command command(world);
    segmentPositionsFromNodes(currentDrainage(world));
    world.noteReshaped();
}

void writeSampleDistances(std::ostream& out, World& world) {
    writeSampleDistances(out, world.getSamplePopulations());
}

}  // namespace vandrel
