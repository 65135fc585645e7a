// Tables of a finished demographic simulation for scripts: every segment's size per generation,
// and one summary row per segment.
#pragma once

#include <ostream>

namespace vandrel {
class World;
}

namespace vandrel::batch {

// Header "generation" and one column per SegID (ascending); one row per generation 0 ... nbGenerations.
void exportSizes(std::ostream& out, const World& world);

// Header "SegID FNode TNode Length Lon Lat K FirstArrival FinalSize Keep" (tab-separated), one row per
// segment.
void exportSegments(std::ostream& out, const World& world);

}  // namespace vandrel::batch
