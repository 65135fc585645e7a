// Model 1's generation in two passes over the flat state. In one pass, every cell waited on the cell
// before it (its growth, two float divisions, then its split, two more). Here the growth of all cells
// comes first; then, in cell order, each cell takes its grown size, splits its emigrants by the sizes
// the one-pass order would have shown it (the grown size of the cells before it and of itself, the
// old size of those after: exactly what the sizes array holds at that point) and sends them. The
// growth no longer stands between one cell's divisions and the next.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "demography/DemographicModel.h"
#include "demography/DemographicParameters.h"
#include "demography/GrowthStep.h"
#include "util/Progress.h"

namespace vandrel {

namespace {

// Four neighbours' weights at once: most cells have at most four, and one vector division costs
// what a single one does. Each lane's arithmetic is that of the scalar code.
typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));

// splitDeterministic on four lanes: a lane of positive weight gets its share, truncated. The scalar
// code checks each share against the 16-bit counts; here none can pass them. Every weight is at least
// +0 (the up/down ratio is positive), so their sum in float is at least each of them, a weight over
// it is at most 1 and a share at most the emigrants. A weight that is not a number (an infinite
// factor) is no positive weight and gets 0, as in the scalar code.
Ints4 sharesOf(int16_t emigrants, Floats4 normalised) {
    const Floats4 value = static_cast<float>(emigrants) * normalised;
    return (normalised > 0) & __builtin_convertvector(value, Ints4);
}

}  // namespace

void DemographicModel::runDeterministic(int16_t* row) {
    const std::size_t n = flat_.size();
    grown_.resize(n);
    const float upstream = settings_.migrUpDown;
    const float downstream = 1 / settings_.migrUpDown;
    factorOfKind_ = {1.0f, downstream, upstream, downstream, upstream};
    prepareLanes();
    const std::size_t end = growAll();
    sendAll(end, row);
    if (end < n) failAt(end);
}

// Growth and emigrant counts; returns the cell whose size or emigrants went beyond the counts
// (failure_ names which), or the number of cells. That cell's error waits until sendAll reaches it,
// so that an earlier cell's error still comes first.
std::size_t DemographicModel::growAll() {
    refreshRateCache();
    const float r = settings_.growthRate;
    failure_ = nullptr;
    int16_t mostLeaving = 0;
    for (std::size_t cell = 0; cell < flat_.size(); ++cell) {
        const int16_t N = flat_.N[cell];
        const int16_t K = flat_.K[cell];
        float rest = flat_.growthRest[cell];
        int16_t n = N;
        int16_t emigrants = 0;
        if (N > 0 && !flat_.keep[cell]) {
            n = 0;
        } else if (N > 0 && K >= 1) {
            const float y = grownValueBySlope(r, slope_[cell], N, rest);
            if (!(y > -32769.0f && y < 32768.0f)) [[unlikely]] {
                failure_ = "population";
                return cell;
            }
            n = static_cast<int16_t>(y);
            rest = y - static_cast<float>(n);
            const float e = static_cast<float>(n) * knownRate(n, K);
            if (!(e > -32769.0f && e < 32768.0f)) [[unlikely]] {
                failure_ = "emigrants";
                grown_[cell] = {n, 0, rest};
                return cell;
            }
            emigrants = static_cast<int16_t>(e);
        }
        grown_[cell] = {n, emigrants, rest};
        mostLeaving = std::max(mostLeaving, emigrants);
    }
    // A cell's balance takes at most its emigrants out, spread over at most `mostNeighbours_`
    // neighbours, and takes in one share from each neighbour, none beyond its sender's emigrants
    // (a share is its weight's part of them, and no weight passes the sum): while twice the most
    // emigrants times the most neighbours stays within the counts, no partial balance can pass them.
    balancesBounded_ = 2 * int64_t{mostNeighbours_} * mostLeaving <= std::numeric_limits<int16_t>::max();
    return flat_.size();
}

// Cells 0 ... end - 1 in order: each takes its grown state, then splits and sends its emigrants.
void DemographicModel::sendAll(std::size_t end, int16_t* row) {
    constexpr std::size_t kTickEvery = 256;
    for (std::size_t begin = 0; begin < end; begin += kTickEvery) {
        const std::size_t stop = std::min(end, begin + kTickEvery);
        for (std::size_t cell = begin; cell < stop; ++cell) {
            if (flat_.N[cell] <= 0) continue;
            flat_.N[cell] = grown_[cell].n;
            flat_.growthRest[cell] = grown_[cell].rest;
            if (flat_.firstNeighbour[cell + 1] - flat_.firstNeighbour[cell] <= 4) {
                sendShares(cell, row);
            } else {
                splitMany(cell, row);
            }
        }
        progressTicks(static_cast<int32_t>(stop - begin));
    }
}

