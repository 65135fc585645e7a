/*
 * Measures how far a stored history could be compressed beyond its packed blocks. Each slot of a
 * database row is read as one column per complete block, and the column goes to the sizes or to
 * the migrants. Each of these two kinds pools its offsets from the median and its steps in
 * histograms, whose entropies are computed only once all blocks are in. The results end up as
 * benchmark counters.
 */
#include "bench/HistoryInformation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demography/PackedBlock.h"
#include "demography/StateDB.h"

namespace vandrel::bench {
namespace {

constexpr int32_t kRows = PackedBlock::kRows;

// Pooled counts of every 16-bit difference, indexed by difference + 65535.
class Histogram {
public:
    // Two 16-bit values differ by -65535 to 65535, which maps to indices 0 to 131070; add() does
    // not check the range.
    Histogram() : counts_(2 * 65536) {}
    void add(int32_t difference) {
        ++counts_[std::size_t(difference + 65535)];
        ++total_;
    }
    double bitsPerValue() const {
        double bits = 0;
        for (uint64_t c : counts_) {
            // Empty bins are skipped because log2(0) would turn the sum into NaN. Counts of 3 and
            // 1 give 3 x 0.415 + 1 x 2 = 3.245 bits, or 0.811 a value.
            if (c != 0) bits -= double(c) * std::log2(double(c) / double(total_));
        }
        return total_ ? bits / double(total_) : 0;
    }

private:
    std::vector<uint64_t> counts_;
    uint64_t total_ = 0;
};

struct Kind {
    Histogram offsets;  // from the column's median in its block
    Histogram steps;    // from the generation before (none for a block's first row)
    double packedBits = 0;
    double values = 0;
    double columns = 0;

    void add(const std::array<int32_t, kRows>& column) {
        const auto [low, high] = std::minmax_element(column.begin(), column.end());
        // Every row costs the width of the column's range: values from 100 to 107 need 3 bits
        // each, a constant column none.
        packedBits += double(std::bit_width(uint32_t(*high - *low))) * kRows;
        std::array<int32_t, kRows> sorted = column;
        // Only the middle element has to be in its sorted place. The work is done on a copy, since
        // the steps below need the generations in order.
        std::nth_element(sorted.begin(), sorted.begin() + kRows / 2, sorted.end());
        for (int32_t r = 0; r < kRows; ++r) {
            offsets.add(column[r] - sorted[kRows / 2]);
            if (r > 0) steps.add(column[r] - column[r - 1]);
        }
        values += kRows;
        columns += 1;
    }
    // The better of both codes for this kind, with a 16-bit median (or first value) a column.
    double codedBits() const {
        return std::min(offsets.bitsPerValue(), steps.bitsPerValue()) * values + 16 * columns;
    }
};

void addCounters(benchmark::State& state, const std::string& name, const Kind& kind) {
    state.counters[name + "_packed_bits"] = kind.packedBits / kind.values;
    state.counters[name + "_offset_entropy_bits"] = kind.offsets.bitsPerValue();
    state.counters[name + "_step_entropy_bits"] = kind.steps.bitsPerValue();
}

}  // namespace

void countInformation(benchmark::State& state, const StateDB& db, int generations) {
    std::vector<bool> isSize(db.rowLength(), false);
    for (const auto& cell : db.cells) isSize[cell->offset] = true;
    Kind sizes;
    Kind migrants;
    std::array<int32_t, kRows> column{};
    // Generation 0 counts as a row: with 256 rows a block, 1000 generations give 1001 / 256 = 3
    // blocks, and the last 233 rows are left out. With no full block the function adds no
    // counters, which also avoids dividing by zero.
    const int32_t blocks = (generations + 1) / kRows;
    if (blocks == 0) return;
    for (int32_t b = 0; b < blocks; ++b) {
        for (std::size_t slot = 0; slot < db.rowLength(); ++slot) {
            for (int32_t r = 0; r < kRows; ++r) column[std::size_t(r)] = db.value(b * kRows + r, slot);
            (isSize[slot] ? sizes : migrants).add(column);
        }
    }
    addCounters(state, "size", sizes);
    addCounters(state, "migrant", migrants);
    const double segmentGenerations = double(db.nbCells) * blocks * kRows;
    state.counters["entropy_coded_bytes_per_segment_generation"] =
        (sizes.codedBits() + migrants.codedBits()) / 8 / segmentGenerations;
}

}  // namespace vandrel::bench
