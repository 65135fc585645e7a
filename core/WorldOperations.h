// The drainage operations of the window's buttons on the World's current drainage. Before any
// segment goes the World's demes are cleared and its database destroyed (both link into the
// segments), so a new database must be built before the next demographic simulation. Each is a
// command: refused while another one runs. They throw TException when there is no drainage; a
// TException from reading the populations passes through, any other failure becomes
// "<operation>() did not work!".
#pragma once

#include <cstdint>
#include <ostream>

namespace vandrel {

class World;
struct TSegment;

void resizeByRemovingLoops(World& world);
void resizeToDrainageWithSample(World& world);
void resizeByDeletingUpperMostSeg(World& world, int32_t rounds);
void resizeSmallestDrainageWithSideSeg(World& world, int32_t depth);
// Deletes one segment of the current drainage; none, or a segment of another drainage, changes nothing.
void deleteSegment(World& world, TSegment* segment);

// Segment lengths from the geography, segment middles from their nodes (Geography.h) on the current drainage.
void lengthsFromGeography(World& world);
void positionsFromNodes(World& world);

// Cuts the drainage as read into segments of exactly `length` metres. The drainage as read stays as the
// World's inputDrainage (a second cut starts from it again), the cut one becomes its drainage. The
// database, demes and both population collections are destroyed. Refused before anything changes for a
// bad length, a segment without finite length, a cut that would make too many segments, or a drainage
// reshaped by another operation since it was last cut (the cut would undo that operation).
void resizeFixedLengthSegs(World& world, float length);

// The sample distance file of the World's genetic samples (read on demand).
void writeSampleDistances(std::ostream& out, World& world);

}  // namespace vandrel
