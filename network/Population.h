// Source populations and genetic samples placed on segments of the drainage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vandrel {

struct TSegment;
class TSegmentVector;

struct PopulationSource {
    std::string name;
    int32_t segId = -1;
    TSegment* segment = nullptr;  // cleared when the segment is destroyed
    int16_t size = -1;            // individuals placed (source) or gene copies sampled (sample)
    int32_t resize = -1;          // source files only
    float migration = -1;         // source files only
    int32_t precision = 0;        // placement by position: metres to the segment
    float lon = -1, lat = -1;     // placement by position

    PopulationSource() = default;
    PopulationSource(const PopulationSource&) = delete;
    PopulationSource& operator=(const PopulationSource&) = delete;
    ~PopulationSource();  // clears its segment's sourcePop link when it points here
};

enum class PopulationKind { Source, GeneticSample };

class PopulationVector {
public:
    explicit PopulationVector(TSegmentVector* placedOn) : drainage(placedOn) {}
    PopulationVector(const PopulationVector&) = delete;
    PopulationVector& operator=(const PopulationVector&) = delete;

    int32_t nbPops() const { return static_cast<int32_t>(pops.size()); }

    std::vector<std::unique_ptr<PopulationSource>> pops;
    TSegmentVector* drainage;  // the drainage the populations are placed on; outlives this collection
    bool byPosition = false;
};

// Reads a population file into `collection`: the number of populations, or 0 after a placement error.
// Throws TException when the file cannot be read.
int32_t ReadPopulations(PopulationVector& collection, const std::string& fileName, PopulationKind kind);

}  // namespace vandrel
