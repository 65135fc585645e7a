// The drainage model: neighbour tables, deletion and tidying, populations losing their segment,
// teardown order and the extent of the nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/TException.h"

namespace vandrel {
namespace {

struct Seg {
    int32_t id, upper, lower;
};

// A drainage linked in memory exactly as the segment reader links it: nodes made on first use,
// each segment appended to its upper node's fromSegments and its lower node's toSegments.
class Net {
public:
    explicit Net(const std::vector<Seg>& segs = {}) {
        for (const Seg& s : segs) add(s);
        drainage.buildNeighbourTables();
    }

    TSegment* add(const Seg& s) { return add(drainage, s); }

    static TSegment* add(TSegmentVector& d, const Seg& s) {
        auto segment = std::make_unique<TSegment>(&d, s.id);
        segment->fNode = node(d, s.upper);
        segment->tNode = node(d, s.lower);
        segment->fNode->fromSegments.push_back(segment.get());
        segment->tNode->toSegments.push_back(segment.get());
        TSegment* raw = segment.get();
        d.segments[s.id] = std::move(segment);
        return raw;
    }

    static TSegNode* node(TSegmentVector& d, int32_t id) {
        auto& slot = d.nodes->nodes[id];
        if (!slot) {
            slot = std::make_unique<TSegNode>(id);
            slot->lon = static_cast<float>(id);
            slot->lat = static_cast<float>(id);
        }
        return slot.get();
    }

    TSegment& seg(int32_t id) { return *drainage.findSegment(id); }
    TSegNode& node(int32_t id) { return *drainage.nodes->find(id); }

    std::vector<int32_t> segmentIds() const {
        std::vector<int32_t> ids;
        for (const auto& [id, s] : drainage.segments) ids.push_back(id);
        return ids;
    }
    std::vector<int32_t> nodeIds() const {
        std::vector<int32_t> ids;
        for (const auto& [id, n] : drainage.nodes->nodes) ids.push_back(id);
        return ids;
    }

