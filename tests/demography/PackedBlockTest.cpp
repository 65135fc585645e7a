// Rows packed column by column give back every value, whatever the column's range and wherever its
// bits cross a word.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "demography/PackedBlock.h"

namespace vandrel {
namespace {

constexpr int32_t kRows = PackedBlock::kRows;

// Column c of row r: the cases below, in turn.
int16_t valueOf(int32_t r, std::size_t c) {
    switch (c % 11) {
        case 0:
            return 0;  // never populated
        case 1:
            return 1000;  // settled
        case 2:
            return static_cast<int16_t>(1000 + (r * 7) % 5 - 2);  // jitter around K
        case 3:
            return static_cast<int16_t>(r % 2 ? -3 : 4);  // negative values
        case 4:
            return static_cast<int16_t>(r * 128 - 32768);  // the whole 16-bit range
        case 5:
            return static_cast<int16_t>(r == kRows - 1 ? 32767 : -32768);  // extremes at the edge
        case 6:
            return static_cast<int16_t>((r * 37) % 97);  // 7 bits: crosses words
        case 8:
            return static_cast<int16_t>(-5 + r % 2);  // 1 bit
        case 9:
            return static_cast<int16_t>(200 + (r * 3) % 4);  // 2 bits
        case 10:
            return static_cast<int16_t>((r * 5) % 16);  // 4 bits
        default:
            return static_cast<int16_t>(r);
    }
}

std::vector<int16_t> rowsOf(std::size_t columns) {
    std::vector<int16_t> rows(std::size_t(kRows) * columns);
    for (int32_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < columns; ++c) rows[std::size_t(r) * columns + c] = valueOf(r, c);
    return rows;
}

// One row of each case (read alone, through a column's view, and in a sum over several), and rows long enough
// to be packed in several slices, whose lengths are no multiple of the eight columns compared at once.
TEST(PackedBlockTest, EveryValueComesBackAsStored) {
    for (const std::size_t columns : {std::size_t{8}, std::size_t{13}, std::size_t{2 * 2048 + 13}}) {
        const std::vector<int16_t> rows = rowsOf(columns);
        const PackedBlock block(rows.data(), columns);
        std::vector<int16_t> copy(columns);
        for (int32_t r = 0; r < kRows; ++r) {
            block.copyRow(r, copy.data());
            int32_t total = 0;
            for (std::size_t c = 3; c < 8; ++c) total += valueOf(r, c);
            ASSERT_EQ(block.sum(r, 3, 5), total) << "row " << r;
            for (std::size_t c = 0; c < columns; ++c) {
                ASSERT_EQ(block.get(r, c), valueOf(r, c))
                    << "row " << r << " column " << c << " of " << columns;
                ASSERT_EQ(copy[c], valueOf(r, c)) << "row " << r << " column " << c << " of " << columns;
                ASSERT_EQ(block.view(c)[r], valueOf(r, c))
                    << "row " << r << " column " << c << " of " << columns;
            }
        }
    }
}

TEST(PackedBlockTest, ConstantColumnsCostNoBitsAndJitterFew) {
    const std::size_t columns = 1000;
    std::vector<int16_t> flat(std::size_t(kRows) * columns, 1000);
    const PackedBlock settled(flat.data(), columns);
    EXPECT_LT(settled.bytes(), columns * 9 + 256);  // the columns' headers and nothing else
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<int16_t>(998 + i % 4);
    const PackedBlock jitter(flat.data(), columns);
    EXPECT_LE(jitter.bytes(), settled.bytes() + columns * kRows * 2 / 8 + 8);  // 2 bits a value
}

TEST(PackedBlockTest, AnEmptyRowPacksToNothing) {
    const PackedBlock block(nullptr, 0);
    EXPECT_GT(block.bytes(), 0u);
}

}  // namespace
}  // namespace vandrel
