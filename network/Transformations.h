// Reshaping the drainage: removing loops, keeping the parts that hold populations, trimming free ends,
// the smallest network that joins all populations, and cutting everything into segments of one length.
#pragma once

#include <cstdint>

namespace vandrel {

class World;
class TSegmentVector;
struct TSegment;

// Which end of a segment a walk goes on from.
enum class Side { Upper, Lower };

// What counts as reached when a population looks for the network kept so far: a kept segment only
// (Strict), or also another population's segment (Loose).
enum class TargetTest { Strict, Loose };

// ---------------------------------------------------------------------------------------------
// Operations on one drainage. The populations are those of the drainage's World, read from their
// files when the drainage is the World's current one and they have not been read yet. Every walk
// runs on an explicit stack, so chains of any length are safe. Each operation ends with rebuilt
// neighbour tables and every remaining segment kept. They leave the World's database and demes alone,
// which still link into deleted segments afterwards: use the World operations further down.

// sample := true on the segment of every genetic sample and every source population, false elsewhere.
void markSampleSegments(TSegmentVector& drainage);

// Whether a walk from the upper end of `segment` over kept segments comes back to it. Resets and
// then sets the visited marks of the drainage.
bool isOnLoop(TSegment& segment);

// At every node that several segments leave, one of the first two is dropped when the first lies on a
// loop: the second unless it holds a population, else the first unless it holds one.
void resizeByRemovingLoops(TSegmentVector& drainage);

// keep := true on `segment` and everything connected to it that is not kept yet.
void keepConnected(TSegment& segment);

// Keeps every connected part that holds a population and deletes the rest.
void resizeToDrainageWithSample(TSegmentVector& drainage);

// `rounds` times, deletes every segment without a population that has a free end.
void resizeByDeletingUpperMostSeg(TSegmentVector& drainage, int32_t rounds);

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
void resizeSmallestDrainageWithSideSeg(TSegmentVector& drainage, int32_t depth);

// ---------------------------------------------------------------------------------------------
// The same operations on the World's current drainage. Before any segment goes, the World's demes are
// cleared and its database destroyed (both link into the segments), so that a new database must be
// built before the next demographic simulation. Throw TException when there is no drainage; a
// TException from reading the populations passes through, any other failure becomes
// "<operation>() did not work!".

void resizeByRemovingLoops(World& world);
void resizeToDrainageWithSample(World& world);
void resizeByDeletingUpperMostSeg(World& world, int32_t rounds);
void resizeSmallestDrainageWithSideSeg(World& world, int32_t depth);
// Deletes one segment of the current drainage; none, or a segment of another drainage, changes nothing.
void deleteSegment(World& world, TSegment* segment);

// Refuses a length the cut cannot work with: not greater than 0 (the cut would never end), or not finite.
void checkCutLength(float length);

// Cuts the drainage as read into segments of exactly `length` metres, walking it from node to node and
// carrying what is left of each segment into the next. The drainage as read stays as the World's
// inputDrainage (a second cut starts from it again), the cut one becomes its drainage; every new
// segment links the segment it was cut from in `origin`. The database, demes and both population
// collections are destroyed. Refused before anything changes, with TException, for a bad length, a
// segment without finite length, or a cut that would make too many segments.
void resizeFixedLengthSegs(World& world, float length);

}  // namespace vandrel