    TSegmentVector drainage;
};

std::vector<int32_t> ids(const std::vector<TSegment*>& list) {
    std::vector<int32_t> result;
    for (const TSegment* s : list) result.push_back(s->id);
    return result;
}

// (neighbour id, kind, back index) for every entry of a segment's table.
using Entry = std::tuple<int32_t, int32_t, int32_t>;

std::vector<Entry> table(const TSegment& s) {
    std::vector<Entry> entries;
    for (int32_t i = 0; i < s.nbNeighbour; ++i) {
        entries.emplace_back(s.neighbours[i]->id, s.neighbourKind[i], s.backIndex[i]);
    }
    return entries;
}

struct TableCase {
    const char* name;
    std::vector<Seg> segments;
    int32_t segment;
    std::vector<Entry> expected;
};

TEST(NeighbourTables, KindsOrderAndBackIndices) {
    const std::vector<TableCase> cases = {
        // Three segments leave node 1; segment 1 meets 4 (incoming) and 5 (outgoing) at node 2.
        //     3   2
        //      \ /
        //       1 ---1---> 2 ---5---> 6
        //                  ^
        //       5 ---4-----+
        {"fourNeighbours",
         {{1, 1, 2}, {2, 1, 3}, {3, 1, 4}, {4, 5, 2}, {5, 2, 6}},
         1,
         {{2, FF, 0}, {3, FF, 0}, {5, TF, 0}, {4, TT, 1}}},
        // A single chain 1 -1-> 2 -2-> 3 -3-> 4: the source, the middle and the mouth.
        {"chainSource", {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}}, 1, {{2, TF, 0}}},
        {"chainMiddle", {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}}, 2, {{1, FT, 0}, {3, TF, 0}}},
        {"chainMouth", {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}}, 3, {{2, FT, 1}}},
        // Two segments side by side, both 1 -> 2: each finds the other first among its FF entries.
        {"parallel", {{1, 1, 2}, {2, 1, 2}}, 1, {{2, FF, 0}, {2, TT, 0}}},
        {"parallelOther", {{1, 1, 2}, {2, 1, 2}}, 2, {{1, FF, 0}, {1, TT, 0}}},
        // A loop of two: 1 -1-> 2 and 2 -2-> 1.
        {"twoWayLoop", {{1, 1, 2}, {2, 2, 1}}, 1, {{2, FT, 0}, {2, TF, 0}}},
        // A segment from node 1 back to node 1 is its own upstream and downstream neighbour.
        {"selfLoop", {{1, 1, 1}}, 1, {{1, FT, 0}, {1, TF, 0}}},
        // A confluence: 1 -1-> 3 <-2- 2, then 3 -3-> 4. The later branch comes second everywhere.
        {"confluenceMouth", {{1, 1, 3}, {2, 2, 3}, {3, 3, 4}}, 3, {{1, FT, 0}, {2, FT, 0}}},
        {"confluenceBranch", {{1, 1, 3}, {2, 2, 3}, {3, 3, 4}}, 2, {{3, TF, 1}, {1, TT, 1}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        Net net(c.segments);
        EXPECT_EQ(table(net.seg(c.segment)), c.expected);
        EXPECT_EQ(net.drainage.verify(), "");
    }
}

// Small random multigraphs, dense with parallels, loops and busy nodes, against the plain
// rebuild inside verify(); then again after deleting segments one by one.
TEST(NeighbourTables, AgreeWithPlainRebuildOnRandomNetworks) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        std::uniform_int_distribution<int32_t> nodeOf(1, 2 + round % 7);
        const int32_t count = 1 + round % 25;
        std::vector<Seg> segs;
        for (int32_t id = 1; id <= count; ++id) segs.push_back({id * 3, nodeOf(random), nodeOf(random)});
        std::shuffle(segs.begin(), segs.end(), random);  // attachment order differs from id order
        Net net(segs);
        ASSERT_EQ(net.drainage.verify(), "") << "round " << round;
        while (net.drainage.size() > 0) {
            auto it = net.drainage.segments.begin();
            std::advance(it, std::uniform_int_distribution<int>(0, net.drainage.size() - 1)(random));
            net.drainage.deleteSegment(it->second.get());
            ASSERT_EQ(net.drainage.verify(), "") << "round " << round;
        }
        EXPECT_TRUE(net.drainage.nodes->nodes.empty());
    }
}

TEST(NeighbourTables, RebuildReplacesOldTables) {
    //  1 -1-> 2 -2-> 3, then 3 -3-> 4 is added and the tables rebuilt.
    Net net({{1, 1, 2}, {2, 2, 3}});
    net.add({3, 3, 4});
    net.drainage.buildNeighbourTables();
    EXPECT_EQ(table(net.seg(2)), (std::vector<Entry>{{1, FT, 0}, {3, TF, 0}}));
    EXPECT_EQ(net.drainage.verify(), "");
}

// A node where k segments meet gives each of them k - 1 neighbours: a star of 100 000 segments would
// need terabytes of tables. It is refused before any table is made, naming the node.
TEST(NeighbourTables, ANodeBeyondTheMemoryIsRefusedUpFront) {
    constexpr int k = 100000;
    std::string nodes = "T\nD\nN\nH\n1 10 50";
    std::string segments = "T\nD\nS\nH";
    for (int i = 1; i <= k; ++i) {
        nodes += "\n" + std::to_string(i + 1) + " 10.1 50.1";
        segments += "\n" + std::to_string(i) + " " + std::to_string(i + 1) + " 1 100 10.05 50.05";
    }
    TSegmentVector drainage;
    drainage.readNodeText(nodes, "nodes");
    try {
        drainage.readSegmentText(segments, "segments");
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_EQ(
            e.message().rfind("Node 1 joins 100000 segments: the neighbour tables of the drainage would need "
                              "159998 MB, more than this computer's memory allows (",
                              0),
            0u)
            << e.message();
    }
    EXPECT_TRUE(drainage.segments.begin()->second->neighbours.empty());
}

