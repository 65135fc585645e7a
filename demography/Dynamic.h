// The dynamic environment: maps that switch groups of segments off and on from given generations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vandrel {

class World;
class TSegmentVector;
struct TSegment;

struct TDynamic {
    std::string name;
    std::string path;
    int32_t generation = 0;
    bool present = false;
    std::vector<int32_t> segmentIds;  // ascending, only ids of segments of the drainage
};

class TDynamicVector {
public:
    TDynamicVector(TSegmentVector* drainage, World* world, const std::string& fileName);

    void applyMap(const TDynamic& map) const;
    bool presentAt(const TSegment& segment, int32_t generation) const;

    std::vector<TDynamic> maps;  // ascending generation, file order among equals
    int32_t count = 0;
    TSegmentVector* drainage;    // owner
    World* world;
};

}  // namespace vandrel
