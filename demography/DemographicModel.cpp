#include "demography/DemographicModel.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "demography/DemographicParameters.h"
#include "demography/Deviates.h"
#include "demography/Random.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "util/Clock.h"
#include "util/Counts.h"
#include "util/Progress.h"
#include "util/TException.h"

namespace vandrel {

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void beyondCounts(const TSegment& segment, const char* what) {
    throw TException(std::string("The ") + what + " of segment " + std::to_string(segment.id) +
                     " at generation " + std::to_string(currentGeneration) +
                     " is beyond the largest count 32767; lower the carrying capacity (K = " +
                     std::to_string(segment.state.K) + ")!");
}

// A count drawn or computed in a wider type must fit the 16-bit counts of the database.
int16_t countOf(float value, const TSegment& segment, const char* what) {
    return toCount(value, [&] { beyondCounts(segment, what); });
}

// A neighbour's share of a segment's emigrants, which never exceeds them.
int16_t shareOf(float value) {
    return toCount(value, [] { throw std::logic_error("a share of emigrants beyond the 16-bit counts"); });
}

void addMigrants(TSegment& segment, int32_t migrants) {
    const int32_t balance = int32_t{segment.state.BilanMigr} + migrants;
    if (balance > std::numeric_limits<int16_t>::max() || balance < std::numeric_limits<int16_t>::min()) {
        beyondCounts(segment, "migration balance");
    }
    segment.state.BilanMigr = static_cast<int16_t>(balance);
}

}  // namespace

void DemographicModel::clearBalances(const std::vector<TSegment*>& segments) {
    for (TSegment* s : segments) s->state.BilanMigr = 0;
}

void DemographicModel::runMigrationModel(const std::vector<TSegment*>& segments, int32_t model) {
    if (model < 1 || model > 4) throw TException("runMigrationModel(): unknown demographic model!");
    const bool stochasticGrowth = model == 2 || model == 4;
    const bool stochasticSplit = model == 3 || model == 4;
    if (segments.empty()) return;
    int16_t* row = segments.front()->stateDB->writableRow(currentGeneration);
    for (TSegment* s : segments) {
        if (s->state.N > 0) migrate(*s, stochasticGrowth, stochasticSplit, row);
        progressTick();
    }
}

int32_t DemographicModel::applyBalances(const std::vector<TSegment*>& segments, int32_t generation) {
    if (segments.empty()) return 0;
    int16_t* row = segments.front()->stateDB->writableRow(generation);
    int32_t corrected = 0;
    for (TSegment* s : segments) {
        if (!s->state.add_BilanMigr_to_N(s->id)) ++corrected;
        row[s->cellStates->offset] = s->state.N;
    }
    return corrected;
}

int16_t DemographicModel::growth(TSegment& segment) const {
    State& st = segment.state;
    const float r = settings_.growthRate;
    const float x = static_cast<float>(st.N) + st.growthRest;
    const float y = (r + 1) * x / ((r / static_cast<float>(st.K)) * x + 1);
    const int16_t whole = countOf(y, segment, "population");
    st.growthRest = y - static_cast<float>(whole);
    return whole;
}

float DemographicModel::migrationRate(const TSegment& segment) const {
    const double colonisation = settings_.migrCol;
    const double drop = static_cast<double>(settings_.migrCol - settings_.migrOcc);
    const double n = segment.state.N;
    const double k = segment.state.K;
    return static_cast<float>(colonisation - drop / (1000 * std::exp(-13.8155 * n / k) + 1));
}

void DemographicModel::clearRateCache() {
    rateCache_.fill(RateEntry{});
    cachedCol_ = settings_.migrCol;
    cachedOcc_ = settings_.migrOcc;
}

inline float DemographicModel::cachedMigrationRate(const TSegment& segment) {
    // The window may change the rates between two generations; a check per call costs two compares.
    if (cachedCol_ != settings_.migrCol || cachedOcc_ != settings_.migrOcc) clearRateCache();
    RateEntry& entry = rateCache_[static_cast<uint16_t>(segment.state.N) % rateCache_.size()];
    if (entry.n != segment.state.N || entry.k != segment.state.K) {
        entry = {segment.state.N, segment.state.K, migrationRate(segment)};
    }
    return entry.rate;
}

