// The dynamic environment of a drainage: maps that switch groups of segments off and on from given
// generations. Reading them is the demography's business; here they are plain data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vandrel {

class TSegmentVector;
struct TSegment;

// The ascending ids of one map file. Every line of an environment file that names the same map file
// shares one list, so that naming a large map a thousand times costs no more than naming it once.
class SegmentIdList {
public:
    SegmentIdList() : ids_(std::make_shared<const std::vector<int32_t>>()) {}
    SegmentIdList(std::vector<int32_t> ids)  // NOLINT(google-explicit-constructor): a list of ids is one
        : ids_(std::make_shared<const std::vector<int32_t>>(std::move(ids))) {}

    const std::vector<int32_t>& ids() const { return *ids_; }
    std::vector<int32_t>::const_iterator begin() const { return ids_->begin(); }
    std::vector<int32_t>::const_iterator end() const { return ids_->end(); }
    std::size_t size() const { return ids_->size(); }
    bool empty() const { return ids_->empty(); }
    friend bool operator==(const SegmentIdList& list, const std::vector<int32_t>& ids) {
        return *list.ids_ == ids;
    }

private:
    std::shared_ptr<const std::vector<int32_t>> ids_;
};

struct TDynamic {
    std::string name;
    std::string path;
    int32_t generation = 0;
    bool present = false;
    SegmentIdList segmentIds;  // ascending, only ids of segments of the drainage
};

class TDynamicVector {
public:
    explicit TDynamicVector(TSegmentVector* owner) : drainage(owner) {}
    TDynamicVector(const TDynamicVector&) = delete;
    TDynamicVector& operator=(const TDynamicVector&) = delete;

    // Sets the keep marks of the map's segments in the drainage the maps were read for; segments of
    // the cut drainage, when there is one, then take the mark of the segment they were cut from.
    void applyMap(const TDynamic& map) const;
    // Whether the maps up to `generation` leave the segment (or the one it was cut from) present.
    bool presentAt(const TSegment& segment, int32_t generation) const;

    std::vector<TDynamic> maps;  // ascending generation, file order among equals
    int32_t count = 0;
    TSegmentVector* drainage;       // owner: the drainage as read
    TSegmentVector* cut = nullptr;  // the drainage cut from the owner, while there is one
};

}  // namespace vandrel