TEST(Deletion, UnkeptSegmentsLeaveEmptyNodesUntilRemoved) {
    //  1 -1-> 2 -2-> 3 -3-> 4; segment 1 is not kept.
    Net net({{1, 1, 2}, {2, 2, 3}, {3, 3, 4}});
    net.seg(1).keep = false;
    net.drainage.deleteUnkeptSegments();
    EXPECT_EQ(net.segmentIds(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(net.nodeIds(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(net.node(1).fromSegments.empty());
    EXPECT_TRUE(net.node(2).toSegments.empty());
    EXPECT_EQ(ids(net.node(2).fromSegments), (std::vector<int32_t>{2}));
    EXPECT_EQ(net.drainage.verify(false), "");

    net.drainage.nodes->removeEmptyNodes();
    EXPECT_EQ(net.nodeIds(), (std::vector<int32_t>{2, 3, 4}));
    net.drainage.buildNeighbourTables();
    EXPECT_EQ(table(net.seg(2)), (std::vector<Entry>{{3, TF, 0}}));
    EXPECT_EQ(net.drainage.verify(), "");
}

TEST(Deletion, AllUnkeptEmptiesTheDrainage) {
    Net net({{1, 1, 2}, {2, 2, 3}});
    net.drainage.setKeep(false);
    net.drainage.deleteUnkeptSegments();
    EXPECT_EQ(net.drainage.size(), 0);
    net.drainage.nodes->removeEmptyNodes();
    EXPECT_TRUE(net.drainage.nodes->nodes.empty());
}

TEST(Deletion, DeleteSegmentTidiesNodesAndTables) {
    //  1 -1-> 2 -2-> 3 -3-> 4: deleting the mouth removes node 4 and makes 2 the mouth.
    Net net({{1, 1, 2}, {2, 2, 3}, {3, 3, 4}});
    net.drainage.deleteSegment(&net.seg(3));
    EXPECT_EQ(net.segmentIds(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(net.nodeIds(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(table(net.seg(2)), (std::vector<Entry>{{1, FT, 0}}));
    EXPECT_EQ(net.drainage.verify(), "");

    net.drainage.deleteSegment(nullptr);
    Net other({{1, 1, 2}});
    net.drainage.deleteSegment(&other.seg(1));  // a segment of another drainage is left alone
    EXPECT_EQ(net.segmentIds(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(other.drainage.verify(), "");
}

TEST(Deletion, PopulationsOnADeletedSegmentStayWithoutSegment) {
    //  1 -1-> 2 -2-> 3 -3-> 4; a source and a sample on segment 2, a sample on segment 3.
    Net net({{1, 1, 2}, {2, 2, 3}, {3, 3, 4}});
    auto place = [&](PopulationVector& pops, const char* name, int32_t segId) {
        auto pop = std::make_unique<PopulationSource>();
        pop->name = name;
        pop->segId = segId;
        pop->segment = &net.seg(segId);
        pops.pops.push_back(std::move(pop));
        return pops.pops.back().get();
    };
    PopulationVector sources(&net.drainage), samples(&net.drainage);
    PopulationSource* source = place(sources, "source", 2);
    net.seg(2).sourcePop = source;
    PopulationSource* sampleOn2 = place(samples, "a", 2);
    PopulationSource* sampleOn3 = place(samples, "b", 3);
    Net other({{2, 1, 2}});
    PopulationSource* elsewhere = place(samples, "c", 3);
    elsewhere->segment = &other.seg(2);  // same id, another drainage
    const Populations placed{&samples, &sources};

    net.drainage.deleteSegment(&net.seg(2), &placed);
    ASSERT_EQ(sources.nbPops(), 1);
    ASSERT_EQ(samples.nbPops(), 3);
    EXPECT_EQ(source->segment, nullptr);
    EXPECT_EQ(sampleOn2->segment, nullptr);
    EXPECT_EQ(sampleOn3->segment, &net.seg(3));
    EXPECT_EQ(elsewhere->segment, &other.seg(2));
    EXPECT_EQ(net.drainage.verify(), "");

    // Deleting the unkept segments unlinks their populations the same way.
    net.seg(3).keep = false;
    net.drainage.deleteUnkeptSegments(&placed);
    EXPECT_EQ(sampleOn3->segment, nullptr);
    EXPECT_EQ(net.drainage.verify(false), "");
}

// The World drops the populations with its drainage, and no segment keeps a link to a source
// population that is gone, not even the neighbours an initial population spilled into.
TEST(Teardown, TheWorldDropsPopulationsAndTheirLinks) {
    test::LogCapture quiet;
    test::FakeWindow window;
    World world(&window, 1);
    world.drainage = std::make_unique<TSegmentVector>();
    TSegment* home = Net::add(*world.drainage, {1, 1, 2});
    TSegment* spill = Net::add(*world.drainage, {2, 2, 3});
    world.sourcePopulations = std::make_unique<PopulationVector>(world.drainage.get());
    world.sourcePopulations->pops.push_back(std::make_unique<PopulationSource>());
    world.sourcePopulations->pops.back()->segment = home;
    home->sourcePop = spill->sourcePop = world.sourcePopulations->pops.back().get();
    world.samplePopulations = std::make_unique<PopulationVector>(world.drainage.get());

    world.destroyPopulations();
    EXPECT_EQ(world.sourcePopulations, nullptr);
    EXPECT_EQ(world.samplePopulations, nullptr);
    EXPECT_EQ(home->sourcePop, nullptr);
    EXPECT_EQ(spill->sourcePop, nullptr);

    world.ClearWorld();
    EXPECT_EQ(world.drainage, nullptr);
}

TEST(Extent, NodePositions) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> positions;  // lon, lat
        float maxLon, minLon, maxLat, minLat;
    };
    const std::vector<Case> cases = {
        {"east", {{7.5f, 47.2f}, {8.25f, 46.9f}}, 8.25f, 7.5f, 47.2f, 46.9f},
        {"allWest", {{-72.5f, 41.1f}, {-70.25f, 42.5f}}, -70.25f, -72.5f, 42.5f, 41.1f},
        {"allSouth", {{-58.0f, -34.5f}, {-57.5f, -33.0f}}, -57.5f, -58.0f, -33.0f, -34.5f},
        {"empty", {}, -1000000.0f, 1000000.0f, -1000000.0f, 1000000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Net net;
        int32_t id = 0;
        for (auto [lon, lat] : c.positions) {
            TSegNode* n = Net::node(net.drainage, ++id);
            n->lon = lon;
            n->lat = lat;
        }
        const TSegNodeVector& nodes = *net.drainage.nodes;
        EXPECT_FLOAT_EQ(nodes.maxLon(), c.maxLon);
        EXPECT_FLOAT_EQ(nodes.minLon(), c.minLon);
        EXPECT_FLOAT_EQ(nodes.maxLat(), c.maxLat);
        EXPECT_FLOAT_EQ(nodes.minLat(), c.minLat);
    }
}

TEST(ChartScale, LargestValuesOverKeptSegments) {
    //  1 -1-> 2 -2-> 3 -3-> 4, with a database of 2 generations.
    TSegmentVector d;
    for (const Seg& s : std::vector<Seg>{{1, 1, 2}, {2, 2, 3}, {3, 3, 4}}) Net::add(d, s);
    d.buildNeighbourTables();
    const StateDB db(d, 2, true);

    EXPECT_EQ(maxPopulationSize(d, 1), 0);
    EXPECT_EQ(maxImmigrants(d, 1), 0);
    d.findSegment(1)->cellStates->sizes().set(1, 40);
    d.findSegment(2)->cellStates->sizes().set(1, 90);
    d.findSegment(2)->cellStates->immigrants(0).set(1, 7);  // from segment 1
    d.findSegment(2)->cellStates->immigrants(1).set(1, 5);  // from segment 3
    d.findSegment(3)->cellStates->immigrants(0).set(1, 9);  // from segment 2
    EXPECT_EQ(maxPopulationSize(d, 1), 90);
    EXPECT_EQ(maxImmigrants(d, 1), 12);

    d.findSegment(2)->keep = false;  // neither its size nor immigrants from it count now
    EXPECT_EQ(maxPopulationSize(d, 1), 40);
    EXPECT_EQ(maxImmigrants(d, 1), 0);
}

}  // namespace
}  // namespace vandrel
