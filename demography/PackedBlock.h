// A block of database rows (generations) packed column by column: every column (one series of one
// segment) keeps its smallest value and the offsets from it in as few bits as the block's range of
// that column needs. Sizes and migrant counts move by little from one generation to the next, so
// most columns need a few bits a generation, and an empty or constant column none at all. A value is
// read where it lies, without unpacking the rest of the block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace vandrel {

// Bits are numbered from the lowest of each byte up, as a little-endian load sees them.
static_assert(std::endian::native == std::endian::little);

class PackedBlock {
public:
    static constexpr int32_t kRows = 256;

    // Packs `kRows` rows of `rowLength` values each, stored one row after the other in `rows`.
    // Throws TException when the packed columns would pass the 32-bit word offsets (2^32 words).
    PackedBlock(const int16_t* rows, std::size_t rowLength);

    // A column's values are at most 16 bits wide, so wherever one starts within a byte, one unaligned
    // 64-bit load from that byte holds it whole (the word array ends with a spare word for the last).
    int16_t get(int32_t row, std::size_t column) const {
        const Column c = columns_[column];
        return valueAt(reinterpret_cast<const unsigned char*>(words_.get() + c.start), c, row);
    }
    // Columns first ... first + count - 1 of a row added up, the block's tables read once.
    int32_t sum(int32_t row, std::size_t first, std::size_t count) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(words_.get());
        const Column* column = columns_.get() + first;
        int32_t total = 0;
        for (std::size_t k = 0; k < count; ++k)
            total += valueAt(bytes + std::size_t(column[k].start) * 8, column[k], row);
        return total;
    }
    // One column, for a reader that comes back to it row after row: where its bits lie and how to
    // read them, without the block's tables. Valid while the block keeps these words.
    struct ColumnView {
        const unsigned char* bytes = nullptr;
        uint32_t mask = 0;  // the low `width` bits, kept as the reader comes back to the column
        int16_t base = 0;
        uint8_t width = 0;
        int16_t operator[](int32_t row) const { return valueAt(bytes, base, width, mask, row); }
    };
    ColumnView view(std::size_t column) const {
        const Column c = columns_[column];
        return {reinterpret_cast<const unsigned char*>(words_.get() + c.start), maskOf(c.width), c.base,
                c.width};
    }
    void copyRow(int32_t row, int16_t* out) const;
    std::size_t bytes() const;

    // A database that keeps old blocks on disk moves only the packed words there: the column table
    // stays, so that one column can still be found and read without the rest of the block.
    std::size_t wordBytes() const { return (wordCount_ + 1) * sizeof(uint64_t); }
    const uint64_t* wordData() const { return words_.get(); }
    bool hasWords() const { return words_ != nullptr; }
    void dropWords() { words_.reset(); }
    void restoreWords(std::unique_ptr<uint64_t[]> words) { words_ = std::move(words); }
    // The words that hold one column's values: the first, and how many (one more than the column's
    // own, as `get` may look one word past a value).
    std::pair<std::size_t, std::size_t> columnWords(std::size_t column) const;
    // A value of `column` read from a copy of its words alone (as `columnWords` places them).
    int16_t getInColumn(const uint64_t* columnWords, int32_t row, std::size_t column) const;

private:
    struct alignas(8) Column {
        uint32_t start = 0;  // first word of the column's bits
        int16_t base = 0;    // smallest value of the column in the block
        uint8_t width = 0;   // bits per value
    };
    static void packColumn(const int16_t* values, std::size_t stride, Column column, uint64_t* out);
    // Value `row` of a column whose words start at `bytes`.
    static uint32_t maskOf(uint32_t width) { return (1u << width) - 1; }
    static int16_t valueAt(const unsigned char* bytes, int16_t base, uint32_t width, uint32_t mask,
                           int32_t row) {
        const uint32_t bit = static_cast<uint32_t>(row) * width;
        uint64_t word;
        std::memcpy(&word, bytes + (bit >> 3), sizeof word);
        const auto offset = static_cast<uint32_t>(word >> (bit & 7)) & mask;
        return static_cast<int16_t>(base + static_cast<int32_t>(offset));
    }
    static int16_t valueAt(const unsigned char* bytes, Column c, int32_t row) {
        return valueAt(bytes, c.base, c.width, maskOf(c.width), row);
    }

    std::size_t rowLength_;
    std::size_t wordCount_ = 0;
    std::unique_ptr<Column[]> columns_;
    std::unique_ptr<uint64_t[]> words_;
};

}  // namespace vandrel
