#include "demography/PackedBlock.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "util/TException.h"

namespace vandrel {

PackedBlock::PackedBlock(const int16_t* rows, std::size_t rowLength)
    : rowLength_(rowLength), columns_(std::make_unique<Column[]>(rowLength)) {
    // Rows are read one after the other, as they lie in memory, for the ranges and for the packing.
    std::vector<int16_t> top(rows, rows + rowLength);
    for (std::size_t c = 0; c < rowLength; ++c) columns_[c].base = rows[c];
    for (int32_t r = 1; r < kRows; ++r) {
        const int16_t* row = rows + std::size_t(r) * rowLength;
        for (std::size_t c = 0; c < rowLength; ++c) {
            columns_[c].base = std::min(columns_[c].base, row[c]);
            top[c] = std::max(top[c], row[c]);
        }
    }
    for (std::size_t c = 0; c < rowLength; ++c) {
        Column& column = columns_[c];
        const auto range = static_cast<uint32_t>(int32_t{top[c]} - int32_t{column.base});
        column.width = static_cast<uint8_t>(std::bit_width(range));
        column.start = static_cast<uint32_t>(wordCount_);
        wordCount_ += std::size_t(column.width) * kRows / 64;  // kRows is a multiple of 64
        if (wordCount_ > std::numeric_limits<uint32_t>::max())
            throw TException("A block of the generation database is too large to pack (" +
                             std::to_string(rowLength) + " values a generation)!");
    }
    words_ = std::make_unique<uint64_t[]>(wordCount_ + 1);
    for (int32_t r = 0; r < kRows; ++r) {
        const int16_t* row = rows + std::size_t(r) * rowLength;
        for (std::size_t c = 0; c < rowLength; ++c) {
            const Column& column = columns_[c];
            if (column.width == 0) continue;
            const auto v = static_cast<uint64_t>(int32_t{row[c]} - int32_t{column.base});
            const auto bit = static_cast<uint64_t>(r) * column.width;
            uint64_t* words = words_.get() + column.start + (bit >> 6);
            const uint32_t shift = bit & 63;
            words[0] |= v << shift;
            if (shift + column.width > 64) words[1] |= v >> (64 - shift);
        }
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
    const Column& c = columns_[column];
    if (c.width == 0) return c.base;
    const auto bit = static_cast<uint64_t>(row) * c.width;
    const uint32_t shift = bit & 63;
    const uint64_t* at = words + (bit >> 6);
    uint64_t v = at[0] >> shift;
    if (shift + c.width > 64) v |= at[1] << (64 - shift);
    return static_cast<int16_t>(c.base + static_cast<int32_t>(v & ((uint64_t{1} << c.width) - 1)));
}

}  // namespace vandrel
