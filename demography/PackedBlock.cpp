#include "demography/PackedBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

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

// The ranges are found a slice of columns at a time, so that the slice's smallest and largest
// values stay in the caches while its 256 rows go by.
constexpr std::size_t kSliceColumns = 2048;

// A column of the narrowest widths (most of a settled or jittering history) with its width known to
// the compiler: each quarter's 64 values unrolled, so that every shift and every word's end is fixed
// and a word is stored once, when full.
template <uint32_t W>
void packNarrow(const int16_t* values, std::size_t stride, int16_t base, uint64_t* out) {
    for (std::size_t q = 0; q < 4; ++q) {
        const int16_t* quarter = values + q * 64 * stride;
        uint64_t* words = out + q * W;
        uint64_t word = 0;
#pragma GCC unroll 64
        for (uint32_t r = 0; r < 64; ++r) {
            const auto v = static_cast<uint64_t>(static_cast<uint32_t>(int32_t{quarter[r * stride]} - base));
            const uint32_t bit = r * W % 64;
            word |= v << bit;
            if (bit + W >= 64) {
                words[r * W / 64] = word;
                word = bit + W > 64 ? v >> (64 - bit) : 0;
            }
        }
    }
}

}  // namespace

// One column's offsets gathered in registers and written a whole word at a time: the narrowest
// columns through packNarrow, the others as follows. A word is stored after every value, full or
// not, and the pointer moves on only once it is full: no branch on where the words end. Each quarter of the
// block's rows fills exactly `width` words of its own, so the four quarters are packed side by side, four
// chains of shifts that do not wait on each other.
void PackedBlock::packColumn(const int16_t* values, std::size_t stride, Column column, uint64_t* out) {
    static_assert(kRows == 4 * 64);
    const uint32_t width = column.width;
    switch (width) {
        case 1:
            return packNarrow<1>(values, stride, column.base, out);
        case 2:
            return packNarrow<2>(values, stride, column.base, out);
        case 3:
            return packNarrow<3>(values, stride, column.base, out);
        case 4:
            return packNarrow<4>(values, stride, column.base, out);
        default:
            break;
    }
    struct Quarter {
        uint64_t word = 0;
        uint32_t fill = 0;
        uint64_t* out;
    };
    Quarter quarters[4] = {
        {0, 0, out}, {0, 0, out + width}, {0, 0, out + 2 * width}, {0, 0, out + 3 * width}};
    for (std::size_t r = 0; r < 64; ++r) {
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 4; ++q) {
            Quarter& at = quarters[q];
            const auto v = static_cast<uint64_t>(
                static_cast<uint32_t>(int32_t{values[(q * 64 + r) * stride]} - int32_t{column.base}));
            at.word |= v << at.fill;
            *at.out = at.word;
            const uint32_t next = at.fill + width;
            const bool full = next >= 64;
            at.out += full;
            // A value cut by the word's end starts the next word with its high bits (none when it
            // ended exactly there: a shift by the whole width).
            at.word = full ? v >> (64 - at.fill) : at.word;
            at.fill = next & 63;
        }
    }
}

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
    // Every word is written whole below, but for the spare one past the last column.
    words_ = std::make_unique_for_overwrite<uint64_t[]>(wordCount_ + 1);
    words_[wordCount_] = 0;
    for (std::size_t c = 0; c < rowLength; ++c) {
        if (columns_[c].width != 0)
            packColumn(rows + c, rowLength, columns_[c], words_.get() + columns_[c].start);
    }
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