// The lanes and growth slopes of every cell, again whenever K, the keep marks, the factors or the
// growth rate may have changed.
void DemographicModel::prepareLanes() {
    const float r = settings_.growthRate;
    if (lanesOf_ == flat_.version() && laneFactors_ == factorOfKind_ && laneGrowth_ == r) return;
    const std::size_t n = flat_.size();
    slope_.resize(n);
    for (std::size_t cell = 0; cell < n; ++cell)
        slope_[cell] = flat_.K[cell] >= 1 ? r / static_cast<float>(flat_.K[cell]) : 0.0f;  // none grows
    laneRoom_.assign(4 * n, 0.0f);
    laneCell_.assign(4 * n, 0);
    mostNeighbours_ = 0;
    for (std::size_t cell = 0; cell < n; ++cell) {
        const uint32_t first = flat_.firstNeighbour[cell];
        const uint32_t nbNeighbour = flat_.firstNeighbour[cell + 1] - first;
        mostNeighbours_ = std::max(mostNeighbours_, nbNeighbour);
        for (std::size_t j = 0; j < 4; ++j) {
            const std::size_t lane = 4 * cell + j;
            laneCell_[lane] = static_cast<uint32_t>(cell);
            if (j >= nbNeighbour || nbNeighbour > 4) continue;
            const uint32_t other = flat_.neighbourCell[first + j];
            if (!flat_.keep[other]) continue;
            laneRoom_[lane] =
                factorOfKind_[flat_.neighbourKind[first + j]] * static_cast<float>(flat_.K[other] + 1);
            laneCell_[lane] = other;
        }
    }
    lanesOf_ = flat_.version();
    laneFactors_ = factorOfKind_;
    laneGrowth_ = r;
}

// The shares of a cell of at most four neighbours, a lane a neighbour, then sent and recorded as
// sendEmigrants and recordEmigrants do. A lane's weight is (factor x room) / size, as in one pass; an
// absent or missing neighbour weighs +0 (+0 divided by the sending cell's own size, at least 1),
// which leaves the sum of the weights as the one-pass sum of the present ones, and its share 0.
[[gnu::always_inline]] inline void DemographicModel::sendShares(std::size_t cell, int16_t* row) {
    const uint32_t first = flat_.firstNeighbour[cell];
    const std::size_t nbNeighbour = flat_.firstNeighbour[cell + 1] - first;
    const uint32_t* slots = flat_.outgoingSlot.data() + first;
    const int16_t emigrants = grown_[cell].leaving;
    Ints4 share = {};
    if (emigrants >= 1) {
        Floats4 room;
        std::memcpy(&room, laneRoom_.data() + 4 * cell, sizeof room);
        const uint32_t* others = laneCell_.data() + 4 * cell;
        // The four sizes are put together in registers: written to memory one by one and read back
        // as a vector, they would wait for each write.
        const int16_t* N = flat_.N.data();
        const Ints4 sizes = {N[others[0]] + 1, N[others[1]] + 1, N[others[2]] + 1, N[others[3]] + 1};
        const Floats4 weight = room / __builtin_convertvector(sizes, Floats4);
        const float total = 0 + weight[0] + weight[1] + weight[2] + weight[3];
        if (total > 0) share = sharesOf(emigrants, weight / total);
    }
    const uint32_t* to = flat_.neighbourCell.data() + first;
    if (balancesBounded_) {
        int16_t* balance = flat_.balance.data();
        int32_t sent = 0;
        for (std::size_t j = 0; j < nbNeighbour; ++j) {
            sent += share[j];
            balance[to[j]] = static_cast<int16_t>(balance[to[j]] + share[j]);
            row[slots[j]] = static_cast<int16_t>(share[j]);
        }
        balance[cell] = static_cast<int16_t>(balance[cell] - sent);
        return;
    }
    const int32_t sent = share[0] + share[1] + share[2] + share[3];
    if (sent != 0) addMigrants(cell, -sent);
    for (std::size_t j = 0; j < nbNeighbour; ++j) {
        if (share[j] != 0) addMigrants(to[j], share[j]);
        row[slots[j]] = static_cast<int16_t>(share[j]);
    }
}

// A cell of more neighbours, through the one-pass steps.
void DemographicModel::splitMany(std::size_t cell, int16_t* row) {
    const std::size_t nbNeighbour = flat_.firstNeighbour[cell + 1] - flat_.firstNeighbour[cell];
    if (emigrants_.size() < nbNeighbour) {
        emigrants_.resize(nbNeighbour);
        weights_.resize(nbNeighbour);
    }
    std::fill_n(emigrants_.begin(), nbNeighbour, int16_t{0});
    if (grown_[cell].leaving >= 1) {
        const float total = splitWeights(cell, nbNeighbour);
        if (total > 0) {
            for (std::size_t j = 0; j < nbNeighbour; ++j) weights_[j] /= total;
            splitDeterministic(grown_[cell].leaving, nbNeighbour);
            sendEmigrants(cell, nbNeighbour);
        }
    }
    recordEmigrants(cell, row, nbNeighbour);
}

// The cell where growAll stopped, as the one-pass order left it when it threw.
void DemographicModel::failAt(std::size_t cell) {
    if (failure_ == std::string_view("emigrants")) {
        flat_.N[cell] = grown_[cell].n;
        flat_.growthRest[cell] = grown_[cell].rest;
    }
    beyondCounts(flat_.id[cell], flat_.K[cell], failure_);
}

}  // namespace vandrel
