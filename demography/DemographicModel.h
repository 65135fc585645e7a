// One generation of the forward simulation: growth, emigration and the split of the emigrants
// among the neighbours, under the four demographic models.
#pragma once

#include <cstdint>
#include <vector>

namespace vandrel {

struct TSegment;
struct TSettings;

class DemographicModel {
public:
    // `segments` in ascending id: the order in which they are processed.
    explicit DemographicModel(const TSettings& settings) : settings_(settings) {}

    static void clearBalances(const std::vector<TSegment*>& segments);
    // Throws "runMigrationModel(): unknown demographic model!" before touching anything for a model outside 1-4.
    void runMigrationModel(const std::vector<TSegment*>& segments, int32_t model);
    static void applyBalances(const std::vector<TSegment*>& segments, int32_t generation);

    void migrateSegment(TSegment& segment, bool stochasticGrowth, bool stochasticSplit);
    int16_t growth(TSegment& segment) const;
    float migrationRate(const TSegment& segment) const;

private:
    void splitDeterministic(int16_t emigrants);
    void splitStochastic(int16_t emigrants);

    const TSettings& settings_;
    // Scratch per neighbour of the segment being processed, kept to avoid allocating every time.
    std::vector<float> weights_;
    std::vector<int16_t> emigrants_;
};

}  // namespace vandrel
