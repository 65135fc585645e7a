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

// The genetic samples and the source populations placed on one drainage; either may be missing.
struct Populations {
    PopulationVector* samples = nullptr;
    PopulationVector* sources = nullptr;
};

// Drops the segment link of every population whose segment `goes` (before that segment is destroyed).
template <class Goes>
void detachPopulations(const Populations& placed, Goes goes) {
    for (PopulationVector* collection : {placed.samples, placed.sources}) {
        if (!collection) continue;
        for (const auto& pop : collection->pops) {
            if (pop->segment && goes(*pop->segment)) pop->segment = nullptr;
        }
    }
}

// A value set on a source population by its name in place of the file's (a value drawn from a prior).
struct SourceOverride {
    std::string name;
    bool resize = false;  // the resize value, otherwise the size
    int32_t value = 0;    // within the field's range (a size within 16 bits)
    std::string origin;   // where it was asked for, for the error when no source has the name
};

// Sets every override on the source of its name in `sources` (read from `fileName`). Throws
// TException naming the origin and the file when no source has the name.
void applySourceOverrides(PopulationVector& sources, const std::vector<SourceOverride>& overrides,
                          const std::string& fileName);

// A population placed by position farther than this from the line of its segment is read with a warning.
inline constexpr double farFromSegmentMetres = 10000;

// Reads a population file into `collection` and returns the number of populations. Populations placed
// by position that meet on a segment move apart until each has a segment of its own. Throws TException
// when the file cannot be read or a population cannot be placed (an unknown SegID, no free segment),
// naming the file and the line.
int32_t ReadPopulations(PopulationVector& collection, const std::string& fileName, PopulationKind kind);
// The same from the file's text when `text` is given; the name is for the log and the messages.
int32_t ReadPopulationsText(PopulationVector& collection, const std::string* text,
                            const std::string& fileName, PopulationKind kind);

}  // namespace vandrel
