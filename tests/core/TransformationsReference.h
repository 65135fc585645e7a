// Plain recursive forms of the network transformations, written as directly as possible, against which
// the explicit-stack walks of the program are checked on drainages small enough for recursion.
#pragma once

#include <cstdint>

#include "network/Population.h"
#include "network/Transformations.h"

namespace vandrel {
class World;
class TSegmentVector;
struct TSegment;
}  // namespace vandrel

namespace vandrel::reference {

void markSampleSegments(TSegmentVector& drainage, const Populations& pops);
bool isOnLoop(TSegment& segment);
void resizeByRemovingLoops(TSegmentVector& drainage, const Populations& pops);
void keepConnected(TSegment& segment);
void resizeToDrainageWithSample(TSegmentVector& drainage, const Populations& pops);
void resizeByDeletingUpperMostSeg(TSegmentVector& drainage, const Populations& pops, int32_t rounds);
bool searchKept(TSegment& segment, Side side, TargetTest test);
void linkToKept(TSegment& segment);
void addSideSegments(TSegment& segment, int32_t depth);
void resizeSmallestDrainageWithSideSeg(TSegmentVector& drainage, const Populations& pops, int32_t depth);
void resizeFixedLengthSegs(World& world, float length);

}  // namespace vandrel::reference