void DemographicModel::recordEmigrants(const TSegment& segment, int16_t* row, std::size_t nbNeighbour) const {
    const std::size_t* slots = segment.cellStates->outgoing.data();
    for (std::size_t j = 0; j < nbNeighbour; ++j) row[slots[j]] = emigrants_[j];
}

void DemographicModel::migrate(TSegment& segment, bool stochasticGrowth, bool stochasticSplit, int16_t* row) {
    State& st = segment.state;
    const auto nbNeighbour = static_cast<std::size_t>(segment.nbNeighbour);
    if (emigrants_.size() < nbNeighbour) {
        emigrants_.resize(nbNeighbour);
        weights_.resize(nbNeighbour);
    }
    for (std::size_t j = 0; j < nbNeighbour; ++j) emigrants_[j] = 0;

    if (st.K < 1 || !segment.keep) {
        if (!segment.keep) st.N = 0;
        recordEmigrants(segment, row, nbNeighbour);
        return;
    }

    int16_t n = growth(segment);
    if (stochasticGrowth) n = countOf(poisson_dev(static_cast<float>(n), ran3Control), segment, "population");
    st.N = n;

    const float m = cachedMigrationRate(segment);
    int16_t emigrants = countOf(static_cast<float>(n) * m, segment, "emigrants");
    if (stochasticGrowth) {
        emigrants = countOf(poisson_dev(static_cast<float>(emigrants), ran3Control), segment, "emigrants");
    }

    if (emigrants >= 1) {
        // Upstream moves weigh migrUpDown, downstream ones 1/migrUpDown, by neighbour kind.
        const float upstream = settings_.migrUpDown;
        const float downstream = 1 / settings_.migrUpDown;
        const float factorOfKind[5] = {1.0f, downstream, upstream, downstream, upstream};
        float total = 0;
        for (std::size_t j = 0; j < nbNeighbour; ++j) {
            const TSegment& other = *segment.neighbours[j];
            if (!other.keep) {
                weights_[j] = 0;
                continue;
            }
            const auto kind = static_cast<uint32_t>(segment.neighbourKind[j]);
            const float f = kind <= 4 ? factorOfKind[kind] : 1.0f;
            weights_[j] = f * static_cast<float>(other.state.K + 1) / static_cast<float>(other.state.N + 1);
            total += weights_[j];
        }
        // With every neighbour absent nobody can leave.
        if (total > 0) {
            for (std::size_t j = 0; j < nbNeighbour; ++j) weights_[j] /= total;
            if (stochasticSplit) {
                splitStochastic(emigrants, nbNeighbour);
            } else {
                splitDeterministic(emigrants, nbNeighbour);
            }
            int32_t sent = 0;
            for (std::size_t j = 0; j < nbNeighbour; ++j) sent += emigrants_[j];
            addMigrants(segment, -sent);
            for (std::size_t j = 0; j < nbNeighbour; ++j) {
                if (emigrants_[j] != 0) addMigrants(*segment.neighbours[j], emigrants_[j]);
            }
        }
    }
    recordEmigrants(segment, row, nbNeighbour);
}

void DemographicModel::splitDeterministic(int16_t emigrants, std::size_t nbNeighbour) {
    for (std::size_t j = 0; j < nbNeighbour; ++j) {
        if (weights_[j] > 0) emigrants_[j] = shareOf(static_cast<float>(emigrants) * weights_[j]);
    }
}

void DemographicModel::splitStochastic(int16_t emigrants, std::size_t nbNeighbour) {
    float taken = 0;
    int32_t left = emigrants;
    for (std::size_t j = 0; j < nbNeighbour; ++j) {
        if (!(weights_[j] > 0)) continue;
        const float q = weights_[j] / (1 - taken);
        taken += weights_[j];
        emigrants_[j] = shareOf(binomial_dev(q, left));
        left -= emigrants_[j];
    }
}

}  // namespace vandrel
