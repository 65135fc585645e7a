// Network transformations. Every walk keeps the order and the side effects of the plain recursive walk
// it stands for, but on an explicit stack: a digitised river is one long chain of segments, and a
// recursion as deep as the chain would overflow the call stack on large drainages.
#include "network/Transformations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "network/Drainage.h"
#include "network/Population.h"
#include "util/Log.h"
#include "util/Progress.h"
#include "util/TException.h"

namespace vandrel {

namespace {

// ---------------------------------------------------------------------------------------------
// Populations and cursors

// The segments of the genetic samples and then of the source populations, in file order, skipping
// populations without a segment of this drainage.
template <class Visit>
void forEachPopulationSegment(TSegmentVector& drainage, const Populations& pops, Visit visit) {
    for (const PopulationVector* collection : {pops.samples, pops.sources}) {
        if (!collection) continue;
        for (const auto& pop : collection->pops) {
            if (pop->segment && pop->segment->owner == &drainage) visit(*pop->segment);
        }
    }
}

TSegNode* nodeAt(const TSegment& segment, Side side) {
    return side == Side::Upper ? segment.fNode : segment.tNode;
}

// The segments of one node, fromSegments first, each with the side a walk continues on: a segment
// leaving the node is entered at its upper end and left through its lower one, and the reverse.
class NodeCursor {
public:
    NodeCursor(TSegNode* node, TSegment* self) : node_(node), self_(self) {}

    TSegment* self() const { return self_; }

    // The next entry other than the cursor's own segment, or null.
    TSegment* next(Side& onward) {
        while (list_ < 2) {
            const std::vector<TSegment*>& list = list_ == 0 ? node_->fromSegments : node_->toSegments;
            while (index_ < list.size()) {
                TSegment* p = list[index_++];
                if (p == self_) continue;
                onward = list_ == 0 ? Side::Lower : Side::Upper;
                return p;
            }
            ++list_;
            index_ = 0;
        }
        return nullptr;
    }

private:
    TSegNode* node_;
    TSegment* self_;
    int list_ = 0;
    std::size_t index_ = 0;
};

// The neighbours of a segment in walk order: fromSegments, then toSegments of its upper node, then
// the same of its lower node, each without the segment itself.
class NeighbourCursor {
public:
    explicit NeighbourCursor(TSegment* self) : upper_(self->fNode, self), lower_(self->tNode, self) {}

    TSegment* self() const { return upper_.self(); }

