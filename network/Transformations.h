// Reshaping the drainage: removing loops, keeping the parts that hold populations, trimming free ends,
// the smallest network that joins all populations, and cutting everything into segments of one length.
#pragma once

#include <cstdint>
#include <memory>

namespace vandrel {

class TSegmentVector;
struct Populations;
struct TSegment;

// Which end of a segment a walk goes on from.
enum class Side { Upper, Lower };

// What counts as reached when a population looks for the network kept so far: a kept segment only
// (Strict), or also another population's segment (Loose).
enum class TargetTest { Strict, Loose };

// ---------------------------------------------------------------------------------------------
// Operations on one drainage and the populations placed on it (those on another drainage are not
// counted). Every walk runs on an explicit stack, so chains of any length are safe. Each operation ends
// with rebuilt neighbour tables and every remaining segment kept; a population whose segment goes loses
// its segment link. Anything else that links into the segments (the database, the demes) must be
// released by the caller first: the World's operations do that.

// sample := true on the segment of every genetic sample and every source population, false elsewhere.
void markSampleSegments(TSegmentVector& drainage, const Populations& pops);

// Whether a walk from the upper end of `segment` over kept segments comes back to it. Resets and
// then sets the visited marks of the drainage.
bool isOnLoop(TSegment& segment);

// At every node that several segments leave, one of the first two is dropped when the first lies on a
// loop: the second unless it holds a population, else the first unless it holds one.
void resizeByRemovingLoops(TSegmentVector& drainage, const Populations& pops);

// keep := true on `segment` and everything connected to it that is not kept yet.
void keepConnected(TSegment& segment);

// Keeps every connected part that holds a population and deletes the rest.
void resizeToDrainageWithSample(TSegmentVector& drainage, const Populations& pops);

// `rounds` times, deletes every segment without a population that has a free end.
void resizeByDeletingUpperMostSeg(TSegmentVector& drainage, const Populations& pops, int32_t rounds);

// Looks from `start`, through its end on `side`, for a target; on success every segment on the way,
// `start` included, is kept. Uses the visited marks as they stand.
bool searchKept(TSegment& start, Side side, TargetTest test);

// Joins the population segment `segment` to the kept part, or else to the nearest other population
// segment; logs a population that reaches neither.
void linkToKept(TSegment& segment);

// Adds to the kept part that contains `segment` every side branch up to `depth` segments long.
void addSideSegments(TSegment& segment, int32_t depth);

// Keeps the smallest network that joins all populations, plus side branches up to `depth` segments
// long around the first source population when depth > 0, and deletes the rest.
void resizeSmallestDrainageWithSideSeg(TSegmentVector& drainage, const Populations& pops, int32_t depth);

// Refuses a length the cut cannot work with: not greater than 0 (the cut would never end), or not finite.
void checkCutLength(float length);

// A new drainage of segments of exactly `length` metres, cut from `input` by walking it from node to node
// and carrying what is left of each segment into the next; every new segment links the segment it was
// cut from in `origin`, so `input` must outlive it. Refused with TException, before anything is made,
// for a bad length, a segment without finite length, or a cut that would make too many segments.
std::unique_ptr<TSegmentVector> cutIntoFixedLengthSegments(TSegmentVector& input, float length);

}  // namespace vandrel
