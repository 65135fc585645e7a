// Segments, nodes and the drainage that owns them: neighbour tables, working marks, deletion
// and the tidying that keeps node lists, populations and tables consistent.
#include "network/Drainage.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "network/DynamicMaps.h"
#include "network/Population.h"
#include "util/MemoryBudget.h"
#include "util/Progress.h"
#include "util/TException.h"

namespace vandrel {

namespace {

void removeFirst(std::vector<TSegment*>& list, const TSegment* segment) {
    const auto it = std::find(list.begin(), list.end(), segment);
    if (it != list.end()) list.erase(it);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSegment

TSegment::TSegment(TSegmentVector* drainage, int32_t segId) : id(segId), owner(drainage) {}

// ---------------------------------------------------------------------------------------------
// TSegNodeVector

TSegNode* TSegNodeVector::find(int32_t nodeId) const {
    const auto it = nodes.find(nodeId);
    return it == nodes.end() ? nullptr : it->second.get();
}

void TSegNodeVector::removeEmptyNodes() {
    for (auto it = nodes.begin(); it != nodes.end();) {
        if (it->second->fromSegments.empty() && it->second->toSegments.empty()) {
            it = nodes.erase(it);
        } else {
            ++it;
        }
    }
}

void TSegNodeVector::setNodeMarks(bool value) {
    for (auto& [id, node] : nodes) node->mark = value;
}

// The minima start from 1000000, as the image scaling has always had it. The maxima are the true
// largest values, so that a drainage lying wholly west or south still gets its own extent; an
// empty collection answers -1000000.
float TSegNodeVector::maxLon() const {
    if (nodes.empty()) return -1000000;
    float value = std::numeric_limits<float>::lowest();
    for (const auto& [id, node] : nodes) value = std::max(value, node->lon);
    return value;
}

float TSegNodeVector::maxLat() const {
    if (nodes.empty()) return -1000000;
    float value = std::numeric_limits<float>::lowest();
    for (const auto& [id, node] : nodes) value = std::max(value, node->lat);
    return value;
}

float TSegNodeVector::minLon() const {
    float value = 1000000;
    for (const auto& [id, node] : nodes) value = std::min(value, node->lon);
    return value;
}

float TSegNodeVector::minLat() const {
    float value = 1000000;
    for (const auto& [id, node] : nodes) value = std::min(value, node->lat);
    return value;
}

// ---------------------------------------------------------------------------------------------
// TSegmentVector

TSegmentVector::TSegmentVector() : nodes(std::make_unique<TSegNodeVector>(this)) {}

// Segments go before the nodes their lists point into; nothing outside the drainage is touched; whoever
// placed populations on it drops them with it.
TSegmentVector::~TSegmentVector() {
    segments.clear();
    dynamic.reset();
    nodes.reset();
}

TSegment* TSegmentVector::findSegment(int32_t segId) const {
    const auto it = segments.find(segId);
    return it == segments.end() ? nullptr : it->second.get();
}

namespace {

// Every segment lists every other segment at its two nodes, so a node where k segments meet fills
// k(k-1) entries, and the generation database later keeps a series for each. Such a node is refused
// before anything is allocated when those tables, with what the drainage's user claims for every
// series, would not fit in memory.
void checkNeighbourTablesFit(const TSegNodeVector& nodes, std::size_t segments, const MemoryClaim& claim) {
    constexpr double bytesPerEntry = sizeof(TSegment*) + 2 * sizeof(int32_t);
    double entries = 0;
    const TSegNode* crowded = nullptr;
    std::size_t most = 0;
    for (const auto& [id, node] : nodes.nodes) {
        const std::size_t k = node->fromSegments.size() + node->toSegments.size();
        entries += double(k) * double(k > 0 ? k - 1 : 0);
        if (k > most) {
            most = k;
            crowded = node.get();
        }
    }
    const double budget = memoryBudgetBytes();
    const double tables = entries * bytesPerEntry;
    // The claim counts only where the crowded node makes most of the series; a drainage that is merely
    // large is for its user to refuse, in its own terms.
    const double crowding = double(most) * double(most > 0 ? most - 1 : 0);
    const double claimed = crowding * 2 >= entries ? claim.perSeries * (entries + double(segments)) : 0;
    if (tables + claimed <= budget) return;
    const std::string what = claimed > 0 ? "the neighbour tables of the drainage and " + claim.by
                                         : "the neighbour tables of the drainage";
    throw TException("Node " + std::to_string(crowded->id) + " joins " + std::to_string(most) +
                     " segments: " + what + " would need " + megabytes(tables + claimed) +
                     ", more than this computer's memory allows (" + megabytes(budget) + ")!");
}

}  // namespace

void TSegmentVector::buildNeighbourTables() {
    checkNeighbourTablesFit(*nodes, segments.size(), claim);
    // The positions in the node lists let the second pass find each back index by arithmetic
    // instead of searching the neighbour's table, which keeps the rebuild linear even at nodes
    // where many segments meet.
    for (auto& [id, node] : nodes->nodes) {
        for (std::size_t i = 0; i < node->fromSegments.size(); ++i) {
            node->fromSegments[i]->fromPosition = static_cast<int32_t>(i);
        }
        for (std::size_t i = 0; i < node->toSegments.size(); ++i) {
            node->toSegments[i]->toPosition = static_cast<int32_t>(i);
        }
    }

    for (auto& [id, seg] : segments) {
        progressTick();
        TSegment& s = *seg;
        const TSegNode& f = *s.fNode;
        const TSegNode& t = *s.tNode;
        const std::size_t lists =
            f.fromSegments.size() + f.toSegments.size() + t.fromSegments.size() + t.toSegments.size();
        const std::size_t n = lists >= 2 ? lists - 2 : 0;  // s itself stands in two of the lists
        s.neighbours.clear();
        s.neighbours.reserve(n);
        s.neighbourKind.clear();
        s.neighbourKind.reserve(n);
        for (TSegment* other : f.fromSegments) {
            if (other == &s) continue;
            s.neighbours.push_back(other);
            s.neighbourKind.push_back(FF);
        }
        for (TSegment* other : f.toSegments) {
            s.neighbours.push_back(other);
            s.neighbourKind.push_back(FT);
        }
        for (TSegment* other : t.fromSegments) {
            s.neighbours.push_back(other);
            s.neighbourKind.push_back(TF);
        }
        for (TSegment* other : t.toSegments) {
            if (other == &s) continue;
            s.neighbours.push_back(other);
            s.neighbourKind.push_back(TT);
        }
        s.nbNeighbour = static_cast<int32_t>(s.neighbours.size());
    }

    // The table of a segment m is [m.F.from without m | m.F.to | m.T.from | m.T.to without m]; the
    // first block that contains s gives the first position of s in it.
    const auto firstPosition = [](const TSegment& s, const TSegment& m) -> int32_t {
        const TSegNode& f = *m.fNode;
        const TSegNode& t = *m.tNode;
        if (&s != &m && s.fNode == m.fNode) {
            return s.fromPosition - (m.fromPosition < s.fromPosition ? 1 : 0);
        }
        int32_t offset = static_cast<int32_t>(f.fromSegments.size()) - 1;
        if (s.tNode == m.fNode) return offset + s.toPosition;
        offset += static_cast<int32_t>(f.toSegments.size());
        if (s.fNode == m.tNode) return offset + s.fromPosition;
        offset += static_cast<int32_t>(t.fromSegments.size());
        return offset + s.toPosition - (m.toPosition < s.toPosition ? 1 : 0);
    };
    for (auto& [id, seg] : segments) {
        TSegment& s = *seg;
        s.backIndex.assign(s.neighbours.size(), 0);
        for (std::size_t i = 0; i < s.neighbours.size(); ++i) {
            s.backIndex[i] = firstPosition(s, *s.neighbours[i]);
        }
    }
}

void TSegmentVector::setVisited(bool value) {
    for (auto& [id, seg] : segments) seg->visited = value;
}

void TSegmentVector::setKeep(bool value) {
    for (auto& [id, seg] : segments) seg->keep = value;
}

void TSegmentVector::setSample(bool value) {
    for (auto& [id, seg] : segments) seg->sample = value;
}

void TSegmentVector::eraseSegment(TSegment* segment) {
    for (TSegNode* node : {segment->fNode, segment->tNode}) {
        if (!node) continue;
        removeFirst(node->fromSegments, segment);
        removeFirst(node->toSegments, segment);
    }
    segments.erase(segment->id);
}

void TSegmentVector::deleteUnkeptSegments(const Populations* placed) {
    if (placed) {
        detachPopulations(*placed, [this](const TSegment& s) { return s.owner == this && !s.keep; });
    }
    for (auto it = segments.begin(); it != segments.end();) {
        TSegment* segment = (it++)->second.get();
        if (!segment->keep) eraseSegment(segment);
    }
}

void TSegmentVector::deleteSegment(TSegment* segment, const Populations* placed) {
    if (!segment) return;
    const auto it = segments.find(segment->id);
    if (it == segments.end() || it->second.get() != segment) return;  // not one of ours
    if (placed) detachPopulations(*placed, [segment](const TSegment& s) { return &s == segment; });
    eraseSegment(segment);
    nodes->removeEmptyNodes();
    buildNeighbourTables();
}

std::string TSegmentVector::verify(bool tables) const {
    std::ostringstream fault;
    std::unordered_set<const TSegment*> stored;
    stored.reserve(segments.size());
    for (const auto& [key, seg] : segments) stored.insert(seg.get());

    for (const auto& [key, seg] : segments) {
        const TSegment& s = *seg;
        if (s.id != key || s.id <= 0)
            fault << "segment under key " << key << " has id " << s.id;
        else if (s.owner != this)
            fault << "segment " << s.id << " belongs to another drainage";
        else if (!s.fNode || !s.tNode)
            fault << "segment " << s.id << " lacks a node";
        else if (nodes->find(s.fNode->id) != s.fNode || nodes->find(s.tNode->id) != s.tNode)
            fault << "segment " << s.id << " links a node that is not in the node collection";
        else if (std::count(s.fNode->fromSegments.begin(), s.fNode->fromSegments.end(), &s) != 1)
            fault << "segment " << s.id << " does not stand once in fromSegments of node " << s.fNode->id;
        else if (std::count(s.tNode->toSegments.begin(), s.tNode->toSegments.end(), &s) != 1)
            fault << "segment " << s.id << " does not stand once in toSegments of node " << s.tNode->id;
        if (!fault.str().empty()) return fault.str();
    }

    std::size_t fromEntries = 0, toEntries = 0;
    for (const auto& [key, node] : nodes->nodes) {
        if (node->id != key) return "node under key " + std::to_string(key) + " has another id";
        for (const TSegment* s : node->fromSegments) {
            if (!stored.count(s) || s->fNode != node.get())
                return "fromSegments of node " + std::to_string(key) + " holds a foreign segment";
        }
        for (const TSegment* s : node->toSegments) {
            if (!stored.count(s) || s->tNode != node.get())
                return "toSegments of node " + std::to_string(key) + " holds a foreign segment";
        }
        fromEntries += node->fromSegments.size();
        toEntries += node->toSegments.size();
    }
    if (fromEntries != segments.size() || toEntries != segments.size()) {
        return "node lists hold more entries than there are segments";
    }
    if (!tables) return {};

    // The expected table is rebuilt here the plain way, independently of buildNeighbourTables.
    for (const auto& [key, seg] : segments) {
        const TSegment& s = *seg;
        std::vector<std::pair<TSegment*, int32_t>> expected;
        const auto add = [&](const std::vector<TSegment*>& list, int32_t kind, bool skipSelf) {
            for (TSegment* other : list) {
                if (!(skipSelf && other == &s)) expected.emplace_back(other, kind);
            }
        };
        add(s.fNode->fromSegments, FF, true);
        add(s.fNode->toSegments, FT, false);
        add(s.tNode->fromSegments, TF, false);
        add(s.tNode->toSegments, TT, true);
        const auto n = static_cast<std::size_t>(s.nbNeighbour);
        if (n != expected.size() || s.neighbours.size() != n || s.neighbourKind.size() != n ||
            s.backIndex.size() != n) {
            return "neighbour table of segment " + std::to_string(s.id) + " has the wrong size";
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (s.neighbours[i] != expected[i].first || s.neighbourKind[i] != expected[i].second) {
                return "neighbour " + std::to_string(i) + " of segment " + std::to_string(s.id) + " is wrong";
            }
            const TSegment& m = *s.neighbours[i];
            const auto first = std::find(m.neighbours.begin(), m.neighbours.end(), &s) - m.neighbours.begin();
            if (s.backIndex[i] != first) {
                return "back index " + std::to_string(i) + " of segment " + std::to_string(s.id) +
                       " is not the first position in the table of segment " + std::to_string(m.id);
            }
        }
    }
    return {};
}

}  // namespace vandrel
