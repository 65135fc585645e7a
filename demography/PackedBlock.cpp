#include "demography/PackedBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "util/TException.h"

namespace vandrel {

namespace {

// Eight columns at a time: written out, because the compiler leaves the plain loop scalar (it cannot
// tell the ranges from the rows).
typedef int16_t Shorts8 __attribute__((vector_size(16)));

Shorts8 load8(const int16_t* at) {
    Shorts8 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Smallest and largest value of columns begin ... end - 1, row by row as the rows lie in memory.
void columnRanges(const int16_t* rows, std::size_t rowLength, std::size_t begin, std::size_t end,
                  int16_t* low, int16_t* high) {
    const std::size_t width = end - begin;
    std::copy(rows + begin, rows + end, low);
    std::copy(rows + begin, rows + end, high);
    const std::size_t vectorEnd = width - width % 8;
    for (int32_t r = 1; r < PackedBlock::kRows; ++r) {
        const int16_t* row = rows + std::size_t(r) * rowLength + begin;
        for (std::size_t c = 0; c < vectorEnd; c += 8) {
            const Shorts8 v = load8(row + c), lo = load8(low + c), hi = load8(high + c);
            const Shorts8 newLow = v < lo ? v : lo, newHigh = v > hi ? v : hi;
            std::memcpy(low + c, &newLow, sizeof newLow);
            std::memcpy(high + c, &newHigh, sizeof newHigh);
        }
        for (std::size_t c = vectorEnd; c < width; ++c) {
            low[c] = std::min(low[c], row[c]);
            high[c] = std::max(high[c], row[c]);
        }
    }
}

// A block is packed a slice of columns at a time: one slice's ranges, column table and packed words
// stay in the caches while its 256 rows go by. Row by row over a whole large row (10^5 segments make
// rows of some 400 000 values) every value would write to a different cache line.
constexpr std::size_t kSliceColumns = 2048;

}  // namespace

PackedBlock::PackedBlock(const int16_t* rows, std::size_t rowLength)
    : rowLength_(rowLength), columns_(std::make_unique<Column[]>(rowLength)) {
    const auto forEachSlice = [rowLength](auto&& work) {
        for (std::size_t begin = 0; begin < rowLength; begin += kSliceColumns)
            work(begin, std::min(rowLength, begin + kSliceColumns));
    };
    forEachSlice([&](std::size_t begin, std::size_t end) {
        int16_t low[kSliceColumns], high[kSliceColumns];
        columnRanges(rows, rowLength, begin, end, low, high);
        for (std::size_t c = begin; c < end; ++c) {
            Column& column = columns_[c];
            column.base = low[c - begin];
            const auto range = static_cast<uint32_t>(int32_t{high[c - begin]} - int32_t{column.base});
            column.width = static_cast<uint8_t>(std::bit_width(range));
            column.start = static_cast<uint32_t>(wordCount_);
            wordCount_ += std::size_t(column.width) * kRows / 64;  // kRows is a multiple of 64
            if (wordCount_ > std::numeric_limits<uint32_t>::max())
                throw TException("A block of the generation database is too large to pack (" +
                                 std::to_string(rowLength) + " values a generation)!");
        }
    });
    words_ = std::make_unique<uint64_t[]>(wordCount_ + 1);
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(words_.get());
    std::vector<uint32_t> varying;
    varying.reserve(std::min(rowLength, kSliceColumns));
    forEachSlice([&](std::size_t begin, std::size_t end) {
        // Most migrant columns hold one value all block long and have no bits: only the others are
        // visited.
        varying.clear();
        for (std::size_t c = begin; c < end; ++c) {
            if (columns_[c].width != 0) varying.push_back(static_cast<uint32_t>(c));
        }
        // Every value is ORed in with one unaligned 64-bit read and write at its first byte, as `get`
        // reads it: no branch for a value that crosses a word.
        for (int32_t r = 0; r < kRows; ++r) {
            const int16_t* row = rows + std::size_t(r) * rowLength;
            for (const uint32_t c : varying) {
                const Column column = columns_[c];
                const auto v = static_cast<uint64_t>(int32_t{row[c]} - int32_t{column.base});
                const uint32_t bit = static_cast<uint32_t>(r) * column.width;
                unsigned char* at = bytes + std::size_t(column.start) * 8 + (bit >> 3);
                uint64_t word;
                std::memcpy(&word, at, sizeof word);
                word |= v << (bit & 7);
                std::memcpy(at, &word, sizeof word);
            }
        }
    });
}

void PackedBlock::copyRow(int32_t row, int16_t* out) const {
    for (std::size_t c = 0; c < rowLength_; ++c) out[c] = get(row, c);
}

std::size_t PackedBlock::bytes() const {
    return sizeof(PackedBlock) + rowLength_ * sizeof(Column) + (wordCount_ + 1) * sizeof(uint64_t);
}

std::pair<std::size_t, std::size_t> PackedBlock::columnWords(std::size_t column) const {
    const Column& c = columns_[column];
    return {c.start, std::size_t(c.width) * kRows / 64 + 1};
}

int16_t PackedBlock::getInColumn(const uint64_t* words, int32_t row, std::size_t column) const {
    // The column's words stand where the block's would, shifted by the column's start.
    return valueAt(reinterpret_cast<const unsigned char*>(words), columns_[column], row);
}

}  // namespace vandrel
