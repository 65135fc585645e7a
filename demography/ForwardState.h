// The forward loop's hot state in flat arrays indexed by cell index, so that a generation walks
// memory in order instead of visiting the scattered segment objects by pointer.
#pragma once

#include <cstdint>
#include <vector>

namespace vandrel {

struct TSegment;
class StateDB;

struct ForwardState {
    // The neighbour tables and row slots of the database's cells; the states are not read.
    void build(const StateDB& db);
    // Whether `build` was made from these very cells.
    bool builtFor(const StateDB& db) const;
    // Whether `build` was made from this database, which cannot have changed its cells since.
    bool madeFor(const StateDB& db) const;

    // The segments' states into the arrays and back: the segments stay the record that everyone
    // else reads and that the maps (keep) change between generations.
    void load(const std::vector<TSegment*>& segments);
    void store(const std::vector<TSegment*>& segments) const;
    void loadKeep(const std::vector<TSegment*>& segments);

    std::size_t size() const { return id.size(); }
    // Changes whenever the tables, K or the keep marks may have: what is derived from them is kept
    // until then.
    uint64_t version() const { return version_; }

    // Per cell.
    std::vector<int16_t> N, K, balance;
    std::vector<float> growthRest;
    std::vector<uint8_t> keep;
    std::vector<int32_t> id;
    std::vector<uint32_t> sizeSlot;  // of the sizes in a database row
    // Neighbours of cell i: entries firstNeighbour[i] ... firstNeighbour[i + 1] - 1, in table order.
    std::vector<uint32_t> firstNeighbour;
    std::vector<uint32_t> neighbourCell;
    std::vector<uint8_t> neighbourKind;  // 0 for a kind without an up/down weight
    std::vector<uint32_t> outgoingSlot;  // of the migrants to that neighbour in a row

private:
    uint64_t version_ = 0;
    const StateDB* db_ = nullptr;
    std::vector<const TSegment*> builtFrom_;
};

}  // namespace vandrel
