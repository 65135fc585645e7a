// The packed blocks of the generation database that live in a scratch file: their words are
// written once and read back into a few cached blocks (the coalescent reads a block's rows one
// generation after the other, going backward), or column by column for single values (a chart
// reads one series over all generations).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "demography/PackedBlock.h"
#include "demography/SpillFile.h"

namespace vandrel {

class SpilledBlocks {
public:
    using Blocks = std::vector<std::unique_ptr<PackedBlock>>;

    SpilledBlocks(std::filesystem::path folder, std::size_t cachedBlocks);

    // Moves the words of `block`, to become blocks[index], to the scratch file; the block keeps its
    // column table.
    void spill(PackedBlock& block, std::size_t index);
    // Whether blocks[index] was moved to the scratch file.
    bool holds(std::size_t index) const { return index < offsets_.size() && offsets_[index] != kInMemory; }
    // Brings the words of blocks[index] back if they are not, dropping those of the block used
    // longest ago, and asks for the block before it to be read ahead.
    void load(const Blocks& blocks, std::size_t index);
    // One value of a spilled block, from its cached words or else from its column's words alone.
    int16_t value(const Blocks& blocks, std::size_t index, int32_t row, std::size_t column);
    // Every block is forgotten and the file emptied (the database starts again).
    void clear();
    double bytesOnDisk() const { return double(file_.size()); }
    const std::filesystem::path& folder() const { return file_.folder(); }

private:
    static constexpr uint64_t kInMemory = ~uint64_t{0};
    SpillFile file_;
    std::size_t cachedBlocks_;
    std::vector<uint64_t> offsets_;     // block index -> where its words start in the file
    std::vector<PackedBlock*> cached_;  // blocks whose words are in memory, the latest used last
    std::unordered_map<uint64_t, std::vector<uint64_t>> columns_;  // (block, column) -> its words
};

}  // namespace vandrel
