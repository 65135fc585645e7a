#include "demography/DemographicModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "demography/DemographicParameters.h"
#include "demography/Deviates.h"
#include "demography/Draws.h"
#include "demography/GrowthStep.h"
#include "demography/Random.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "util/Clock.h"
#include "util/Counts.h"
#include "util/Progress.h"
#include "util/TException.h"

namespace vandrel {

namespace {

void checkModel(int32_t model) {
    if (model < 1 || model > 4) throw TException("runMigrationModel(): unknown demographic model!");
}

}  // namespace

void beyondCounts(int32_t segmentId, int16_t K, const char* what) {
    throw TException(
        std::string("The ") + what + " of segment " + std::to_string(segmentId) + " at generation " +
        std::to_string(currentGeneration) +
        " is beyond the largest count 32767; lower the carrying capacity (K = " + std::to_string(K) + ")!");
}

void DemographicModel::clearBalances(const std::vector<TSegment*>& segments) {
    for (TSegment* s : segments) s->state.BilanMigr = 0;
}

void DemographicModel::prepare(const StateDB& db) {
    if (!flat_.builtFor(db)) flat_.build(db);
    flat_.load(db.segments);
}

void DemographicModel::runMigrationModel(const std::vector<TSegment*>& segments, int32_t model) {
    checkModel(model);
    const bool stochasticGrowth = model == 2 || model == 4;
    const bool stochasticSplit = model == 3 || model == 4;
    if (segments.empty()) return;
    StateDB& db = *segments.front()->stateDB;
    prepare(db);
    int16_t* row = db.writableRow(currentGeneration);
    try {
        ExactDraws draws;
        for (TSegment* s : segments) {
            const auto cell = static_cast<std::size_t>(s->cellIndex);
            if (flat_.N[cell] > 0) migrate(cell, stochasticGrowth, stochasticSplit, row, draws);
            progressTick();
        }
    } catch (...) {
        flat_.store(db.segments);
        throw;
    }
    flat_.store(db.segments);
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

int32_t DemographicModel::runGeneration(StateDB& db, int32_t model, int32_t generation, bool segmentsAsLeft) {
    checkModel(model);
    const bool stochasticGrowth = model == 2 || model == 4;
    const bool stochasticSplit = model == 3 || model == 4;
    if (db.segments.empty()) return 0;
    if (!held_) {
        if (!(segmentsAsLeft && stored_ && flat_.madeFor(db))) prepare(db);
        stored_ = false;
    } else if (flat_.size() != db.segments.size()) {
        throw std::logic_error("the held state belongs to another database");
    }
    std::fill(flat_.balance.begin(), flat_.balance.end(), int16_t{0});
    int16_t* row = db.writableRow(generation);
    int32_t corrected = 0;
    try {
        if (model == 1) {
            runDeterministic(row);
        } else {
            withDraws(settings_.generator,
                      [&](auto& draws) { runStochastic(stochasticGrowth, stochasticSplit, row, draws); });
        }
        corrected = applyFlatBalances(row);
    } catch (...) {
        if (!held_) flat_.store(db.segments);
        throw;
    }
    if (!held_) {
        flat_.store(db.segments);
        stored_ = true;
    }
    return corrected;
}

void DemographicModel::holdState(const StateDB& db) {
    prepare(db);
    held_ = true;
    stored_ = false;
}

void DemographicModel::reloadKeep(const StateDB& db) {
    if (held_) flat_.loadKeep(db.segments);
}

void DemographicModel::releaseState(const StateDB& db) {
    if (!held_) return;
    held_ = false;
    if (flat_.builtFor(db)) flat_.store(db.segments);
}

int32_t DemographicModel::applyFlatBalances(int16_t* row) {
    int32_t corrected = 0;
    for (std::size_t cell = 0; cell < flat_.size(); ++cell) {
        const int32_t sum = int32_t{flat_.N[cell]} + int32_t{flat_.balance[cell]};
        if (sum >= 0 && sum <= std::numeric_limits<int16_t>::max()) [[likely]] {
            flat_.N[cell] = static_cast<int16_t>(sum);
        } else {
            // The segment's own rule logs a negative size and refuses one beyond the counts.
            State st{flat_.N[cell], flat_.K[cell], flat_.balance[cell], 0};
            if (!st.add_BilanMigr_to_N(flat_.id[cell])) ++corrected;
            flat_.N[cell] = st.N;
        }
        row[flat_.sizeSlot[cell]] = flat_.N[cell];
    }
    return corrected;
}

int16_t DemographicModel::growth(TSegment& segment) const {
    State& st = segment.state;
    return grown(settings_.growthRate, st.N, st.K, st.growthRest, segment.id);
}

int16_t DemographicModel::grownSize(std::size_t cell) {
    return grown(settings_.growthRate, flat_.N[cell], flat_.K[cell], flat_.growthRest[cell], flat_.id[cell]);
}

float DemographicModel::rateOf(int16_t size, int16_t capacity) const {
    const double colonisation = settings_.migrCol;
    const double drop = static_cast<double>(settings_.migrCol - settings_.migrOcc);
    const double n = size;
    const double k = capacity;
    return static_cast<float>(colonisation - drop / (1000 * std::exp(-13.8155 * n / k) + 1));
}

float DemographicModel::migrationRate(const TSegment& segment) const {
    return rateOf(segment.state.N, segment.state.K);
}

void DemographicModel::clearRateCache() {
    rateCache_.fill(RateEntry{});
    cachedCol_ = settings_.migrCol;
    cachedOcc_ = settings_.migrOcc;
}

void DemographicModel::refreshRateCache() {
    if (cachedCol_ != settings_.migrCol || cachedOcc_ != settings_.migrOcc) clearRateCache();
}

float DemographicModel::cachedMigrationRate(int16_t n, int16_t k) {
    // The window may change the rates between two generations; a check per call costs two compares.
    refreshRateCache();
    return knownRate(n, k);
}

void DemographicModel::recordEmigrants(std::size_t cell, int16_t* row, std::size_t nbNeighbour) const {
    const uint32_t* slots = flat_.outgoingSlot.data() + flat_.firstNeighbour[cell];
    for (std::size_t j = 0; j < nbNeighbour; ++j) row[slots[j]] = emigrants_[j];
}

template <class Draws>
void DemographicModel::runStochastic(bool stochasticGrowth, bool stochasticSplit, int16_t* row,
                                     Draws& draws) {
    for (std::size_t cell = 0; cell < flat_.size(); ++cell) {
        if (flat_.N[cell] > 0) migrate(cell, stochasticGrowth, stochasticSplit, row, draws);
        progressTick();
    }
}

template <class Draws>
void DemographicModel::migrate(std::size_t cell, bool stochasticGrowth, bool stochasticSplit, int16_t* row,
                               Draws& draws) {
    const std::size_t nbNeighbour = flat_.firstNeighbour[cell + 1] - flat_.firstNeighbour[cell];
    if (emigrants_.size() < nbNeighbour) {
        emigrants_.resize(nbNeighbour);
        weights_.resize(nbNeighbour);
    }
    std::fill_n(emigrants_.begin(), nbNeighbour, int16_t{0});

    const int16_t K = flat_.K[cell];
    const int32_t id = flat_.id[cell];
    if (K < 1 || !flat_.keep[cell]) {
        if (!flat_.keep[cell]) flat_.N[cell] = 0;
        recordEmigrants(cell, row, nbNeighbour);
        return;
    }

    int16_t n = grownSize(cell);
    const auto count = [&](float value, const char* what) {
        return toCount(value, [&] { beyondCounts(id, K, what); });
    };
    if (stochasticGrowth) n = count(draws.poissonOfCount(n), "population");
    flat_.N[cell] = n;

    const float m = cachedMigrationRate(n, K);
    int16_t emigrants = count(static_cast<float>(n) * m, "emigrants");
    if constexpr (Draws::kind == Generator::Fast) {
        // A Poisson number of emigrants split multinomially are independent Poisson numbers per
        // neighbour, of the mean times the neighbour's weight: one draw per neighbour instead of
        // the total and a binomial per neighbour, the same in distribution.
        if (stochasticGrowth && stochasticSplit) {
            if (emigrants >= 1) {
                const float total = splitWeights(cell, nbNeighbour);
                // With every neighbour absent nobody can leave.
                if (total > 0) {
                    splitPoisson(cell, emigrants, total, nbNeighbour, draws);
                    sendEmigrants(cell, nbNeighbour);
                }
            }
            recordEmigrants(cell, row, nbNeighbour);
            return;
        }
    }
    if (stochasticGrowth) emigrants = count(draws.poissonOfCount(emigrants), "emigrants");

    if (emigrants >= 1) {
        const float total = splitWeights(cell, nbNeighbour);
        // With every neighbour absent nobody can leave.
        if (total > 0) {
            for (std::size_t j = 0; j < nbNeighbour; ++j) weights_[j] /= total;
            if (stochasticSplit) {
                splitStochastic(emigrants, nbNeighbour, draws);
            } else {
                splitDeterministic(emigrants, nbNeighbour);
            }
            sendEmigrants(cell, nbNeighbour);
        }
    }
    recordEmigrants(cell, row, nbNeighbour);
}

// Upstream moves weigh migrUpDown, downstream ones 1/migrUpDown, by neighbour kind; an absent
// neighbour weighs nothing. Returns the sum of the weights.
float DemographicModel::splitWeights(std::size_t cell, std::size_t nbNeighbour) {
    const float upstream = settings_.migrUpDown;
    const float downstream = 1 / settings_.migrUpDown;
    const float factorOfKind[5] = {1.0f, downstream, upstream, downstream, upstream};
    const uint32_t first = flat_.firstNeighbour[cell];
    float total = 0;
    for (std::size_t j = 0; j < nbNeighbour; ++j) {
        const uint32_t other = flat_.neighbourCell[first + j];
        if (!flat_.keep[other]) {
            weights_[j] = 0;
            continue;
        }
        const float f = factorOfKind[flat_.neighbourKind[first + j]];
        weights_[j] = f * static_cast<float>(flat_.K[other] + 1) / static_cast<float>(flat_.N[other] + 1);
        total += weights_[j];
    }
    return total;
}

void DemographicModel::sendEmigrants(std::size_t cell, std::size_t nbNeighbour) {
    int32_t sent = 0;
    for (std::size_t j = 0; j < nbNeighbour; ++j) sent += emigrants_[j];
    addMigrants(cell, -sent);
    const uint32_t first = flat_.firstNeighbour[cell];
    for (std::size_t j = 0; j < nbNeighbour; ++j) {
        if (emigrants_[j] != 0) addMigrants(flat_.neighbourCell[first + j], emigrants_[j]);
    }
}

void DemographicModel::splitDeterministic(int16_t emigrants, std::size_t nbNeighbour) {
    for (std::size_t j = 0; j < nbNeighbour; ++j) {
        if (weights_[j] > 0) emigrants_[j] = shareOf(static_cast<float>(emigrants) * weights_[j]);
    }
}

template <class Draws>
void DemographicModel::splitPoisson(std::size_t cell, int16_t mean, float total, std::size_t nbNeighbour,
                                    Draws& draws) {
    const auto beyond = [&] { beyondCounts(flat_.id[cell], flat_.K[cell], "emigrants"); };
    int32_t sent = 0;
    for (std::size_t j = 0; j < nbNeighbour; ++j) {
        if (!(weights_[j] > 0)) continue;
        // A lone neighbour (a leaf's) takes the whole mean, whose constants are kept.
        const float drawn = weights_[j] == total
                                ? draws.poissonOfCount(mean)
                                : draws.poisson(static_cast<float>(mean) * (weights_[j] / total));
        emigrants_[j] = toCount(drawn, beyond);
        sent += emigrants_[j];
    }
    if (sent > std::numeric_limits<int16_t>::max()) beyond();
}

template <class Draws>
void DemographicModel::splitStochastic(int16_t emigrants, std::size_t nbNeighbour, Draws& draws) {
    float taken = 0;
    int32_t left = emigrants;
    for (std::size_t j = 0; j < nbNeighbour; ++j) {
        if (!(weights_[j] > 0)) continue;
        const float q = weights_[j] / (1 - taken);
        taken += weights_[j];
        emigrants_[j] = shareOf(draws.binomial(q, left));
        left -= emigrants_[j];
    }
}

}  // namespace vandrel
