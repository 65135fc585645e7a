// Generation 0 of every demographic simulation: carrying capacities, the source populations on
// their segments (optionally spilling over into neighbours) and the first row of the database.
#pragma once

#include <cstdint>
#include <vector>

namespace vandrel {

class World;
struct TSegment;
struct PopulationSource;

// Fraction of a segment's carrying capacity an initial population may fill before the rest spills over.
inline float overflowFactor = 0;

void ChangeGlobalK(const std::vector<TSegment*>& segments, int16_t k);
void SetInitialDensities(World& world);
void ArrangeInitialDensity(TSegment& segment, int16_t count, PopulationSource* population);
void AddInitialDensitiesToDB(const std::vector<TSegment*>& segments);

}  // namespace vandrel
