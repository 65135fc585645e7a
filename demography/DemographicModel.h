// One generation of the forward simulation: growth, emigration and the split of the emigrants
// among the neighbours, under the four demographic models.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vandrel {

struct TSegment;
struct DemographicParameters;

class DemographicModel {
public:
    // `segments` in ascending id: the order in which they are processed.
    explicit DemographicModel(const DemographicParameters& settings) : settings_(settings) {}

    static void clearBalances(const std::vector<TSegment*>& segments);
    // Throws "runMigrationModel(): unknown demographic model!" before touching anything for a model outside
    // 1-4.
    void runMigrationModel(const std::vector<TSegment*>& segments, int32_t model);
    // Adds every segment's balance to its size and stores the generation; returns how many sizes came
    // out negative and were set to 0.
    static int32_t applyBalances(const std::vector<TSegment*>& segments, int32_t generation);

    int16_t growth(TSegment& segment) const;
    float migrationRate(const TSegment& segment) const;

private:
    // migrationRate is an exponential per segment and generation, but sizes repeat a lot (every
    // segment near its capacity); remember the rates already computed for this simulation's parameters.
    struct RateEntry {
        int16_t n = -1;
        int16_t k = -1;
        float rate = 0;
    };
    float cachedMigrationRate(const TSegment& segment);
    void clearRateCache();

    // Growth and emigration of one segment, writing its emigrants into the database row of this generation.
    void migrate(TSegment& segment, bool stochasticGrowth, bool stochasticSplit, int16_t* row);
    void recordEmigrants(const TSegment& segment, int16_t* row, std::size_t nbNeighbour) const;

    void splitDeterministic(int16_t emigrants, std::size_t nbNeighbour);
    void splitStochastic(int16_t emigrants, std::size_t nbNeighbour);

    const DemographicParameters& settings_;
    // Scratch per neighbour of the segment being processed, kept to avoid allocating every time.
    std::vector<float> weights_;
    std::vector<int16_t> emigrants_;
    std::array<RateEntry, 4096> rateCache_{};
    float cachedCol_ = 0, cachedOcc_ = 0;
};

}  // namespace vandrel