    TSegment* next() {
        Side ignored{};
        if (!upperDone_) {
            if (TSegment* p = upper_.next(ignored)) return p;
            upperDone_ = true;
        }
        return lower_.next(ignored);
    }

private:
    NodeCursor upper_;
    NodeCursor lower_;
    bool upperDone_ = false;
};

void deleteAndTidy(TSegmentVector& drainage, const Populations& pops) {
    drainage.deleteUnkeptSegments(&pops);
    drainage.nodes->removeEmptyNodes();
    drainage.buildNeighbourTables();
}

// ---------------------------------------------------------------------------------------------
// Loops

// loopWalk(c, s, side): s reached again closes a loop; any other visited segment ends that branch;
// otherwise c is marked and the kept segments at its node on `side` are walked, leaving ones from
// their lower end, arriving ones from their upper end. Segments marked visited are added to `marked`.
bool loopWalk(TSegment& start, std::vector<TSegment*>& marked) {
    if (start.visited) return true;  // start is the segment the loop must come back to
    start.visited = true;
    marked.push_back(&start);
    std::vector<NodeCursor> stack{NodeCursor(start.fNode, &start)};
    while (!stack.empty()) {
        Side onward{};
        TSegment* p = stack.back().next(onward);
        if (!p) {
            stack.pop_back();
            continue;
        }
        if (!p->keep) continue;
        if (p == &start) return true;  // visited since the walk began
        if (p->visited) continue;
        p->visited = true;
        marked.push_back(p);
        stack.emplace_back(nodeAt(*p, onward), p);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Searching the kept part

enum class Entry { Found, NotFound, Open };

// The visited marks of a run of searches. Each search starts from marks cleared on the whole drainage;
// after the first full pass only the marks set since need clearing, which keeps many populations on a
// large drainage from costing a pass over all segments each.
class VisitedMarks {
public:
    explicit VisitedMarks(TSegmentVector* drainage) : drainage_(drainage) {}

    void clear() {
        if (!cleared_) {
            if (drainage_) drainage_->setVisited(false);
            cleared_ = true;
        } else {
            for (TSegment* s : marked_) s->visited = false;
        }
        marked_.clear();
    }
    void mark(TSegment& s) {
        s.visited = true;
        marked_.push_back(&s);
    }

private:
    TSegmentVector* drainage_;
    bool cleared_ = false;
    std::vector<TSegment*> marked_;
};

// The start of searchKept(c, side, test), up to the point where it walks on: a target at c's node
// ends the search, a visited segment met there before any target ends it in failure.
Entry enterSearch(TSegment& c, Side side, TargetTest test, VisitedMarks& marks) {
    if (c.visited) return Entry::NotFound;
    const TSegNode& m = *nodeAt(c, side);
    for (const std::vector<TSegment*>* list : {&m.fromSegments, &m.toSegments}) {
        for (const TSegment* p : *list) {
            if (p->keep || (test == TargetTest::Loose && p->sample)) {
                c.keep = true;
                return Entry::Found;
            }
            if (p->visited) return Entry::NotFound;
        }
    }
    marks.mark(c);
    return Entry::Open;
}

bool search(TSegment& start, Side side, TargetTest test, VisitedMarks& marks) {
    const Entry first = enterSearch(start, side, test, marks);
    if (first != Entry::Open) return first == Entry::Found;
    std::vector<NodeCursor> stack{NodeCursor(nodeAt(start, side), &start)};
    while (!stack.empty()) {
        Side onward{};
        TSegment* p = stack.back().next(onward);
        if (!p) {
            // This segment's search failed: its caller records the failure in its own keep mark.
            stack.pop_back();
            if (!stack.empty()) stack.back().self()->keep = false;
            continue;
        }
        const Entry entry = enterSearch(*p, onward, test, marks);
        if (entry == Entry::Open) {
            stack.emplace_back(nodeAt(*p, onward), p);
        } else if (entry == Entry::NotFound) {
            stack.back().self()->keep = false;
        } else {
            // Success runs back through every caller, each keeping itself.
            for (const NodeCursor& frame : stack) frame.self()->keep = true;
            return true;
        }
    }
    return false;
}

// linkToKept with the visited marks of the run it belongs to.
void link(TSegment& segment, VisitedMarks& marks) {
    const auto both = [&](TargetTest test) {
        marks.clear();
        if (search(segment, Side::Upper, test, marks)) return true;
        segment.visited = false;
        return search(segment, Side::Lower, test, marks);
    };
    segment.sample = false;
    if (!both(TargetTest::Strict) && !both(TargetTest::Loose)) {
        logStream() << "\nPopulation of segment " << segment.id << " is not connected with the others!\n";
    }
    segment.sample = true;
}

// ---------------------------------------------------------------------------------------------
// The fixed-length cut

// Beyond this many segments the cut drainage alone would take gigabytes and no database could be
// built for it; the bound also keeps every remainder below 2^24 lengths, where subtracting one length
// in float arithmetic would no longer change it and the cut would never end.
constexpr int64_t kMaxCutSegments = int64_t{1} << 23;

std::string number(float value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

void checkCut(const TSegmentVector& input, float length) {
    checkCutLength(length);
    // A segment of length l yields at most l / L + 1 pieces, since the carry never exceeds L / 2.
    double pieces = 0;
    for (const auto& [id, segment] : input.segments) {
        if (!std::isfinite(segment->length)) {
            throw TException("Segment " + std::to_string(id) + " has no finite length and cannot be cut!");
        }
        pieces += std::max(0.0, static_cast<double>(segment->length) / static_cast<double>(length)) + 1;
    }
    if (pieces > static_cast<double>(kMaxCutSegments)) {
        throw TException("Cutting the drainage into segments of " + number(length) +
                         " meters would make more than " + std::to_string(kMaxCutSegments) + " segments!");
    }
}

class Cutter {
public:
    Cutter(TSegmentVector& output, float length)
        : out_(output), length_(length), half_(0.5f * length), oneAndHalf_(1.5f * length) {}

    void cut(TSegmentVector& input) {
        input.setKeep(false);  // here: not cut yet
        input.nodes->setNodeMarks(false);
        for (auto& [id, node] : input.nodes->nodes) {
            if (node->mark) continue;
            cutFromNode(*node, newNode(node->lon, node->lat), 0);
        }
        out_.buildNeighbourTables();
    }

private:
    struct Frame {
        TSegNode* node;   // node of the input drainage
        TSegNode* start;  // new node the pieces from here start at
        float carry;
        int list;  // 0: fromSegments, 1: toSegments
        std::size_t index;
    };

    // cutFromNode(N, P, carry): the segments that leave N are cut downstream, then those arriving at
    // N upstream, each right through to the end of everything behind it before the next one.
    void cutFromNode(TSegNode& node, TSegNode* start, float carry) {
        std::vector<Frame> stack;
        enter(stack, node, start, carry);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            TSegment* segment = nullptr;
            while (!segment && frame.list < 2) {
                const std::vector<TSegment*>& list =
                    frame.list == 0 ? frame.node->fromSegments : frame.node->toSegments;
                while (frame.index < list.size()) {
                    TSegment* s = list[frame.index++];
                    if (!s->keep) {
                        segment = s;
                        break;
                    }
                }
                if (!segment) {
                    ++frame.list;
                    frame.index = 0;
                }
            }
            if (!segment) {
                stack.pop_back();
                continue;
            }
            const bool downstream = frame.list == 0;
            TSegNode* piecesFrom = frame.start;
            float rest = frame.carry;
            TSegNode& far = cutSegment(*segment, downstream, piecesFrom, rest);
            enter(stack, far, piecesFrom, rest);  // invalidates `frame`
        }
    }

    // A node reached before keeps what it got then; the remainder arriving now is dropped.
    static void enter(std::vector<Frame>& stack, TSegNode& node, TSegNode* start, float carry) {
        if (node.mark) return;
        node.mark = true;
        stack.push_back({&node, start, carry, 0, 0});
    }

    // Cuts one input segment from `start`, walking towards its far end, into pieces of exactly the cut
    // length; on return `start` is the new node the next piece starts at and `rest` what is left over.
    TSegNode& cutSegment(TSegment& s, bool downstream, TSegNode*& start, float& rest) {
        progressTick();
        s.keep = true;
        TSegNode& far = downstream ? *s.tNode : *s.fNode;
        float r = s.length + rest;
        TSegNode* p = start;
        while (r > half_) {
            TSegNode* q = newNode(far.lon, far.lat);
            if (r > oneAndHalf_) {
                // The piece ends on the segment: on the line towards the far node, or, while the
                // remainder reaches back past the middle, on the line through the middle.
                const float halfLength = 0.5f * s.length;
                if (halfLength >= r) {
                    const float f = length_ / r;
                    q->lon = p->lon + (far.lon - p->lon) * f;
                    q->lat = p->lat + (far.lat - p->lat) * f;
                } else {
                    const float f = length_ / (r - halfLength);
                    q->lon = p->lon + (s.lon - p->lon) * f;
                    q->lat = p->lat + (s.lat - p->lat) * f;
                }
            }
            newSegment(s, downstream ? p : q, downstream ? q : p);
            r = r - length_;
            p = q;
        }
        start = p;
        rest = r;
        return far;
    }

    TSegNode* newNode(float lon, float lat) {
        auto& nodes = out_.nodes->nodes;
        const auto id = static_cast<int32_t>(nodes.size() + 1);
        auto node = std::make_unique<TSegNode>(id);
        node->lon = lon;
        node->lat = lat;
        TSegNode* raw = node.get();
        nodes.emplace_hint(nodes.end(), id, std::move(node));
        return raw;
    }

    void newSegment(TSegment& origin, TSegNode* upper, TSegNode* lower) {
        const auto id = static_cast<int32_t>(out_.segments.size() + 1);
        auto segment = std::make_unique<TSegment>(&out_, id);
        segment->fNode = upper;
        segment->tNode = lower;
        segment->length = length_;
        segment->origin = &origin;
        segment->lon = upper->lon + (lower->lon - upper->lon) * 0.5f;
        segment->lat = upper->lat + (lower->lat - upper->lat) * 0.5f;
        upper->fromSegments.push_back(segment.get());
        lower->toSegments.push_back(segment.get());
        out_.segments.emplace_hint(out_.segments.end(), id, std::move(segment));
    }

    TSegmentVector& out_;
    const float length_;
    const float half_;
    const float oneAndHalf_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Drainage operations

void markSampleSegments(TSegmentVector& drainage, const Populations& pops) {
    drainage.setSample(false);
    forEachPopulationSegment(drainage, pops, [](TSegment& s) { s.sample = true; });
}

bool isOnLoop(TSegment& segment) {
    if (segment.owner) segment.owner->setVisited(false);
    std::vector<TSegment*> marked;
    return loopWalk(segment, marked);
}

void resizeByRemovingLoops(TSegmentVector& drainage, const Populations& pops) {
    drainage.setKeep(true);
    markSampleSegments(drainage, pops);
    // Each loop test starts with every visited mark cleared; after the first one only the marks the
    // previous walk set need clearing, which keeps braided rivers from costing a full pass per node.
    bool cleared = false;
    std::vector<TSegment*> marked;
    for (auto& [id, node] : drainage.nodes->nodes) {
        if (node->fromSegments.size() < 2) continue;
        TSegment& first = *node->fromSegments[0];
        TSegment& second = *node->fromSegments[1];
        if (!cleared) {
            drainage.setVisited(false);
            cleared = true;
        } else {
            for (TSegment* s : marked) s->visited = false;
        }
        marked.clear();
        if (!loopWalk(first, marked)) continue;
        if (!second.sample) {
            second.keep = false;
        } else if (!first.sample) {
            first.keep = false;
        }
    }
    deleteAndTidy(drainage, pops);
}

void keepConnected(TSegment& segment) {
    if (segment.keep) return;
    segment.keep = true;
    std::vector<NeighbourCursor> stack{NeighbourCursor(&segment)};
    while (!stack.empty()) {
        TSegment* p = stack.back().next();
        if (!p) {
            stack.pop_back();
            continue;
        }
        if (p->keep) continue;
        p->keep = true;
        stack.emplace_back(p);
    }
}

void resizeToDrainageWithSample(TSegmentVector& drainage, const Populations& pops) {
    drainage.setKeep(false);
    forEachPopulationSegment(drainage, pops, [](TSegment& s) {
        if (!s.keep) keepConnected(s);
    });
    deleteAndTidy(drainage, pops);
}

void resizeByDeletingUpperMostSeg(TSegmentVector& drainage, const Populations& pops, int32_t rounds) {
    drainage.setKeep(true);
    markSampleSegments(drainage, pops);
    const auto freeEnd = [](const TSegment& s) {
        return (s.fNode->toSegments.empty() && s.fNode->fromSegments.size() == 1) ||
               (s.tNode->fromSegments.empty() && s.tNode->toSegments.size() == 1);
    };
    // Whether a segment has a free end depends only on the lists of its two nodes, so after the first
    // round only the segments at nodes that lost one can change; a round that deletes nothing leaves
    // every later round nothing to do. Each round still judges the network as it stood at its start.
    std::vector<TSegment*> candidates;
    candidates.reserve(drainage.segments.size());
    for (auto& [id, s] : drainage.segments) candidates.push_back(s.get());
    std::vector<TSegment*> doomed;
    std::vector<TSegNode*> touched;
    for (int32_t round = 0; round < rounds && !candidates.empty(); ++round) {
        doomed.clear();
        for (TSegment* s : candidates) {
            if (s->keep && !s->sample && freeEnd(*s)) {
                s->keep = false;
                doomed.push_back(s);
            }
        }
        touched.clear();
        for (const TSegment* s : doomed) {
            touched.push_back(s->fNode);
            touched.push_back(s->tNode);
        }
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        std::sort(doomed.begin(), doomed.end(),
                  [](const TSegment* a, const TSegment* b) { return a->id < b->id; });
        // No population stands on a doomed segment: every population's segment is marked as a sample.
        for (TSegment* s : doomed) drainage.eraseSegment(s);

        candidates.clear();
        for (const TSegNode* node : touched) {
            candidates.insert(candidates.end(), node->fromSegments.begin(), node->fromSegments.end());
            candidates.insert(candidates.end(), node->toSegments.begin(), node->toSegments.end());
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    drainage.nodes->removeEmptyNodes();
    drainage.buildNeighbourTables();
}

bool searchKept(TSegment& start, Side side, TargetTest test) {
    VisitedMarks marks(nullptr);  // the marks stand as they are
    return search(start, side, test, marks);
}

void linkToKept(TSegment& segment) {
    VisitedMarks marks(segment.owner);
    link(segment, marks);
}

void addSideSegments(TSegment& segment, int32_t depth) {
    if (segment.owner) segment.owner->setVisited(false);
    struct Frame {
        NeighbourCursor neighbours;
        int32_t budget;  // what each neighbour is walked with
    };
    std::vector<Frame> stack;
    // sideWalk(c, depth, budget): a kept segment renews the budget, any other is kept and spends one.
    const auto enter = [&](TSegment& c, int32_t budget) {
        if (budget == 0 || c.visited) return;
        c.visited = true;
        if (c.keep) {
            stack.push_back({NeighbourCursor(&c), depth});
        } else {
            c.keep = true;
            stack.push_back({NeighbourCursor(&c), budget - 1});
        }
    };
    enter(segment, depth);
    while (!stack.empty()) {
        Frame& top = stack.back();
        TSegment* p = top.neighbours.next();
        if (!p) {
            stack.pop_back();
            continue;
        }
        enter(*p, top.budget);  // may invalidate `top`
    }
}

void resizeSmallestDrainageWithSideSeg(TSegmentVector& drainage, const Populations& pops, int32_t depth) {
    drainage.setKeep(false);
    markSampleSegments(drainage, pops);
    VisitedMarks marks(&drainage);
    forEachPopulationSegment(drainage, pops, [&marks](TSegment& s) {
        if (!s.keep) link(s, marks);
    });
    if (depth > 0 && pops.sources && !pops.sources->pops.empty()) {
        TSegment* first = pops.sources->pops.front()->segment;
        if (first && first->owner == &drainage) addSideSegments(*first, depth);
    }
    deleteAndTidy(drainage, pops);
}

void checkCutLength(float length) {
    if (!(length > 0)) throw TException("The segment length must be greater than 0 meters!");
    if (!std::isfinite(length)) throw TException("The segment length must be a finite number of meters!");
}

std::unique_ptr<TSegmentVector> cutIntoFixedLengthSegments(TSegmentVector& input, float length) {
    checkCut(input, length);
    auto cut = std::make_unique<TSegmentVector>();
    cut->claim = input.claim;
    Cutter(*cut, length).cut(input);
    // A drainage whose lengths are all 0 (or all far below the length) has nothing to cut into pieces:
    // an empty drainage would run and write nothing.
    if (cut->segments.empty() && !input.segments.empty()) {
        float longest = 0;
        for (const auto& [id, segment] : input.segments) longest = std::max(longest, segment->length);
        throw TException("Cutting the drainage into segments of " + number(length) +
                         " meters leaves no segment: its segments are too short (the longest is " +
                         number(longest) + " meters)!");
    }
    return cut;
}

}  // namespace vandrel
