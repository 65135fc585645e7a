// One generation of the forward simulation: growth, emigration and the split of the emigrants
// among the neighbours, under the four demographic models.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "demography/ForwardState.h"

namespace vandrel {

struct TSegment;
class StateDB;
struct DemographicParameters;

class DemographicModel {
public:
    // `segments` in ascending id: the order in which they are processed.
    explicit DemographicModel(const DemographicParameters& settings) : settings_(settings) {}

    static void clearBalances(const std::vector<TSegment*>& segments);
    // Throws "runMigrationModel(): unknown demographic model!" before touching anything for a model outside
    // 1-4. The segments' neighbours receive their migrants whether they are listed or not.
    void runMigrationModel(const std::vector<TSegment*>& segments, int32_t model);
    // Adds every segment's balance to its size and stores the generation; returns how many sizes came
    // out negative and were set to 0.
    static int32_t applyBalances(const std::vector<TSegment*>& segments, int32_t generation);

    // The three steps above for every segment of `db` at `generation`, run on the flat state; returns
    // how many sizes came out negative and were set to 0.
    int32_t runGeneration(StateDB& db, int32_t model, int32_t generation);

    // A run of many generations keeps the states in the flat arrays between them, so that no
    // generation visits the segments: `holdState` loads them once, `runGeneration` leaves them there
    // and `releaseState` writes them back. Whoever changes a keep mark meanwhile calls `reloadKeep`.
    void holdState(const StateDB& db);
    void reloadKeep(const StateDB& db);
    void releaseState(const StateDB& db);
    const ForwardState& state() const { return flat_; }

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
    float rateOf(int16_t n, int16_t k) const;
    float cachedMigrationRate(int16_t n, int16_t k);
    void clearRateCache();

    // The flat state of `db`'s cells, loaded from the segments.
    void prepare(const StateDB& db);
    // Growth and emigration of one cell, writing its emigrants into the database row of this generation.
    void migrate(std::size_t cell, bool stochasticGrowth, bool stochasticSplit, int16_t* row);
    int16_t grownSize(std::size_t cell);
    float splitWeights(std::size_t cell, std::size_t nbNeighbour);
    void sendEmigrants(std::size_t cell, std::size_t nbNeighbour);
    void recordEmigrants(std::size_t cell, int16_t* row, std::size_t nbNeighbour) const;
    int32_t applyFlatBalances(int16_t* row);

    void splitDeterministic(int16_t emigrants, std::size_t nbNeighbour);
    void splitStochastic(int16_t emigrants, std::size_t nbNeighbour);

    const DemographicParameters& settings_;
    ForwardState flat_;
    bool held_ = false;
    // Scratch per neighbour of the cell being processed, kept to avoid allocating every time.
    std::vector<float> weights_;
    std::vector<int16_t> emigrants_;
    std::array<RateEntry, 4096> rateCache_{};
    float cachedCol_ = 0, cachedOcc_ = 0;
};

}  // namespace vandrel
