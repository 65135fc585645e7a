// One generation of the forward simulation: growth, emigration and the split of the emigrants
// among the neighbours, under the four demographic models.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "demography/ForwardState.h"
#include "demography/GrowthStep.h"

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
    // how many sizes came out negative and were set to 0. Outside a held run the states go back to
    // the segments after the generation and stay in the flat arrays as well: `segmentsAsLeft` says
    // that nothing changed the segments since (the caller knows), and the next generation starts
    // from the arrays instead of reading every segment again.
    int32_t runGeneration(StateDB& db, int32_t model, int32_t generation, bool segmentsAsLeft = false);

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
    // The rate of (n, k) from the cache as it stands: refreshRateCache first when the rates may
    // have changed.
    float knownRate(int16_t n, int16_t k) {
        RateEntry& entry = rateCache_[static_cast<uint16_t>(n) % rateCache_.size()];
        if (entry.n != n || entry.k != k) [[unlikely]]
            entry = {n, k, rateOf(n, k)};
        return entry.rate;
    }
    void refreshRateCache();
    void clearRateCache();

    // The flat state of `db`'s cells, loaded from the segments.
    void prepare(const StateDB& db);
    // Growth and emigration of one cell, writing its emigrants into the database row of this generation.
    template <class Draws>
    void migrate(std::size_t cell, bool stochasticGrowth, bool stochasticSplit, int16_t* row, Draws& draws);
    // Models 2-4 over every cell, drawing from `draws`.
    template <class Draws>
    void runStochastic(bool stochasticGrowth, bool stochasticSplit, int16_t* row, Draws& draws);
    int16_t grownSize(std::size_t cell);
    float splitWeights(std::size_t cell, std::size_t nbNeighbour);
    void sendEmigrants(std::size_t cell, std::size_t nbNeighbour);
    void recordEmigrants(std::size_t cell, int16_t* row, std::size_t nbNeighbour) const;
    int32_t applyFlatBalances(int16_t* row);

    // Model 1 in two passes over all cells (DeterministicGeneration.cpp): growth and emigrant
    // counts, then in cell order the sizes taken and the emigrants split and sent. The results are
    // those of the one-pass order.
    void runDeterministic(int16_t* row);
    std::size_t growAll();
    void prepareLanes();
    void sendAll(std::size_t end, int16_t* row);
    void sendShares(std::size_t cell, int16_t* row);
    void splitMany(std::size_t cell, int16_t* row);
    void addMigrants(std::size_t to, int32_t migrants) {
        const int32_t balance = int32_t{flat_.balance[to]} + migrants;
        if (balance > std::numeric_limits<int16_t>::max() || balance < std::numeric_limits<int16_t>::min())
            [[unlikely]] {
            beyondCounts(flat_.id[to], flat_.K[to], "migration balance");
        }
        flat_.balance[to] = static_cast<int16_t>(balance);
    }
    void failAt(std::size_t cell);

    void splitDeterministic(int16_t emigrants, std::size_t nbNeighbour);
    // Model 4 in fast mode: each neighbour's emigrants a Poisson number of `mean` times its share
    // of the weights (`total` their sum).
    template <class Draws>
    void splitPoisson(std::size_t cell, int16_t mean, float total, std::size_t nbNeighbour, Draws& draws);
    template <class Draws>
    void splitStochastic(int16_t emigrants, std::size_t nbNeighbour, Draws& draws);

    const DemographicParameters& settings_;
    ForwardState flat_;
    bool held_ = false;
    bool stored_ = false;  // the segments hold what the flat arrays hold (the last generation stored them)
    // Scratch per neighbour of the cell being processed, kept to avoid allocating every time.
    std::vector<float> weights_;
    std::vector<int16_t> emigrants_;
    // Model 1's passes. Per cell: the size and growth rest after growth, and the emigrants.
    struct Grown {
        int16_t n = 0;
        int16_t leaving = 0;
        float rest = 0;
    };
    std::vector<Grown> grown_;
    // Per cell of at most four neighbours, four lanes: the part of a neighbour's weight that moves
    // only with K, the keep marks and the up/down factor (0 for an absent or unkept neighbour), and
    // the cell whose size divides it (the cell itself for those: a cell that sends has grown to at
    // least one, so such a lane weighs +0 whatever the growth rate).
    std::vector<float> laneRoom_;
    std::vector<uint32_t> laneCell_;
    uint64_t lanesOf_ = 0;                // the flat state's version they were made for, or 0
    std::array<float, 5> laneFactors_{};  // the up/down factors they were made with
    uint32_t mostNeighbours_ = 0;         // of any cell, with the lanes
    // Per cell, r / K of the growth (made with the lanes, for the growth rate laneGrowth_).
    std::vector<float> slope_;
    float laneGrowth_ = 0;
    // This generation no balance can pass the counts, whatever the order of the sends (growAll).
    bool balancesBounded_ = false;
    const char* failure_ = nullptr;        // what growAll found beyond the counts, at the cell it stopped at
    std::array<float, 5> factorOfKind_{};  // the weight of a move by neighbour kind, this generation
    std::array<RateEntry, 4096> rateCache_{};
    float cachedCol_ = 0, cachedOcc_ = 0;
};

}  // namespace vandrel
