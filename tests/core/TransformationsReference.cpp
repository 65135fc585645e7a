// The transformations as plain recursion, step by step in the order each operation is defined, with a
// full pass over the network wherever one is called for. Deliberately naive: only for comparison in tests.
#include "TransformationsReference.h"

#include <memory>
#include <vector>

#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "util/Log.h"

namespace vandrel::reference {

namespace {

// Samples come before sources, and this order decides which population is linked first.
// Populations without a segment, or with one in another drainage, are left out. A segment that
// holds several populations appears several times, so callers that walk from it check keep first.
std::vector<TSegment*> populationSegments(TSegmentVector& d, const Populations& pops) {
    std::vector<TSegment*> result;
    PopulationVector* samples = pops.samples;
    PopulationVector* sources = pops.sources;
    for (PopulationVector* collection : {samples, sources}) {
        if (!collection) continue;
        for (const auto& pop : collection->pops) {
            if (pop->segment && pop->segment->owner == &d) result.push_back(pop->segment);
        }
    }
    return result;
}

// A segment that shares both nodes with s is listed twice; the walks cope with this through their
// keep or visited checks.
std::vector<TSegment*> neighboursOf(TSegment* s) {
    std::vector<TSegment*> result;
    for (const auto* list :
         {&s->fNode->fromSegments, &s->fNode->toSegments, &s->tNode->fromSegments, &s->tNode->toSegments}) {
        for (TSegment* p : *list) {
            if (p != s) result.push_back(p);
        }
    }
    return result;
}

// Depth-first walk that leaves c by the node on the given side and reports whether it comes back
// to s. A segment that starts at the node is left by its lower end, one that ends there by its
// upper end. With a and b both running from node 1 to node 2, the walk from a goes up to node 1,
// down b to node 2 and meets a again: true.
bool loopWalk(TSegment* c, TSegment* s, Side side) {
    if (c == s && c->visited) return true;
    if (c->visited) return false;
    c->visited = true;
    TSegNode* m = side == Side::Upper ? c->fNode : c->tNode;
    for (TSegment* p : m->fromSegments) {
        if (p != c && p->keep) {
            if (loopWalk(p, s, Side::Lower)) return true;
        }
    }
    for (TSegment* p : m->toSegments) {
        if (p != c && p->keep) {
            if (loopWalk(p, s, Side::Upper)) return true;
        }
    }
    return false;
}

bool isTarget(const TSegment* p, TargetTest test) {
    return test == TargetTest::Strict ? p->keep : (p->keep || p->sample);
}

// The budget counts unkept segments in a row and is refilled to depth on a kept one. With depth 2,
// a side branch a, b, c off a kept segment gains a and b, and c is reached with budget 0. The
// visited check must come before the keep check, or segments added by this walk would refill the
// budget as well.
void sideWalk(TSegment* c, int32_t depth, int32_t budget) {
    if (budget == 0 || c->visited) return;
    c->visited = true;
    if (c->keep) {
        for (TSegment* p : neighboursOf(c)) sideWalk(p, depth, depth);
    } else {
        c->keep = true;
        for (TSegment* p : neighboursOf(c)) sideWalk(p, depth, budget - 1);
    }
}

TSegNode* addNode(TSegmentVector& d, float lon, float lat) {
    // Ids are the count plus one, which stays unique only while no node has been removed from the
    // collection.
    const int32_t id = static_cast<int32_t>(d.nodes->nodes.size()) + 1;
    auto node = std::make_unique<TSegNode>(id);
    node->lon = lon;
    node->lat = lat;
    TSegNode* raw = node.get();
    d.nodes->nodes[id] = std::move(node);
    return raw;
}

void cutFromNode(TSegmentVector& out, float L, TSegNode* n, TSegNode* p, float carry);

// Lays segments of length L along s, starting at output node p, and hands what is left over to the
// next segments. In the input, keep serves as the mark for segments already cut.
void cutSegment(TSegmentVector& out, float L, TSegment* s, TSegNode* p, bool downstream, float carry) {
    if (s->keep) return;
    s->keep = true;
    TSegNode* far = downstream ? s->tNode : s->fNode;
    float r = s->length + carry;
    // The count is rounded to the nearest whole segment, so the carry stays above -L/2 and at most
    // L/2. With L = 100 and a carry of 0, a length of 230 gives two segments and carries 30; a
    // length of 170 also gives two and carries -30.
    while (r > 0.5f * L) {
        TSegNode* q = addNode(out, far->lon, far->lat);
        if (r > 1.5f * L) {
            // The course is taken as two straight halves that meet at the segment's own lon and
            // lat. Once r is at most half the length, p lies in the second half and the new node
            // is set towards the far end, otherwise towards the middle. For length 400 and L = 100
            // the fractions are 100/200, 100/100 and 100/200, and the last node falls on the far
            // end.
            if (0.5f * s->length >= r) {
                q->lon = p->lon + (far->lon - p->lon) * (L / r);
                q->lat = p->lat + (far->lat - p->lat) * (L / r);
            } else {
                q->lon = p->lon + (s->lon - p->lon) * (L / (r - 0.5f * s->length));
                q->lat = p->lat + (s->lat - p->lat) * (L / (r - 0.5f * s->length));
            }
        }
        const int32_t id = static_cast<int32_t>(out.segments.size()) + 1;
        auto segment = std::make_unique<TSegment>(&out, id);
        segment->length = L;
        segment->origin = s;
        // Walking upstream, the new node is the upper end, so output segments keep the flow
        // direction of the input.
        segment->fNode = downstream ? p : q;
        segment->tNode = downstream ? q : p;
        segment->fNode->fromSegments.push_back(segment.get());
        segment->tNode->toSegments.push_back(segment.get());
        segment->lon = segment->fNode->lon + (segment->tNode->lon - segment->fNode->lon) * 0.5f;
        segment->lat = segment->fNode->lat + (segment->tNode->lat - segment->fNode->lat) * 0.5f;
        out.segments[id] = std::move(segment);
        r = r - L;
        p = q;
    }
    // If s was too short to yield a segment, p is still the node it started from, and the next
    // segments are attached there with the longer carry.
    cutFromNode(out, L, far, p, r);
}

void cutFromNode(TSegmentVector& out, float L, TSegNode* n, TSegNode* p, float carry) {
    // The mark stops the walk at a node that a loop reaches a second time. Otherwise all uncut
    // segments at n start from the same output node with the same carry.
    if (n->mark) return;
    n->mark = true;
    for (TSegment* s : n->fromSegments) {
        if (!s->keep) cutSegment(out, L, s, p, true, carry);
    }
    for (TSegment* s : n->toSegments) {
        if (!s->keep) cutSegment(out, L, s, p, false, carry);
    }
}

}  // namespace

void markSampleSegments(TSegmentVector& d, const Populations& pops) {
    d.setSample(false);
    for (TSegment* s : populationSegments(d, pops)) s->sample = true;
}

bool isOnLoop(TSegment& segment) {
    // loopWalk takes a visited start as a completed loop, so marks left by an earlier walk would
    // give a false answer.
    segment.owner->setVisited(false);
    return loopWalk(&segment, &segment, Side::Upper);
}

void resizeByRemovingLoops(TSegmentVector& d, const Populations& pops) {
    d.setKeep(true);
    reference::markSampleSegments(d, pops);
    for (auto& [id, node] : d.nodes->nodes) {
        const std::vector<TSegment*> list = node->fromSegments;
        // Only kept segments are followed, so a removal decided at an earlier node has already
        // opened its loop for the later ones. A population's segment is never dropped: if both
        // candidates hold one, both stay.
        if (list.size() > 1 && reference::isOnLoop(*list[0])) {
            if (!list[1]->sample) {
                list[1]->keep = false;
            } else if (!list[0]->sample) {
                list[0]->keep = false;
            }
        }
    }
    d.deleteUnkeptSegments(&pops);
    d.nodes->removeEmptyNodes();
    d.buildNeighbourTables();
}

// Keep doubles as the visited mark here, so it must be false throughout the network before the
// first call, or the spread stops early.
void keepConnected(TSegment& c) {
    if (c.keep) return;
    c.keep = true;
    for (TSegment* p : neighboursOf(&c)) reference::keepConnected(*p);
}

void resizeToDrainageWithSample(TSegmentVector& d, const Populations& pops) {
    d.setKeep(false);
    for (TSegment* s : populationSegments(d, pops)) {
        if (!s->keep) reference::keepConnected(*s);
    }
    d.deleteUnkeptSegments(&pops);
    d.nodes->removeEmptyNodes();
    d.buildNeighbourTables();
}

void resizeByDeletingUpperMostSeg(TSegmentVector& d, const Populations& pops, int32_t rounds) {
    d.setKeep(true);
    reference::markSampleSegments(d, pops);
    for (int32_t round = 0; round < rounds; ++round) {
        for (auto& [id, s] : d.segments) {
            if (s->sample) continue;
            // An end segment is alone at its upper or its lower node. Keep is only marked during
            // the pass and the links stay as they are, so a round takes one layer: a chain of five
            // without populations loses its outer two, then the next two, and after two rounds the
            // middle one remains.
            if ((s->fNode->toSegments.empty() && s->fNode->fromSegments.size() == 1) ||
                (s->tNode->fromSegments.empty() && s->tNode->toSegments.size() == 1)) {
                s->keep = false;
            }
        }
        d.deleteUnkeptSegments(&pops);
    }
    d.nodes->removeEmptyNodes();
    d.buildNeighbourTables();
}

bool searchKept(TSegment& segment, Side side, TargetTest test) {
    TSegment* c = &segment;
    if (c->visited) return false;
    TSegNode* m = side == Side::Upper ? c->fNode : c->tNode;
    for (const auto* list : {&m->fromSegments, &m->toSegments}) {
        for (TSegment* p : *list) {
            // The segments at this node are checked before the walk goes deeper, so an adjacent
            // target wins over one further along a branch.
            if (isTarget(p, test)) {
                c->keep = true;
                return true;
            }
            // A visited segment at the node being left means that the walk has closed a loop, so
            // this way is given up.
            if (p->visited) return false;
        }
    }
    c->visited = true;
    for (TSegment* p : m->fromSegments) {
        if (p == c) continue;
        const bool r = reference::searchKept(*p, Side::Lower, test);
        // On success the result is passed back up the calls, which keeps the whole path from the
        // start to the segment next to the target.
        c->keep = r;
        if (r) return true;
    }
    for (TSegment* p : m->toSegments) {
        if (p == c) continue;
        const bool r = reference::searchKept(*p, Side::Upper, test);
        c->keep = r;
        if (r) return true;
    }
    return false;
}

void linkToKept(TSegment& s) {
    TSegmentVector& d = *s.owner;
    // Without this the loose search would take s itself for a target, since the lists at its node
    // include it.
    s.sample = false;
    d.setVisited(false);
    bool found = reference::searchKept(s, Side::Upper, TargetTest::Strict);
    if (!found) {
        // Only s is released, because a visited start returns at once; the segments searched from
        // the upper end stay marked and are not walked again.
        s.visited = false;
        found = reference::searchKept(s, Side::Lower, TargetTest::Strict);
    }
    if (!found) {
        // For the first population nothing is kept yet, so the strict search fails and the loose
        // one leads to another population's segment. The full clearing is needed because the
        // failed search has left its marks. The target itself is not kept here but joins when its
        // own turn comes.
        d.setVisited(false);
        found = reference::searchKept(s, Side::Upper, TargetTest::Loose);
        if (!found) {
            s.visited = false;
            found = reference::searchKept(s, Side::Lower, TargetTest::Loose);
        }
        if (!found)
            logStream() << "\nPopulation of segment " << s.id << " is not connected with the others!\n";
    }
    // Restored so that later populations can find this segment in their loose search.
    s.sample = true;
}

void addSideSegments(TSegment& s, int32_t depth) {
    s.owner->setVisited(false);
    sideWalk(&s, depth, depth);
}

void resizeSmallestDrainageWithSideSeg(TSegmentVector& d, const Populations& pops, int32_t depth) {
    d.setKeep(false);
    reference::markSampleSegments(d, pops);
    for (TSegment* s : populationSegments(d, pops)) {
        if (!s->keep) reference::linkToKept(*s);
    }
    PopulationVector* sources = pops.sources;
    // Only the first source's segment starts the walk, but the walk passes along kept segments
    // with a full budget, so side segments also appear on the paths connected to it.
    if (depth > 0 && sources && !sources->pops.empty() && sources->pops[0]->segment &&
        sources->pops[0]->segment->owner == &d) {
        reference::addSideSegments(*sources->pops[0]->segment, depth);
    }
    d.deleteUnkeptSegments(&pops);
    d.nodes->removeEmptyNodes();
    d.buildNeighbourTables();
}

void resizeFixedLengthSegs(World& world, float L) {
    // Demes, state database and populations belong to the old segments, so they go before the
    // drainage is replaced.
    world.demes.clear();
    if (world.stateDB) world.stateDB->detachSegments();
    world.stateDB.reset();
    world.dbFresh = false;
    world.destroyPopulations();
    // The first call sets the current drainage aside as the input. Later calls discard the cut one
    // and start from that input again, so repeated cuts do not build on each other.
    if (world.inputDrainage) {
        world.drainage.reset();
    } else {
        world.inputDrainage = std::move(world.drainage);
    }
    world.drainage = std::make_unique<TSegmentVector>();
    TSegmentVector& input = *world.inputDrainage;
    // Keep and the node marks record what has been cut, and the input still carries them from an
    // earlier call; uncleared, nothing would be cut.
    input.setKeep(false);
    input.nodes->setNodeMarks(false);
    // One walk covers all that is connected to its starting node, so a node still unmarked here
    // belongs to a separate part of the network and gets its own start with no carry.
    for (auto& [id, node] : input.nodes->nodes) {
        if (node->mark) continue;
        TSegNode* start = addNode(*world.drainage, node->lon, node->lat);
        cutFromNode(*world.drainage, L, node.get(), start, 0);
    }
    world.drainage->buildNeighbourTables();
}

}  // namespace vandrel::reference
