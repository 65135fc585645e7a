/*
 * Moves the words of packed blocks to a SpillFile and serves them again by two routes. load
 * restores a whole block, keeping at most cachedBlocks_ of them in memory, while value fetches a
 * single column unless the block has its words. Both find the data through offsets_, which spill
 * fills, so load needs a block that was spilled before.
 */
#include "demography/SpilledBlocks.h"

#include <algorithm>

namespace vandrel {

namespace {
// Column words kept for single-value reads before the cache starts again (a few MB at most).
constexpr std::size_t kCachedColumns = 16384;
}  // namespace

SpilledBlocks::SpilledBlocks(std::filesystem::path folder, std::size_t cachedBlocks)
    : file_(std::move(folder)), cachedBlocks_(std::max<std::size_t>(cachedBlocks, 2)) {}

void SpilledBlocks::spill(PackedBlock& block, std::size_t index) {
    // Written before anything else changes: if append throws, the block still has its words and no
    // offset is recorded.
    const uint64_t at = file_.append(block.wordData(), block.wordBytes());
    if (offsets_.size() <= index) offsets_.resize(index + 1, kInMemory);
    offsets_[index] = at;
    block.dropWords();
}

void SpilledBlocks::load(const Blocks& blocks, std::size_t index) {
    PackedBlock& block = *blocks[index];
    const auto cached = std::find(cached_.begin(), cached_.end(), &block);
    if (cached != cached_.end()) {  // a place handed out lately must outlive the next loads
        // With A, B, C cached, using B gives A, C, B, so the front is the next to be dropped.
        std::rotate(cached, cached + 1, cached_.end());
        return;
    }
    if (cached_.size() >= cachedBlocks_) {
        cached_.front()->dropWords();
        cached_.erase(cached_.begin());
    }
    auto words = std::make_unique<uint64_t[]>(block.wordBytes() / sizeof(uint64_t));
    file_.read(offsets_[index], words.get(), block.wordBytes());
    block.restoreWords(std::move(words));
    cached_.push_back(&block);
    if (index > 0 && !blocks[index - 1]->hasWords())
        file_.readAhead(offsets_[index - 1], blocks[index - 1]->wordBytes());
}

int16_t SpilledBlocks::value(const Blocks& blocks, std::size_t index, int32_t row, std::size_t column) {
    const PackedBlock& block = *blocks[index];
    if (block.hasWords()) return block.get(row, column);
    const uint64_t key = (uint64_t(index) << 40) | column;
    auto found = columns_.find(key);
    if (found == columns_.end()) {
        if (columns_.size() >= kCachedColumns) columns_.clear();
        const auto [first, count] = block.columnWords(column);
        std::vector<uint64_t> words(count);
        // first counts 8-byte words: first = 10 starts 80 bytes after the block's offset.
        file_.read(offsets_[index] + first * sizeof(uint64_t), words.data(), count * sizeof(uint64_t));
        found = columns_.emplace(key, std::move(words)).first;
    }
    return block.getInColumn(found->second.data(), row, column);
}

void SpilledBlocks::clear() {
    offsets_.clear();
    // StateDB::startRows destroys the blocks just before this call, so these pointers must not be
    // followed here.
    cached_.clear();
    columns_.clear();
    file_.clear();
}

}  // namespace vandrel
