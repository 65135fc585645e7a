// Generation 0 of every demographic simulation: carrying capacities, the source populations on
// their segments (optionally spilling over into neighbours) and the first row of the database.
#pragma once

#include <cstdint>
#include <vector>

namespace vandrel {

struct TSegment;
struct PopulationSource;
class PopulationVector;

// Fraction of a segment's carrying capacity an initial population may fill before the rest spills over.
inline float overflowFactor = 0;

void ChangeGlobalK(const std::vector<TSegment*>& segments, int16_t k);
// Places every source population on its segment, spilling over into empty neighbours when
// `densityOverflow` is on (`overflowRate` outside 0 ... 1 counts as 1).
void SetInitialDensities(PopulationVector& sources, bool densityOverflow, float overflowRate);
void ArrangeInitialDensity(TSegment& segment, int16_t count, PopulationSource* population);
void AddInitialDensitiesToDB(const std::vector<TSegment*>& segments);

}  // namespace vandrel
