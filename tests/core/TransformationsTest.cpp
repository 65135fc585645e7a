// Network transformations: loops, population parts, trimming, the smallest joining network, the
// fixed-length cut and its place in BuildWorld, saving the result; the explicit-stack walks against
// their recursive forms, and drainages far longer than any call stack.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TransformationsReference.h"
#include "core/World.h"
#include "core/WorldOperations.h"
#include "demography/Dynamic.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/DrainageSave.h"
#include "network/Population.h"
#include "network/Transformations.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/OutputPath.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::SegmentSpec;
using test::TempDir;
using Ids = std::vector<int32_t>;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer makes stack frames larger and every access slower, so this build uses a tenth
// of the length. A walk calling itself once per segment would still have only 8388608 / 30000,
// about 280 bytes, for each level on the 8 MiB stack used below.
constexpr int kBig = 30000;
#else
// Chosen against kDefaultStack: 8388608 / 300000 leaves about 28 bytes per segment, hardly more
// than a return address and two saved registers. A walk with one call per segment of a chain this
// long cannot fit, so finishing at all shows that the walk keeps its state off the call stack.
constexpr int kBig = 300000;
#endif

// ---------------------------------------------------------------------------------------------
// Projects: a drainage and its population files in a scratch folder, and a World to build them.

std::string sampleFileText(const Ids& segments) {
    std::ostringstream text;
    // The count on the first line must agree with the rows below. An empty list still gives a
    // complete file, with 0 and the column names, so a project without populations goes through
    // the same reading as any other.
    text << segments.size() << "\n0\nName Genes SegID\n";
    // Names count from 1 in list order while the segment id comes from the list: segments 4 and 7
    // give the rows "A1 5 4" and "A2 5 7". The sum i + 1 binds tighter than the stream operator,
    // so it needs no parentheses.
    for (std::size_t i = 0; i < segments.size(); ++i) text << "A" << i + 1 << " 5 " << segments[i] << "\n";
    return text.str();
}

// Same layout as the sample file with two more columns. Each source starts with size 10 and with
// zero in the Resize and Migration columns, so the tests differ only in where the sources sit.
std::string sourceFileText(const Ids& segments) {
    std::ostringstream text;
    text << segments.size() << "\n0\nName Size SegID Resize Migration\n";
    for (std::size_t i = 0; i < segments.size(); ++i)
        text << "S" << i + 1 << " 10 " << segments[i] << " 0 0\n";
    return text.str();
}

void writeProject(const TempDir& dir, World& world, const std::vector<SegmentSpec>& segments,
                  const Ids& samples, const Ids& sources) {
    test::writeDrainage(dir, world, segments);
    dir.write("Samples.txt", sampleFileText(samples));
    dir.write("Sources.txt", sourceFileText(sources));
    // Only the bare names go into the settings. Several tests here set projectFolder before a
    // build for that reason: the folder decides which project's files are read.
    world.settings.sampleFile = "Samples.txt";
    world.settings.initialPopFile = "Sources.txt";
}

// One scratch project per object. Constructing it only writes files and settings; build() makes
// the drainage. Until then world.drainage is null, so drainage(), seg(), segmentIds() and
// nodeIds() may be called only after a build.
class Project {
public:
    // Nothing is built here, which lets a test still change settings such as segmentLength, or use
    // the project as a World without a drainage.
    Project(const std::vector<SegmentSpec>& segments, const Ids& samples = {}, const Ids& sources = {}) {
        writeProject(dir, world, segments, samples, sources);
    }

    // New population files; they are read again at the next build.
    void setPopulations(const Ids& samples, const Ids& sources) {
        dir.write("Samples.txt", sampleFileText(samples));
        dir.write("Sources.txt", sourceFileText(sources));
    }

    World& build() {
        // May be called repeatedly: every call works from the files and settings as they are at
        // that moment. Take references from drainage() and seg() again afterwards, since they
        // point into the drainage of the earlier build.
        world.BuildWorld();
        return world;
    }
    TSegmentVector& drainage() { return *world.drainage; }
    // The result of findSegment is dereferenced unchecked, and it is null for an id that is gone.
    // After an operation that removes segments, ask only for ids known to have stayed.
    TSegment& seg(int32_t id) { return *world.drainage->findSegment(id); }

    Ids segmentIds() const {
        Ids ids;
        // The ids come in the order in which the container holds them. The expected lists in the
        // tests are written in ascending order and compared element by element, so they depend on
        // that order as well as on the ids.
        for (const auto& [id, s] : world.drainage->segments) ids.push_back(id);
        return ids;
    }
    Ids nodeIds() const {
        Ids ids;
        for (const auto& [id, n] : world.drainage->nodes->nodes) ids.push_back(id);
        return ids;
    }

    // Members are built in this order and destroyed in reverse. World is given the address of
    // window, so window has to stand before world; the folder and the log capture likewise outlast
    // the World that uses them.
    test::LogCapture log;
    TempDir dir;
    test::FakeWindow window;
    World world{&window, 1};
};

std::vector<SegmentSpec> withLength(std::vector<SegmentSpec> segments, float length) {
    // The list was taken by value, so the caller's copy keeps its lengths.
    for (SegmentSpec& s : segments) s.length = length;
    return segments;
}

// A short name for the helper that runs a callable and hands back the text of its failure, for
// comparing whole messages. Being a reference to the function, it adds no wrapper.
constexpr auto& message = test::failureText;

// ---------------------------------------------------------------------------------------------
// Exact pictures of a drainage, for comparing two of them

std::string hex(float value) {
    char text[64];
    // %a prints the binary value exactly, so two floats that differ only in their last bit give
    // different texts, where a rounded decimal could hide it. Widening to double loses nothing.
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

Ids idsOf(const std::vector<TSegment*>& list) {
    Ids ids;
    for (const TSegment* s : list) ids.push_back(s->id);
    return ids;
}

std::string idText(const Ids& ids) {
    std::string text = "[";
    // The comma after every id keeps lists apart that would otherwise read the same: 1 and 2 give
    // "[1,2,]", 12 gives "[12,]".
    for (int32_t id : ids) text += std::to_string(id) + ",";
    return text + "]";
}

// One line per node and per segment, with every mark, list order, table entry and origin.
std::vector<std::string> picture(const TSegmentVector& d) {
    // Everything that refers to another object is written as an id. Two drainages never share
    // segment or node objects, so comparing pointers would always fail, while ids, order and marks
    // can agree.
    std::vector<std::string> lines;
    for (const auto& [id, n] : d.nodes->nodes) {
        lines.push_back("node " + std::to_string(id) + " " + hex(n->lon) + " " + hex(n->lat) +
                        " mark=" + std::to_string(n->mark) + " from=" + idText(idsOf(n->fromSegments)) +
                        " to=" + idText(idsOf(n->toSegments)));
    }
    for (const auto& [id, s] : d.segments) {
        std::string line = "seg " + std::to_string(id) + " " + std::to_string(s->fNode->id) + "->" +
                           std::to_string(s->tNode->id) + " len=" + hex(s->length) + " at " + hex(s->lon) +
                           " " + hex(s->lat) + " keep=" + std::to_string(s->keep) +
                           " visited=" + std::to_string(s->visited) + " sample=" + std::to_string(s->sample) +
                           " origin=" + (s->origin ? std::to_string(s->origin->id) : "-") + " table=";
        // The three table vectors are read side by side by one index. An entry "7/1/0" stands for
        // neighbour 7, kind 1 and back index 0, so a table with the right neighbours in another
        // order still counts as different.
        for (int32_t i = 0; i < s->nbNeighbour; ++i) {
            line += std::to_string(s->neighbours[i]->id) + "/" + std::to_string(s->neighbourKind[i]) + "/" +
                    std::to_string(s->backIndex[i]) + " ";
        }
        lines.push_back(line);
    }
    return lines;
}

// Empty when both pictures agree, else the first line where they part.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Runs to the length of the longer picture and fills the shorter one up with "(nothing)". A
    // drainage that merely lacks its last segments is therefore reported too, instead of passing
    // as equal over the common part.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "(nothing)";
        const std::string right = i < b.size() ? b[i] : "(nothing)";
        if (left != right) return "line " + std::to_string(i) + ":\n  " + left + "\n  " + right;
    }
    return {};
}

std::vector<std::string> notConnectedLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        // The other log lines are left out because some, such as the build line with its duration,
        // change from run to run. Those kept stay in log order, so comparing two results also
        // compares the order in which populations were reported.
        if (line.find("is not connected") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Random drainages

struct RandomProject {
    std::vector<SegmentSpec> segments;
    Ids samples;
    Ids sources;
};

float randomLength(std::mt19937& rng) {
    // Ten equally likely draws: one gives length 0, one a very short segment, one a long one, and
    // the other seven 200.5 to 3000.5 m. Against cut lengths of 250 to 3333.3 m this yields
    // segments without any piece, segments that only add to a carry, and segments of many pieces
    // (9000 / 250 = 36).
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
            return 0;
        case 1:
            return static_cast<float>(std::uniform_int_distribution<int>(1, 200)(rng));
        case 2:
            return static_cast<float>(std::uniform_int_distribution<int>(4000, 9000)(rng));
        default:
            return static_cast<float>(std::uniform_int_distribution<int>(200, 3000)(rng)) + 0.5f;
    }
}

Ids pickDistinct(std::mt19937& rng, const Ids& from, int count) {
    Ids pool = from;
    std::shuffle(pool.begin(), pool.end(), rng);
    // Cutting a shuffled copy gives distinct ids without redrawing. The minimum matters when fewer
    // ids exist than are asked for: with 2 ids and a count of 4, a plain resize would append two
    // zeros, ids that belong to no segment.
    pool.resize(std::min<std::size_t>(pool.size(), static_cast<std::size_t>(count)));
    return pool;
}

// Either a tangle (parallels, loops, nodes where many segments meet, now and then a segment from a
// node back to itself) or a tree of long chains with a few extra segments that close loops. Segment
// ids have gaps and are listed out of order, so attachment order and id order differ.
RandomProject randomProject(std::mt19937& rng) {
    RandomProject p;
    const bool tangle = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
    std::vector<std::pair<int, int>> ends;
    if (tangle) {
        const int nodes = std::uniform_int_distribution<int>(2, 25)(rng);
        const int count = std::uniform_int_distribution<int>(1, 40)(rng);
        std::uniform_int_distribution<int> node(1, nodes);
        for (int i = 0; i < count; ++i) {
            const int a = node(rng);
            int b = node(rng);
            // Nine times out of ten an equal pair is moved on to the next node, wrapping at the
            // end: with 25 nodes, 3 becomes 4 and 25 becomes 1. There are at least 2 nodes, so the
            // new end always differs from a. The tenth time the segment from a node to itself
            // stays.
            if (a == b && std::uniform_int_distribution<int>(0, 9)(rng) != 0) b = a % nodes + 1;
            ends.emplace_back(a, b);
        }
    } else {
        const int count = std::uniform_int_distribution<int>(1, 150)(rng);
        for (int k = 2; k <= count + 1; ++k) {
            // Each new node k drains into a node with a smaller number, so these segments alone
            // form one connected tree. Four times out of five that is the node just before it,
            // which makes the long chains; otherwise any earlier node, which makes a branch.
            const int parent = std::uniform_int_distribution<int>(0, 4)(rng) != 0
                                   ? k - 1
                                   : std::uniform_int_distribution<int>(1, k - 1)(rng);
            ends.emplace_back(k, parent);
        }
        const int extra = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int i = 0; i < extra; ++i) {
            std::uniform_int_distribution<int> node(1, count + 1);
            ends.emplace_back(node(rng), node(rng));
        }
    }
    Ids ids;
    for (std::size_t i = 0; i < ends.size(); ++i) ids.push_back(static_cast<int32_t>(i + 1));
    std::shuffle(ids.begin(), ids.end(), rng);
    // Each number i owns the pair 2i and 2i + 1, so ids stay distinct whatever is drawn: 3 becomes
    // 6 or 7, 4 becomes 8 or 9. About half the possible ids stay unused, which shows up code that
    // takes an id for a position.
    for (int32_t& id : ids) id = id * 2 + std::uniform_int_distribution<int>(0, 1)(rng);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        p.segments.push_back({ids[i], ends[i].first, ends[i].second, randomLength(rng)});
    }
    // The two draws are independent, so a segment may hold a sample and a source at once, and
    // either list may be empty. An empty population set is one of the states the operations have
    // to agree on.
    p.samples = pickDistinct(rng, ids, std::uniform_int_distribution<int>(0, 4)(rng));
    p.sources = pickDistinct(rng, ids, std::uniform_int_distribution<int>(0, 3)(rng));
    return p;
}

// The same project built twice, so that one World can go through the program's walks and the other
// through the recursive forms.
struct Twins {
    explicit Twins(const RandomProject& p) {
        // The files are written once, for both Worlds. Copying the settings afterwards makes the
        // second World read the same files, so any difference found later comes from the
        // operations and not from the input.
        writeProject(dir, ours.world, p.segments, p.samples, p.sources);
        theirs.world.settings = ours.world.settings;
    }
    void build() {
        ours.world.BuildWorld();
        theirs.world.BuildWorld();
    }
    struct Side {
        test::FakeWindow window;
        // Both Worlds get the same second argument as in Project. The window precedes the World
        // here too, because its address goes into the constructor.
        World world{&window, 1};
    };
    // One capture receives the messages of both Worlds. A test that compares their logs has to
    // clear it before each side runs and copy the text out before the other side starts.
    test::LogCapture log;
    TempDir dir;
    Side ours, theirs;
};

// ---------------------------------------------------------------------------------------------
// An 8 MiB call stack, whatever limit the test runner was started with

void runOnStack(std::size_t bytes, const std::function<void()>& work) {
    // The job lives on the caller's stack and the thread gets only its address. That works because
    // the function joins the thread before it returns, so the job outlives its use.
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr failure;
    } job{&work, nullptr};
    pthread_attr_t attributes;
    // The pthread calls return an error code instead of setting errno. An ASSERT leaves this
    // function at once, so a stack that cannot be set up is a test failure and the work never runs
    // on some other stack size.
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    // The lambda captures nothing, which is what allows its conversion to the plain function
    // pointer that pthread_create takes. Everything it needs comes through the argument.
    const auto run = [](void* argument) -> void* {
        auto* j = static_cast<Job*>(argument);
        try {
            (*j->work)();
        } catch (...) {
            // An exception that leaves a thread's start function ends the whole process. It is
            // stored here and thrown again in the calling thread, where the test framework can
            // report it.
            j->failure = std::current_exception();
        }
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    // Joining has to come before job.failure is read: only then has the thread finished writing
    // it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // Thrown last, after the attributes have been destroyed, so a failing job leaves nothing
    // behind.
    if (job.failure) std::rethrow_exception(job.failure);
}

constexpr std::size_t kDefaultStack = 8u << 20;

// =============================================================================================
// Removing loops

TEST(RemovingLoops, ParallelSegmentsLoseOneUnlessBothHoldPopulations) {
    // The cases follow one rule. The second listed segment goes, unless it holds a population and
    // the first does not, in which case the first goes. When both hold one, neither may be removed
    // and the loop stays.
    struct Case {
        const char* name;
        Ids samples, sources;
        Ids left;
    };
    // Segments 1 and 2 both run from node 1 to node 2 (1 is listed first there); 3 continues below.
    const std::vector<Case> cases{
        {"no population", {}, {}, {1, 3}},
        {"population on the first", {1}, {}, {1, 3}},
        {"sample on the second", {2}, {}, {2, 3}},
        {"source on the second", {}, {2}, {2, 3}},
        {"populations on both", {1}, {2}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p({{1, 1, 2}, {2, 1, 2}, {3, 2, 3}}, c.samples, c.sources);
        p.build();
        resizeByRemovingLoops(p.world);
        EXPECT_EQ(p.segmentIds(), c.left);
        EXPECT_EQ(p.drainage().verify(), "");
        // deleteUnkeptSegments goes by this mark. A survivor left with keep false would disappear
        // at the next deletion that did not set the marks again.
        for (const auto& [id, s] : p.drainage().segments) EXPECT_TRUE(s->keep) << id;
    }
}

TEST(RemovingLoops, OneSegmentPerNodeAndRound) {
    // Three segments leave node 1 for node 2: one run drops only the second listed, the next run the
    // third, which is then second.
    Project p({{1, 1, 2}, {2, 1, 2}, {3, 1, 2}, {4, 2, 3}});
    p.build();
    resizeByRemovingLoops(p.world);
    EXPECT_EQ(p.segmentIds(), (Ids{1, 3, 4}));
    resizeByRemovingLoops(p.world);
    EXPECT_EQ(p.segmentIds(), (Ids{1, 4}));
    // Only segment 1 leaves node 1 now, so there is no loop left to open and a further run must
    // change nothing.
    resizeByRemovingLoops(p.world);
    EXPECT_EQ(p.segmentIds(), (Ids{1, 4}));
}

TEST(RemovingLoops, BranchesThatDoNotMeetAgainStay) {
    // Node 1 splits into 1 -> 2 and 1 -> 3 that never join: no loop, nothing removed. A segment
    // removed for an earlier node no longer closes loops for later ones.
    Project tree({{1, 1, 2}, {2, 1, 3}, {3, 2, 4}, {4, 3, 5}});
    tree.build();
    resizeByRemovingLoops(tree.world);
    EXPECT_EQ(tree.segmentIds(), (Ids{1, 2, 3, 4}));

    // Node 1 splits into 1 -> 2 and 1 -> 3, which meet again at node 4: a loop, the second branch's
    // first segment goes; node 4's own split (4 -> 5, 4 -> 6) then lies on no loop.
    Project braid({{1, 1, 2}, {2, 1, 3}, {3, 2, 4}, {4, 3, 4}, {5, 4, 5}, {6, 4, 6}});
    braid.build();
    resizeByRemovingLoops(braid.world);
    EXPECT_EQ(braid.segmentIds(), (Ids{1, 3, 4, 5, 6}));
    // Node 3 lost the segment arriving from node 1 but still carries segment 4, so it stays. Only
    // nodes without any segment go.
    EXPECT_EQ(braid.nodeIds(), (Ids{1, 2, 3, 4, 5, 6}));
}

TEST(RemovingLoops, IsOnLoopFollowsOnlyKeptSegments) {
    // A loop 1 -> 2 -> 3 -> 1, with 3 -> 4 -> 5 leaving it at node 3.
    Project p({{1, 1, 2}, {2, 2, 3}, {3, 3, 1}, {4, 3, 4}, {5, 4, 5}});
    p.build();
    EXPECT_TRUE(isOnLoop(p.seg(1)));
    // The walk comes back to node 3, where segment 4 is listed: a loop through the upper node counts.
    EXPECT_TRUE(isOnLoop(p.seg(4)));
    // The cycle runs through nodes 1, 2 and 3. Segment 5 lies between nodes 4 and 5, neither of
    // them on the cycle, so no way leads back to it.
    EXPECT_FALSE(isOnLoop(p.seg(5)));
    // Without segment 2 the kept ones leave only the open path 3 -> 1 -> 2, and the same question
    // about segment 1 gets the other answer.
    p.seg(2).keep = false;
    EXPECT_FALSE(isOnLoop(p.seg(1)));
}

// =============================================================================================
// Keeping the parts with populations

TEST(DrainageWithSample, KeepsEveryPartThatHoldsAPopulation) {
    // Three separate parts: {1, 2}, {3, 4} and {5}.
    const std::vector<SegmentSpec> net{{1, 1, 2}, {2, 2, 3}, {3, 4, 5}, {4, 6, 5}, {5, 7, 8}};
    struct Case {
        const char* name;
        Ids samples, sources;
        Ids left;
        Ids nodes;
    };
    // Segments 3 and 4 both run into node 5. The sample on 4 must keep 3 as well, so belonging to
    // a part has nothing to do with the direction of flow. Without any population no part is worth
    // keeping and the result is an empty drainage.
    const std::vector<Case> cases{
        {"no population at all", {}, {}, {}, {}},
        {"a sample", {4}, {}, {3, 4}, {4, 5, 6}},
        {"a source", {}, {1}, {1, 2}, {1, 2, 3}},
        {"both kinds", {5}, {2}, {1, 2, 5}, {1, 2, 3, 7, 8}},
        {"two in one part", {3, 4}, {}, {3, 4}, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p(net, c.samples, c.sources);
        p.build();
        resizeToDrainageWithSample(p.world);
        EXPECT_EQ(p.segmentIds(), c.left);
        // Nodes are compared too, because removing a part has to take its nodes along: keeping {3,
        // 4} leaves nodes 4, 5 and 6 and no stray ends of the others.
        EXPECT_EQ(p.nodeIds(), c.nodes);
        EXPECT_EQ(p.drainage().verify(), "");
    }
}

// =============================================================================================
// Trimming free ends

TEST(DeletingUpperMostSeg, RoundsOnAChain) {
    struct Case {
        const char* name;
        int rounds;
        Ids samples;
        Ids left;
    };
    // On five segments each round takes one from either end: 5, 3, 1, 0. A population holds its
    // segment for good, so with a sample on 2 the endless case loses 1 and 5, then 4, then 3, and
    // stops at 2. It has to stop when a round finds nothing, since counting to 2147483647 would
    // not finish in reasonable time.
    const std::vector<Case> cases{
        {"one round takes both ends", 1, {}, {2, 3, 4}},
        {"a sample holds its end", 1, {1}, {1, 2, 3, 4}},
        {"two rounds", 2, {}, {3}},
        {"no rounds", 0, {}, {1, 2, 3, 4, 5}},
        {"negative rounds", -3, {}, {1, 2, 3, 4, 5}},
        {"rounds beyond the chain", 3, {}, {}},
        {"endless rounds end with the network", 2147483647, {2}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p(test::chain(5), c.samples);
        p.build();
        resizeByDeletingUpperMostSeg(p.world, c.rounds);
        EXPECT_EQ(p.segmentIds(), c.left);
        EXPECT_EQ(p.drainage().verify(), "");
    }
}

TEST(DeletingUpperMostSeg, EachRoundJudgesTheNetworkAsItStoodAtItsStart) {
    // On 1 -> 2 -> 3 -> 4 only the two end segments have a free end when the round starts; segment 2
    // gets one only once segment 1 is gone, which is the next round's business.
    Project p(test::chain(3));
    p.build();
    resizeByDeletingUpperMostSeg(p.world, 1);
    EXPECT_EQ(p.segmentIds(), (Ids{2}));
    // Nodes 1 and 4 belonged only to the removed ends. Nodes 2 and 3 stay as the ends of segment
    // 2, which a second round would take.
    EXPECT_EQ(p.nodeIds(), (Ids{2, 3}));
}

TEST(DeletingUpperMostSeg, ConfluencesAndSplitsAreNoFreeEnds) {
    // Headwaters 1 and 2 join at node 3; segment 3 leaves it and splits at node 4 into 4 and 5. Only
    // segments whose end touches nothing else go: 1, 2 (upper ends) and 4, 5 (lower ends).
    Project p({{1, 1, 3}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}, {5, 4, 6}});
    p.build();
    resizeByDeletingUpperMostSeg(p.world, 1);
    EXPECT_EQ(p.segmentIds(), (Ids{3}));
}

// =============================================================================================
// The smallest network joining the populations

TEST(SmallestDrainage, DepthZeroKeepsOnlyThePathsBetweenPopulations) {
    //  1 -1-> 3 -3-> 4 -4-> 5      with 2 -2-> 3 and 6 -5-> 4 joining from the side
    const std::vector<SegmentSpec> net{{1, 1, 3}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}, {5, 6, 4}};
    struct Case {
        const char* name;
        Ids samples, sources;
        Ids left;
    };
    // Two headwaters meet at node 3 and are direct neighbours there, so nothing has to be kept
    // between them and segment 3 goes. Samples and sources count alike: joining 2 and 5 keeps 3,
    // which lies between them, but not 1 or 4.
    const std::vector<Case> cases{
        {"headwater to mouth", {1, 4}, {}, {1, 3, 4}},
        {"two headwaters", {1, 2}, {}, {1, 2}},
        {"sample and source", {2}, {5}, {2, 3, 5}},
        {"three populations", {1, 5}, {4}, {1, 3, 4, 5}},
        {"neighbours", {3, 4}, {}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p(net, c.samples, c.sources);
        p.build();
        resizeSmallestDrainageWithSideSeg(p.world, 0);
        EXPECT_EQ(p.segmentIds(), c.left);
        EXPECT_EQ(p.drainage().verify(), "");
        // All populations here belong to one network, so none may be reported as cut off.
        EXPECT_EQ(notConnectedLines(p.log.text()), std::vector<std::string>{});
        for (const auto& [id, s] : p.drainage().segments) EXPECT_TRUE(s->keep) << id;
    }
}

TEST(SmallestDrainage, SideBranchesGrowFromTheKeptPartAroundTheFirstSource) {
    // A chain 1 ... 9 with a branch 10 -> 11 -> 12 joining at node 6 (segments 10, 11, 12).
    std::vector<SegmentSpec> net = test::chain(9);
    net.push_back({10, 20, 21});
    net.push_back({11, 21, 22});
    net.push_back({12, 22, 6});
    struct Case {
        const char* name;
        int depth;
        Ids left;
    };
    // Populations on 4 and 6, the source on 5 (the first source): kept part 4, 5, 6.
    const std::vector<Case> cases{
        {"depth 0", 0, {4, 5, 6}},
        {"depth 1", 1, {3, 4, 5, 6, 7, 12}},
        {"depth 2", 2, {2, 3, 4, 5, 6, 7, 8, 11, 12}},
        {"deeper than the network", 50, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"negative depth adds nothing", -2, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p(net, {4, 6}, {5});
        p.build();
        resizeSmallestDrainageWithSideSeg(p.world, c.depth);
        EXPECT_EQ(p.segmentIds(), c.left);
        EXPECT_EQ(p.drainage().verify(), "");
    }
}

TEST(SmallestDrainage, APopulationThatReachesNoOtherIsLoggedAndDropped) {
    // A single population, depth 0: nothing to join, so everything goes.
    Project alone(test::chain(4), {2});
    alone.build();
    resizeSmallestDrainageWithSideSeg(alone.world, 0);
    EXPECT_EQ(alone.segmentIds(), Ids{});
    EXPECT_EQ(notConnectedLines(alone.log.text()),
              std::vector<std::string>{"Population of segment 2 is not connected with the others!"});

    // Two separate parts: the populations of each join each other, the lone one in a third part is
    // logged; with a depth the side walk from the first source still keeps its own part.
    Project parts({{1, 1, 2}, {2, 2, 3}, {3, 4, 5}, {4, 6, 7}}, {1, 4}, {2});
    parts.build();
    resizeSmallestDrainageWithSideSeg(parts.world, 1);
    // Segment 3 goes as well, but without a message: it holds no population, so nothing is lost
    // that the user would have to be told about.
    EXPECT_EQ(parts.segmentIds(), (Ids{1, 2}));
    EXPECT_EQ(notConnectedLines(parts.log.text()),
              std::vector<std::string>{"Population of segment 4 is not connected with the others!"});
}

TEST(SmallestDrainage, AVisitedSegmentBeforeTheTargetEndsTheSearchAtOnce) {
    // Node 1 has three segments leaving it, listed 1, 2, 3. Searching from segment 1 through node 1
    // meets 1 itself (nothing), then 2, visited: the search fails there, although 3 is kept.
    Project p({{1, 1, 2}, {2, 1, 3}, {3, 1, 4}});
    p.build();
    // The marks are set by hand from here on, because the walk alone is under test. In an
    // operation they would come from the steps before it.
    p.drainage().setKeep(false);
    p.drainage().setVisited(false);
    p.seg(2).visited = true;
    p.seg(3).keep = true;
    EXPECT_FALSE(searchKept(p.seg(1), Side::Upper, TargetTest::Strict));
    EXPECT_FALSE(p.seg(1).visited);  // it never got past looking at the node
    EXPECT_FALSE(p.seg(1).keep);

    // With 2 not visited, 3 is found and 1 is kept.
    p.seg(2).visited = false;
    // The failed search left segment 1 unvisited, as checked above, so this second one can start
    // without clearing the marks.
    EXPECT_TRUE(searchKept(p.seg(1), Side::Upper, TargetTest::Strict));
    EXPECT_TRUE(p.seg(1).keep);
}

TEST(SmallestDrainage, LooseSearchAlsoStopsAtPopulations) {
    // 1 -> 2 -> 3 -> 4 with only a sample on segment 3: the strict search finds nothing kept, the loose
    // one stops next to 3 and keeps the way there.
    Project p(test::chain(4));
    p.build();
    TSegmentVector& d = p.drainage();
    d.setKeep(false);
    d.setSample(false);
    d.setVisited(false);
    p.seg(3).sample = true;
    EXPECT_FALSE(searchKept(p.seg(1), Side::Lower, TargetTest::Strict));
    // The strict search leaves its visited marks on the segments it went through, and a visited
    // segment ends a search. Without clearing them the loose search would stop at once and not
    // reach segment 3.
    d.setVisited(false);
    EXPECT_TRUE(searchKept(p.seg(1), Side::Lower, TargetTest::Loose));
    EXPECT_TRUE(p.seg(1).keep);
    EXPECT_TRUE(p.seg(2).keep);
    EXPECT_FALSE(p.seg(3).keep);  // the target keeps its marks
    EXPECT_FALSE(p.seg(4).keep);
}

// =============================================================================================
// Marking population segments

TEST(MarkSampleSegments, MarksSamplesAndSourcesAndSkipsPopulationsWithoutSegment) {
    Project p(test::chain(5), {2}, {4});
    p.build();
    // A mark on a segment without population, as an earlier step might leave it. Marking has to
    // clear it as well as set the right ones, otherwise segment 1 would be held like a population
    // segment.
    p.seg(1).sample = true;
    markSampleSegments(p.drainage(), p.world.populations());
    for (const auto& [id, s] : p.drainage().segments) EXPECT_EQ(s->sample, id == 2 || id == 4) << id;
    // A population whose segment was deleted stays in its collection without one.
    deleteSegment(p.world, &p.seg(4));
    EXPECT_EQ(p.world.sourcePopulations->pops[0]->segment, nullptr);
    markSampleSegments(p.drainage(), p.world.populations());
    // Segment 4 is no longer in the drainage, so only 2 can carry the mark. What counts is that
    // the call passes over the population whose segment pointer is null.
    for (const auto& [id, s] : p.drainage().segments) EXPECT_EQ(s->sample, id == 2) << id;
}

// =============================================================================================
// The World operations

TEST(WorldTransformations, DestroyTheDatabaseAndClearTheDemesBeforeDeleting) {
    using Operation = std::function<void(World&)>;
    // These are the forms that take a World. Besides changing the drainage they look after what
    // hangs on it: the state database and the pointers from segments into it.
    const std::vector<std::pair<const char*, Operation>> operations{
        {"loops", [](World& w) { resizeByRemovingLoops(w); }},
        {"sample parts", [](World& w) { resizeToDrainageWithSample(w); }},
        {"upper most", [](World& w) { resizeByDeletingUpperMostSeg(w, 2); }},
        {"smallest", [](World& w) { resizeSmallestDrainageWithSideSeg(w, 1); }},
        {"delete", [](World& w) { deleteSegment(w, w.drainage->findSegment(1)); }},
        {"cut", [](World& w) { resizeFixedLengthSegs(w, 700); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // The network gives each operation something to do: 1 and 2 are parallel for the loop
        // removal, 6 is a separate part without population, 5 has a free lower end, and 3 and 4
        // hold the sample and the source.
        Project p({{1, 1, 2}, {2, 1, 2}, {3, 2, 3}, {4, 3, 4}, {5, 4, 5}, {6, 7, 8}}, {3}, {4});
        p.build();
        p.world.BuildDB();
        ASSERT_TRUE(p.world.stateDB);
        ASSERT_TRUE(p.world.dbFresh);
        operation(p.world);
        EXPECT_FALSE(p.world.stateDB);
        EXPECT_FALSE(p.world.dbFresh);
        EXPECT_EQ(p.drainage().verify(), "");
        for (const auto& [id, s] : p.drainage().segments) {
            // Segments point into the database. Once it is destroyed, a pointer left on a
            // surviving segment would dangle, so both have to be null.
            EXPECT_EQ(s->stateDB, nullptr) << id;
            EXPECT_EQ(s->cellStates, nullptr) << id;
        }
        // A new database fits the new drainage.
        p.world.BuildDB();
        // One cell for each segment shows that the database was made for the new drainage and not
        // carried over from the old size.
        EXPECT_EQ(p.world.stateDB->cells.size(), p.drainage().segments.size());
    }
}

TEST(WorldTransformations, FailuresLeaveTheWorldAsItWas) {
    // Without a drainage.
    Project empty(test::chain(2));
    // This project was never built, so its World has files but no drainage. The cut words its
    // refusal differently from the other operations.
    EXPECT_EQ(message([&] { resizeByRemovingLoops(empty.world); }), "There is no drainage to transform!");
    EXPECT_EQ(message([&] { resizeFixedLengthSegs(empty.world, 1000); }),
              "There is no drainage to cut into segments!");

    // A population file that cannot be read stops the operation before the database goes.
    Project p(test::chain(3), {1});
    p.build();
    p.world.BuildDB();
    // The name is changed after the build, and the operation still trips over it, because it reads
    // the population file itself. That reading has to come first: once the database is gone, a
    // failure could no longer leave the World as it was.
    p.world.settings.initialPopFile = "Missing.txt";
    const std::string failure = message([&] { resizeToDrainageWithSample(p.world); });
    EXPECT_NE(failure.find("Missing.txt"), std::string::npos) << failure;
    EXPECT_TRUE(p.world.stateDB);
    EXPECT_EQ(p.segmentIds(), (Ids{1, 2, 3}));

    // Deleting a segment of another drainage, or none, changes nothing.
    Project other(test::chain(2));
    other.build();
    // Both projects have a segment with id 1. Comparing ids alone would delete the wrong one here,
    // so the segment object itself has to belong to this World's drainage.
    deleteSegment(p.world, &other.seg(1));
    deleteSegment(p.world, nullptr);
    EXPECT_TRUE(p.world.stateDB);
    EXPECT_EQ(p.segmentIds(), (Ids{1, 2, 3}));
}

// =============================================================================================
// The fixed-length cut

// Position a fraction of the way from node a to node b of the fixture (node n at n/100, 46 + n/1000).
std::pair<double, double> along(int a, int b, double fraction) {
    // Worked out in double from the fixture's formula, independent of the code under test.
    // Fraction 0 gives node a and 1 gives node b; along(1, 2, 0.5) is 0.015, 46.0015.
    const double lonA = a / 100.0, latA = 46 + a / 1000.0;
    const double lonB = b / 100.0, latB = 46 + b / 1000.0;
    return {lonA + (lonB - lonA) * fraction, latA + (latB - latA) * fraction};
}

void expectAt(const TSegNode& node, std::pair<double, double> expected) {
    // Latitudes near 46 degrees are floats with steps of 4e-6 degrees.
    EXPECT_NEAR(node.lon, expected.first, 1e-5) << "node " << node.id;
    EXPECT_NEAR(node.lat, expected.second, 1e-5) << "node " << node.id;
}

TEST(FixedLengthCut, A2600MetreSegmentGivesThreePiecesAndCarriesMinus400) {
    // 1 -(2600 m)-> 2, then 2 -(1900 m)-> 3. With the carry of -400 m the second segment stands for
    // 1500 m: one piece ending at node 3 (without the carry it would make two).
    Project p({{1, 1, 2, 2600}, {2, 2, 3, 1900}});
    p.build();
    // After two pieces of 1000 m, 600 m of the first segment remain. That is more than half a
    // length, so a third piece is made and 2600 - 3000 = -400 m carried on. The second segment
    // starts with 1900 - 400 = 1500 m: one piece, and the 500 m left are not more than half, so no
    // second one follows.
    resizeFixedLengthSegs(p.world, 1000);
    TSegmentVector& d = p.drainage();
    ASSERT_EQ(p.segmentIds(), (Ids{1, 2, 3, 4}));
    ASSERT_EQ(p.nodeIds(), (Ids{1, 2, 3, 4, 5}));
    const auto& nodes = d.nodes->nodes;
    expectAt(*nodes.at(1), along(1, 2, 0));
    expectAt(*nodes.at(2), along(1, 2, 1000.0 / 2600));
    // The cut points lie at whole multiples of the length, measured along the input segment. The
    // last piece takes whatever remains, so its lower end is the segment's own end, here node 4 of
    // the new numbering.
    expectAt(*nodes.at(3), along(1, 2, 2000.0 / 2600));
    expectAt(*nodes.at(4), along(1, 2, 1));
    expectAt(*nodes.at(5), along(2, 3, 1));
    for (int32_t id = 1; id <= 4; ++id) {
        const TSegment& s = *d.findSegment(id);
        SCOPED_TRACE(id);
        // Every piece counts as exactly the cut length, whatever stretch it covers: piece 3 spans
        // only 600 m of segment 1, and piece 4 all 1900 m of segment 2. The difference is what the
        // carry accounts for.
        EXPECT_EQ(s.length, 1000.0f);
        EXPECT_EQ(s.fNode->id, id);
        EXPECT_EQ(s.tNode->id, id + 1);
        // The origin points into inputDrainage, the drainage as read. That drainage must therefore
        // live as long as the pieces do.
        EXPECT_EQ(s.origin, p.world.inputDrainage->findSegment(id <= 3 ? 1 : 2));
        EXPECT_FLOAT_EQ(s.lon, s.fNode->lon + (s.tNode->lon - s.fNode->lon) * 0.5f);
        EXPECT_FLOAT_EQ(s.lat, s.fNode->lat + (s.tNode->lat - s.fNode->lat) * 0.5f);
        EXPECT_TRUE(s.keep);
    }
    EXPECT_EQ(d.verify(), "");
    EXPECT_EQ(d.dynamic, nullptr);
}

TEST(FixedLengthCut, EveryBranchStartsFromTheSamePointWithTheSameCarry) {
    // 1 -(2600)-> 2, then node 2 splits into 2 -(1900)-> 3 and 2 -(1900)-> 4: each branch makes one
    // piece from the end of segment 1's last piece to its own end.
    Project p({{1, 1, 2, 2600}, {2, 2, 3, 1900}, {3, 2, 4, 1900}});
    p.build();
    resizeFixedLengthSegs(p.world, 1000);
    TSegmentVector& d = p.drainage();
    ASSERT_EQ(p.segmentIds(), (Ids{1, 2, 3, 4, 5}));
    // The pointers are compared, not the ids: both branches must hang on the one node object where
    // piece 3 ends, or the split would fall apart into separate networks.
    EXPECT_EQ(d.findSegment(4)->fNode, d.findSegment(3)->tNode);
    EXPECT_EQ(d.findSegment(5)->fNode, d.findSegment(3)->tNode);
    expectAt(*d.findSegment(4)->tNode, along(2, 3, 1));
    expectAt(*d.findSegment(5)->tNode, along(2, 4, 1));
    EXPECT_EQ(d.verify(), "");
}

TEST(FixedLengthCut, ShortSegmentsAddToTheNextPiece) {
    // 1 -(400)-> 2 -(1000)-> 3: no piece for the first segment; its 400 m start the next piece, which
    // runs from node 1 to node 3 and leaves 400 m over.
    Project p({{1, 1, 2, 400}, {2, 2, 3, 1000}});
    p.build();
    // 400 m is less than half a length, so the first segment makes no piece and hands its start
    // point and its 400 m on. The second then stands for 1400 m: one piece, 400 m left. Its origin
    // is segment 2, the one in which the piece was completed.
    resizeFixedLengthSegs(p.world, 1000);
    TSegmentVector& d = p.drainage();
    ASSERT_EQ(p.segmentIds(), Ids{1});
    const TSegment& s = *d.findSegment(1);
    expectAt(*s.fNode, along(1, 1, 0));
    expectAt(*s.tNode, along(3, 3, 0));
    EXPECT_EQ(s.origin->id, 2);

    // A single short segment would give no segment at all: an empty drainage is refused, and the one
    // as read stays.
    Project tiny({{1, 1, 2, 400}});
    tiny.build();
    EXPECT_EQ(message([&] { resizeFixedLengthSegs(tiny.world, 1000); }),
              "Cutting the drainage into segments of 1000 meters leaves no segment: its segments are too "
              "short (the longest is 400 meters)!");
    EXPECT_EQ(tiny.segmentIds(), Ids{1});
}

TEST(FixedLengthCut, WalksUpstreamThroughArrivingSegments) {
    // Node 1 is reached first; segment 1 arrives at node 2 from node 3 (3 -> 2), walked upstream from
    // node 2 after 1 -> 2: the piece runs from the far node (3) down to the start.
    Project p({{1, 1, 2, 1000}, {2, 3, 2, 1000}});
    p.build();
    resizeFixedLengthSegs(p.world, 1000);
    TSegmentVector& d = p.drainage();
    ASSERT_EQ(p.segmentIds(), (Ids{1, 2}));
    const TSegment& down = *d.findSegment(1);
    const TSegment& up = *d.findSegment(2);
    EXPECT_EQ(down.origin->id, 1);
    EXPECT_EQ(up.origin->id, 2);
    EXPECT_EQ(up.tNode, down.tNode);  // both end at the copy of node 2
    // The walk went against the flow, but the piece keeps the direction of its input segment: it
    // starts at the copy of node 3 and ends at node 2.
    expectAt(*up.fNode, along(3, 3, 0));
    EXPECT_EQ(d.verify(), "");
}

TEST(FixedLengthCut, CuttingTwiceEqualsCuttingOnceWithTheSecondLength) {
    const std::vector<SegmentSpec> net{{1, 1, 2, 2600}, {2, 2, 3, 1900}, {3, 4, 3, 777}, {4, 3, 5, 5200}};
    Project twice(net);
    twice.build();
    resizeFixedLengthSegs(twice.world, 700);
    // Remembered as an address, so that the check after the second cut can tell the same object
    // from an equal copy.
    TSegmentVector* input = twice.world.inputDrainage.get();
    resizeFixedLengthSegs(twice.world, 1300);
    EXPECT_EQ(twice.world.inputDrainage.get(), input);  // the drainage as read stays the source

    Project once(net);
    once.build();
    resizeFixedLengthSegs(once.world, 1300);
    // The pictures hold exact lengths, positions and origins. Had the second cut started from the
    // 700 m pieces instead of the drainage as read, the nodes and origins would not match.
    EXPECT_EQ(firstDifference(picture(twice.drainage()), picture(once.drainage())), "");
    EXPECT_EQ(firstDifference(picture(*twice.world.inputDrainage), picture(*once.world.inputDrainage)), "");
}

TEST(FixedLengthCut, RefusesLengthsItCannotWorkWith) {
    struct Case {
        const char* name;
        float length;
        std::string failure;
    };
    // Not a number compares false with everything, so a test of the form length <= 0 would let it
    // through; it has to be refused together with 0. The last case asks for 4500 / 0.0001 = 45
    // million pieces, well over the limit of 8388608, which is 2 to the power 23.
    const std::vector<Case> cases{
        {"zero", 0.0f, "The segment length must be greater than 0 meters!"},
        {"negative", -1000.0f, "The segment length must be greater than 0 meters!"},
        {"not a number", std::nanf(""), "The segment length must be greater than 0 meters!"},
        {"infinite", INFINITY, "The segment length must be a finite number of meters!"},
        {"too many pieces", 0.0001f,
         "Cutting the drainage into segments of 0.0001 meters would make more than 8388608 segments!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p({{1, 1, 2, 2600}, {2, 2, 3, 1900}});
        p.build();
        p.world.BuildDB();
        TSegmentVector* before = p.world.drainage.get();
        EXPECT_EQ(message([&] { resizeFixedLengthSegs(p.world, c.length); }), c.failure);
        // The refusal must come before anything is moved: the same drainage object is in place,
        // inputDrainage is still empty and the database stands.
        EXPECT_EQ(p.world.drainage.get(), before);
        EXPECT_EQ(p.world.inputDrainage, nullptr);
        EXPECT_TRUE(p.world.stateDB);
    }
}

TEST(FixedLengthCut, SegmentsWithoutFiniteLengthAreRefused) {
    Project p({{1, 1, 2, 2600}, {2, 2, 3, 1900}});
    p.build();
    // Set directly on the built segment, past any checks made while reading the file, so that the
    // cut's own check is the one that answers.
    p.seg(2).length = std::nanf("");
    EXPECT_EQ(message([&] { resizeFixedLengthSegs(p.world, 1000); }),
              "Segment 2 has no finite length and cannot be cut!");
    p.seg(2).length = INFINITY;
    EXPECT_EQ(message([&] { resizeFixedLengthSegs(p.world, 1000); }),
              "Segment 2 has no finite length and cannot be cut!");
    EXPECT_EQ(p.world.inputDrainage, nullptr);
}

// Segments of length 0 have nothing to cut: an empty drainage would run and write nothing.
TEST(FixedLengthCut, SegmentsTooShortForOnePieceAreRefused) {
    const std::string failure =
        "Cutting the drainage into segments of 1000 meters leaves no segment: its segments are too short "
        "(the longest is 0 meters)!";
    Project p({{1, 1, 2, 0}, {2, 2, 3, 0}});
    p.build();
    EXPECT_EQ(message([&] { resizeFixedLengthSegs(p.world, 1000); }), failure);
    EXPECT_EQ(p.world.inputDrainage, nullptr);
    // The direct call leaves the drainage in place. Through BuildWorld, below, the same failure
    // leaves the World with no drainage at all, so nobody goes on working with an uncut one by
    // mistake.
    EXPECT_EQ(p.drainage().size(), 2);
    p.world.settings.segmentLength = 1000;
    EXPECT_EQ(message([&] { p.world.BuildWorld(); }), failure);
    EXPECT_EQ(p.world.drainage, nullptr);
}

TEST(FixedLengthCut, LengthsFarBeyondFloatStepsStillEnd) {
    // 3e7 pieces of 0.1 m would take the remainder past 2^24 lengths, where subtracting one length no
    // longer changes a float: refused up front instead of running for ever.
    Project p({{1, 1, 2, 3.0e6f}});
    p.build();
    EXPECT_NE(message([&] { resizeFixedLengthSegs(p.world, 0.1f); }).find("would make more than"),
              std::string::npos);
    EXPECT_EQ(p.world.inputDrainage, nullptr);
    // The refused attempt left the drainage usable. At 10 m the same segment gives 3000000 / 10 =
    // 300000 pieces, below the limit.
    resizeFixedLengthSegs(p.world, 10);
    EXPECT_EQ(p.drainage().size(), 300000);
}

TEST(FixedLengthCut, PopulationsAreReadAgainAgainstTheCutDrainage) {
    Project p({{1, 1, 2, 2600}, {2, 2, 3, 1900}}, {1}, {2});
    p.build();
    // Before the cut the ids in the population files mean input segments.
    ASSERT_EQ(p.world.getSamplePopulations()->pops[0]->segment, &p.seg(1));
    resizeFixedLengthSegs(p.world, 1000);
    // The collections pointed to segments of the uncut drainage, so the cut drops them and the
    // getters read the files anew.
    EXPECT_EQ(p.world.samplePopulations, nullptr);
    EXPECT_EQ(p.world.sourcePopulations, nullptr);
    EXPECT_EQ(p.world.getSamplePopulations()->pops[0]->segment, &p.seg(1));
    // The id in the file now means a piece. Input segment 1 became pieces 1 to 3, so source
    // segment 2 is the middle of the old segment 1 and no longer the old segment 2.
    EXPECT_EQ(p.world.getSourcePopulations()->pops[0]->segment, &p.seg(2));
    EXPECT_EQ(p.seg(1).owner, p.world.drainage.get());
}

// =============================================================================================
// BuildWorld with a segment length

TEST(BuildWorldCut, CutsTheDrainageAndKeepsTheOneAsRead) {
    Project p({{1, 1, 2, 2600}, {2, 2, 3, 1900}, {3, 3, 4, 3000}});
    p.world.settings.segmentLength = 1000;
    p.build();
    ASSERT_TRUE(p.world.inputDrainage);
    EXPECT_EQ(p.world.inputDrainage->size(), 3);
    // With 1000 m the first segment gives 3 pieces and carries -400; the second, 1500 m, gives 1
    // and carries 500; the third, 3500 m, gives 3. Together 7.
    EXPECT_EQ(p.drainage().size(), 7);
    EXPECT_EQ(p.drainage().verify(), "");
    EXPECT_FALSE(p.world.stateDB);
    const std::string log = p.log.text();
    EXPECT_NE(log.find("Build world done (Duration: "), std::string::npos) << log;
    EXPECT_NE(log.find("; Segments: 7; 1000 meter)\n"), std::string::npos) << log;

    p.world.BuildDB();
    EXPECT_EQ(p.world.stateDB->cells.size(), 7u);

    // Building again reads the files afresh and cuts again.
    p.world.settings.segmentLength = 2000;
    p.build();
    EXPECT_EQ(p.world.inputDrainage->size(), 3);
    // With 2000 m the first gives 1 piece and carries 600; the second, 2500 m, gives 1 and carries
    // 500; the third, 3500 m, gives 2 because 1500 m is more than half a length. Cutting the seven
    // old pieces again would not keep three input segments.
    EXPECT_EQ(p.drainage().size(), 4);
    // The database made for the seven pieces must not survive into a drainage of four.
    EXPECT_FALSE(p.world.stateDB);
}

TEST(BuildWorldCut, ZeroKeepsTheDrainageAsReadAndANegativeLengthIsRefused) {
    Project p({{1, 1, 2, 2600}, {2, 2, 3, 1900}});
    p.world.settings.segmentLength = 0;
    p.build();
    EXPECT_EQ(p.world.inputDrainage, nullptr);
    EXPECT_EQ(p.drainage().size(), 2);
    const std::string log = p.log.text();
    EXPECT_NE(log.find("; Segments: 2)\n"), std::string::npos) << log;
    // The length is part of the log line only when a cut took place, so its absence tells a reader
    // that the segments are those of the file.
    EXPECT_EQ(log.find("meter"), std::string::npos) << log;

    for (const float length : {-1000.0f, std::nanf("")}) {
        p.world.settings.segmentLength = length;
        EXPECT_EQ(message([&] { p.world.BuildWorld(); }),
                  "The segment length must be greater than 0 meters!");
        // The World held a built drainage before this call. A refused length still leaves it with
        // none, so the result of an earlier build cannot pass for the new one.
        EXPECT_EQ(p.world.drainage, nullptr);
        EXPECT_EQ(p.world.inputDrainage, nullptr);
    }
}

TEST(BuildWorldCut, DynamicMapsNameInputSegmentsAndReachEveryPieceCutFromThem) {
    // Four input segments of 3000 m cut into 1000 m: input segment k gives pieces 3k-2 ... 3k.
    Project p(withLength(test::chain(4), 3000), {}, {1});
    p.dir.write("env.txt", "5 ice.txt\n");
    // The 2 names a segment of the input file, not a piece. Together with the 5 in env.txt it
    // makes input segment 2 uninhabitable from generation 5 on, as the checks below spell out.
    p.dir.write("ice.txt", "ice\n0\n2\n");
    p.world.settings.dynamicEnvironment = true;
    p.world.settings.dynamicEnvFile = "env.txt";
    p.world.settings.segmentLength = 1000;
    test::useSmallSettings(p.world, 20);
    p.build();
    ASSERT_EQ(p.drainage().size(), 12);
    EXPECT_EQ(p.drainage().dynamic, nullptr);
    ASSERT_TRUE(p.world.inputDrainage->dynamic);
    // The dynamic maps stay with the drainage as read, while the questions below are asked about
    // pieces. The link from one to the other is the piece's origin.
    const TDynamicVector& dynamic = *p.world.inputDrainage->dynamic;
    for (int32_t id = 1; id <= 12; ++id) {
        // Whole-number division: pieces 1 to 3 give 1, 4 to 6 give 2, 10 to 12 give 4.
        EXPECT_EQ(p.seg(id).origin->id, (id + 2) / 3) << id;
        EXPECT_TRUE(dynamic.presentAt(p.seg(id), 4)) << id;
        EXPECT_EQ(dynamic.presentAt(p.seg(id), 5), id < 4 || id > 6) << id;
    }

    // In the demography the pieces of input segment 2 are empty from generation 5 on.
    p.world.BuildDB();
    p.world.SimulateDemography();
    for (int32_t id = 4; id <= 6; ++id) {
        for (int32_t g = 5; g <= 20; ++g) EXPECT_EQ(sizeAt(p.seg(id), g), 0) << id << " at " << g;
        EXPECT_FALSE(p.seg(id).keep) << id;
    }
    // Piece 1 belongs to input segment 1, which holds the source and stays habitable. This makes
    // sure the zeros above come from the map and not from a population that died out everywhere.
    EXPECT_GT(sizeAt(p.seg(1), 20), 0);
}

// =============================================================================================
// Saving

bool sameToSixDigits(float a, float b) {
    char left[32], right[32];
    // Six significant digits always survive a trip through a float and back, so a saved and reread
    // value must give the same text even when its last bits differ. A fixed tolerance would suit
    // either coordinates or lengths, not both.
    std::snprintf(left, sizeof left, "%.6g", static_cast<double>(a));
    std::snprintf(right, sizeof right, "%.6g", static_cast<double>(b));
    return std::string(left) == right;
}

TEST(SaveDrainage, ACutDrainageSavedAndBuiltAgainIsTheSameNetwork) {
    Project p({{1, 1, 2, 2600}, {2, 2, 3, 1900}, {3, 4, 3, 777}, {4, 3, 5, 5200}, {5, 6, 5, 1234.5f}});
    p.world.settings.segmentLength = 700;
    p.build();
    TempDir saved;
    saveDrainage(p.drainage(), saved.file("Nodes.txt"), saved.file("Segments.txt"));

    test::FakeWindow window;
    World again(&window, 1);
    again.settings.nodeFile = "Nodes.txt";
    again.settings.segmentFile = "Segments.txt";
    // The settings above hold bare names, so the folder has to be switched before the build;
    // otherwise the files of the first project would be read.
    projectFolder = saved.folder();
    again.BuildWorld();
    const TSegmentVector& a = p.drainage();
    const TSegmentVector& b = *again.drainage;
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.nodes->nodes.size(), b.nodes->nodes.size());
    for (const auto& [id, node] : a.nodes->nodes) {
        const TSegNode* other = b.nodes->find(id);
        ASSERT_NE(other, nullptr) << id;
        EXPECT_TRUE(sameToSixDigits(node->lon, other->lon) && sameToSixDigits(node->lat, other->lat)) << id;
        // The order of the lists is compared too, because the walks take the segments of a node in
        // that order. A saved network with another order could be transformed differently.
        EXPECT_EQ(idsOf(node->fromSegments), idsOf(other->fromSegments)) << id;
        EXPECT_EQ(idsOf(node->toSegments), idsOf(other->toSegments)) << id;
    }
    for (const auto& [id, s] : a.segments) {
        const TSegment* other = b.findSegment(id);
        ASSERT_NE(other, nullptr) << id;
        EXPECT_EQ(s->fNode->id, other->fNode->id) << id;
        EXPECT_EQ(s->tNode->id, other->tNode->id) << id;
        EXPECT_TRUE(sameToSixDigits(s->length, other->length)) << id;
        EXPECT_TRUE(sameToSixDigits(s->lon, other->lon) && sameToSixDigits(s->lat, other->lat)) << id;
        EXPECT_EQ(idsOf(s->neighbours), idsOf(other->neighbours)) << id;
        EXPECT_EQ(s->neighbourKind, other->neighbourKind) << id;
        EXPECT_EQ(s->backIndex, other->backIndex) << id;
    }
    EXPECT_EQ(b.verify(), "");
}

TEST(SaveDrainage, ReplacesExistingFilesWholeAndLeavesNothingElse) {
    Project p(test::chain(3));
    p.build();
    TempDir target;
    target.write("Nodes.txt", "old nodes");
    target.write("Segments.txt", "old segments");
    ::chmod(target.file("Nodes.txt").c_str(), 0640);
    // Nodes.txt was given mode 0640 just before, so the check at the end can tell whether
    // replacing a file keeps its permissions.
    saveDrainage(p.drainage(), target.file("Nodes.txt"), target.file("Segments.txt"));

    std::ostringstream nodes, segments;
    writeNodes(nodes, *p.drainage().nodes);
    writeSegments(segments, p.drainage());
    // The date line may have ticked between the two writes; compare everything else.
    const auto withoutDate = [](const std::string& text) {
        // Drops everything from the date to the end of its line. If the text has no date, the
        // second substr gets a position past the end and throws, so a missing date line fails the
        // test rather than going unnoticed.
        const auto from = text.find("Date: ");
        return text.substr(0, from) + text.substr(text.find('\n', from));
    };
    EXPECT_EQ(withoutDate(test::readFile(target.file("Nodes.txt"))), withoutDate(nodes.str()));
    EXPECT_EQ(withoutDate(test::readFile(target.file("Segments.txt"))), withoutDate(segments.str()));
    // A set, because a directory is listed in no particular order. Any extra name would be a
    // temporary file left over.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(target.path())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"Nodes.txt", "Segments.txt"}));
    struct stat status {};
    ASSERT_EQ(::stat(target.file("Nodes.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(SaveDrainage, AFileThatCannotBeWrittenLeavesTheOldFilesWhole) {
    Project p(test::chain(3));
    p.build();
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> nodeFile;
        std::function<std::string(const TempDir&)> segmentFile;
        std::string failing;  // the name in the message
    };
    // Makes a function that places a name in a folder, since each case gets its own new folder
    // only inside the loop. The captured pointer stays valid because the names are string
    // literals.
    const auto plain = [](const char* name) { return [name](const TempDir& d) { return d.file(name); }; };
    const std::vector<Case> cases{
        {"node file is a folder", plain("Folder"), plain("Segments.txt"), "Folder"},
        {"segment file is a folder", plain("Nodes.txt"), plain("Folder"), "Folder"},
        {"segment folder missing", plain("Nodes.txt"), plain("missing/Segments.txt"), "missing/Segments.txt"},
        {"node folder missing", plain("missing/Nodes.txt"), plain("Segments.txt"), "missing/Nodes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir target;
        target.write("Nodes.txt", "old nodes");
        target.write("Segments.txt", "old segments");
        std::filesystem::create_directory(target.path() / "Folder");
        const std::string nodeFile = c.nodeFile(target);
        const std::string segmentFile = c.segmentFile(target);
        EXPECT_EQ(message([&] { saveDrainage(p.drainage(), nodeFile, segmentFile); }),
                  "File '" + target.file(c.failing) + "' could not be written!");
        // The node file could be written in the second and third case, yet it must still hold the
        // old text. So neither file may be replaced before both new ones are complete; otherwise
        // nodes and segments of different networks would lie side by side.
        EXPECT_EQ(test::readFile(target.file("Nodes.txt")), "old nodes");
        EXPECT_EQ(test::readFile(target.file("Segments.txt")), "old segments");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(target.path()))
            ++entries;
        // The three are Nodes.txt, Segments.txt and the folder named Folder. The count also shows
        // that the missing folder was not created.
        EXPECT_EQ(entries, 3u);  // no temporary file left
    }
}

TEST(SaveDrainage, AnEmptyDrainageReplacesNothing) {
    Project p(test::chain(2));
    p.build();
    // Clearing all keep marks and deleting by them is the shortest way to a drainage without
    // segments.
    p.drainage().setKeep(false);
    p.drainage().deleteUnkeptSegments();
    TempDir target;
    target.write("Nodes.txt", "old nodes");
    target.write("Segments.txt", "old segments");
    EXPECT_THROW(saveDrainage(p.drainage(), target.file("Nodes.txt"), target.file("Segments.txt")),
                 TException);
    EXPECT_EQ(test::readFile(target.file("Nodes.txt")), "old nodes");
    EXPECT_EQ(test::readFile(target.file("Segments.txt")), "old segments");
}

TEST(SaveDrainage, SavingThroughALinkReplacesTheFileItNames) {
    Project p(test::chain(2));
    p.build();
    TempDir target;
    target.write("real-nodes.txt", "old nodes");
    std::filesystem::create_symlink(target.file("real-nodes.txt"), target.path() / "Nodes.txt");
    saveDrainage(p.drainage(), target.file("Nodes.txt"), target.file("Segments.txt"));
    // Renaming a new file over the link itself would turn it into an ordinary file and leave the
    // real one old. The link must stay, and the new text must arrive where it points.
    EXPECT_TRUE(std::filesystem::is_symlink(target.path() / "Nodes.txt"));
    EXPECT_NE(test::readFile(target.file("real-nodes.txt")).find("NodeID\tLon\tLat"), std::string::npos);
}

// =============================================================================================
// The explicit-stack walks against the recursive forms

TEST(ReferenceRecursion, WholeOperationsGiveTheSameDrainages) {
    // A constant seed gives the same projects on every run with the same standard library, so the
    // round number in the trace is enough to find a failing case again.
    std::mt19937 rng(4242);
    for (int round = 0; round < 250; ++round) {
        const RandomProject random = randomProject(rng);
        // The six kinds take turns, so each gets 41 or 42 of the 250 rounds. Rounds, depth and
        // lengths are drawn every time, needed or not, and their ranges include 0 and -1 as the
        // cases with nothing to do.
        const int kind = round % 6;
        const int32_t rounds = std::uniform_int_distribution<int32_t>(-1, 6)(rng);
        const int32_t depth = std::uniform_int_distribution<int32_t>(-1, 5)(rng);
        const float lengths[] = {250, 700, 1000, 1700, 3333.3f};
        const float first = lengths[std::uniform_int_distribution<int>(0, 4)(rng)];
        const float second = lengths[std::uniform_int_distribution<int>(0, 4)(rng)];
        SCOPED_TRACE("round " + std::to_string(round) + " kind " + std::to_string(kind));

        Twins twins(random);
        twins.build();
        World& ours = twins.ours.world;
        World& theirs = twins.theirs.world;
        // These references hold only until a cut: it sets the drainage as read aside and puts a
        // new one in its place. The comparisons at the end of the round therefore ask each World
        // again.
        TSegmentVector& a = *ours.drainage;
        TSegmentVector& b = *theirs.drainage;
        std::vector<std::string> oursLog, theirsLog;
        const auto logged = [&](std::vector<std::string>& into, const std::function<void()>& work) {
            twins.log.clear();
            work();
            into = notConnectedLines(twins.log.text());
        };
        switch (kind) {
            case 0:
                logged(oursLog, [&] { resizeByRemovingLoops(a, ours.populations()); });
                logged(theirsLog, [&] { reference::resizeByRemovingLoops(b, theirs.populations()); });
                break;
            case 1:
                logged(oursLog, [&] { resizeToDrainageWithSample(a, ours.populations()); });
                logged(theirsLog, [&] { reference::resizeToDrainageWithSample(b, theirs.populations()); });
                break;
            case 2:
                logged(oursLog, [&] { resizeByDeletingUpperMostSeg(a, ours.populations(), rounds); });
                logged(theirsLog,
                       [&] { reference::resizeByDeletingUpperMostSeg(b, theirs.populations(), rounds); });
                break;
            case 3:
                logged(oursLog, [&] { resizeSmallestDrainageWithSideSeg(a, ours.populations(), depth); });
                logged(theirsLog,
                       [&] { reference::resizeSmallestDrainageWithSideSeg(b, theirs.populations(), depth); });
                break;
            case 4:
                logged(oursLog, [&] { resizeFixedLengthSegs(ours, first); });
                logged(theirsLog, [&] { reference::resizeFixedLengthSegs(theirs, first); });
                break;
            default:
                logged(oursLog, [&] {
                    resizeFixedLengthSegs(ours, first);
                    resizeFixedLengthSegs(ours, second);
                });
                logged(theirsLog, [&] {
                    reference::resizeFixedLengthSegs(theirs, first);
                    reference::resizeFixedLengthSegs(theirs, second);
                });
                break;
        }
        ASSERT_EQ(firstDifference(picture(*ours.drainage), picture(*theirs.drainage)), "");
        if (ours.inputDrainage || theirs.inputDrainage) {
            // Only the two kinds that cut have an input drainage, and then both sides must have
            // one. Its picture has to match as well, since a cut may not alter what it started
            // from.
            ASSERT_TRUE(ours.inputDrainage && theirs.inputDrainage);
            ASSERT_EQ(firstDifference(picture(*ours.inputDrainage), picture(*theirs.inputDrainage)), "");
        }
        ASSERT_EQ(oursLog, theirsLog);
        ASSERT_EQ(ours.drainage->verify(), "");
    }
}

// Each walk on its own, started from random marks, which reach states no whole operation leaves.
TEST(ReferenceRecursion, SingleWalksFromRandomMarksDoTheSame) {
    std::mt19937 rng(99);
    for (int round = 0; round < 600; ++round) {
        const RandomProject random = randomProject(rng);
        const int walk = round % 5;
        SCOPED_TRACE("round " + std::to_string(round) + " walk " + std::to_string(walk));
        Twins twins(random);
        twins.build();
        TSegmentVector& a = *twins.ours.world.drainage;
        TSegmentVector& b = *twins.theirs.world.drainage;
        markSampleSegments(a, twins.ours.world.populations());
        reference::markSampleSegments(b, twins.theirs.world.populations());
        const int percent = std::uniform_int_distribution<int>(0, 100)(rng);
        for (auto& [id, s] : a.segments) {
            TSegment& t = *b.findSegment(id);
            // Each mark is drawn once and given to both segments, so the twins start alike. With 0
            // percent no segment is kept and with 100 all are, as the draw runs from 0 to 99.
            s->keep = t.keep = std::uniform_int_distribution<int>(0, 99)(rng) < percent;
            s->visited = t.visited = std::uniform_int_distribution<int>(0, 9)(rng) == 0;
            s->sample = t.sample = std::uniform_int_distribution<int>(0, 4)(rng) == 0;
        }
        auto it = a.segments.begin();
        // A random project has at least one segment, so size() - 1 is never negative and the step
        // stays inside the container.
        std::advance(it, std::uniform_int_distribution<int>(0, a.size() - 1)(rng));
        TSegment& start = *it->second;
        TSegment& twin = *b.findSegment(start.id);
        const Side side = std::uniform_int_distribution<int>(0, 1)(rng) ? Side::Upper : Side::Lower;
        const TargetTest test =
            std::uniform_int_distribution<int>(0, 1)(rng) ? TargetTest::Strict : TargetTest::Loose;
        const int32_t depth = std::uniform_int_distribution<int32_t>(-1, 4)(rng);
        switch (walk) {
            case 0:
                EXPECT_EQ(isOnLoop(start), reference::isOnLoop(twin));
                break;
            case 1:
                // The walk is begun at a segment not yet kept, whatever the draw gave it, and on
                // both sides alike. The same is done for linkToKept below.
                start.keep = twin.keep = false;
                keepConnected(start);
                reference::keepConnected(twin);
                break;
            case 2:
                EXPECT_EQ(searchKept(start, side, test), reference::searchKept(twin, side, test));
                break;
            case 3:
                start.keep = twin.keep = false;
                twins.log.clear();
                linkToKept(start);
                {
                    // Both walks write to the one capture, so the first log has to be copied out
                    // before it is cleared for the second.
                    const std::vector<std::string> oursLog = notConnectedLines(twins.log.text());
                    twins.log.clear();
                    reference::linkToKept(twin);
                    EXPECT_EQ(oursLog, notConnectedLines(twins.log.text()));
                }
                break;
            default:
                addSideSegments(start, depth);
                reference::addSideSegments(twin, depth);
                break;
        }
        // Return values alone would say little. The pictures include the visited and keep marks of
        // all segments, so the two forms must also have gone through the same segments.
        ASSERT_EQ(firstDifference(picture(a), picture(b)), "");
    }
}

// =============================================================================================
// Drainages far longer than any call stack

// 1 -> 2 -> ... -> n + 1, each segment 1000 m, and with `bypass` one more segment from node 1
// straight to the mouth, which makes the whole chain one loop.
std::vector<SegmentSpec> longChain(int n, bool bypass) {
    std::vector<SegmentSpec> segments = test::chain(n);
    // It is listed after segment 1 at node 1, which makes it the second branch there and so the
    // one that loop removal takes.
    if (bypass) segments.push_back({n + 1, 1, n + 1, 1000});
    return segments;
}

TEST(LongDrainagesAtScale, AChainGoesThroughEveryOperation) {
    const int n = kBig;
    const int middle = n / 2;
    struct Case {
        const char* name;
        bool bypass;
        Ids samples, sources;
        std::function<void(World&)> operation;
        std::function<void(const Project&, const std::string& log)> check;
    };
    // Each case states its network, populations, operation and result. For the trimming, n rounds
    // are ample: the sample sits in the middle, and with one segment lost at either end per round
    // the chain is down to it after about n / 2 rounds.
    const std::vector<Case> cases{
        {"loops",
         true,
         {},
         {},
         [](World& w) { resizeByRemovingLoops(w); },
         [n](const Project& p, const std::string&) {
             EXPECT_EQ(p.world.drainage->size(), n);
             EXPECT_EQ(p.world.drainage->findSegment(n + 1), nullptr);
         }},
        {"sample parts",
         true,
         {middle},
         {},
         [](World& w) { resizeToDrainageWithSample(w); },
         [n](const Project& p, const std::string&) { EXPECT_EQ(p.world.drainage->size(), n + 1); }},
        {"upper most",
         false,
         {middle},
         {},
         [n](World& w) { resizeByDeletingUpperMostSeg(w, n); },
         [middle](const Project& p, const std::string&) { EXPECT_EQ(p.segmentIds(), Ids{middle}); }},
        {"smallest, depth 0",
         true,
         {1, n},
         {middle},
         [](World& w) { resizeSmallestDrainageWithSideSeg(w, 0); },
         [n, middle](const Project& p, const std::string& log) {
             const TSegmentVector& d = *p.world.drainage;
             // The bypass gives a second way from one end of the chain to the other, so the check
             // asks only for the three population segments and leaves open which other segments
             // join them.
             EXPECT_TRUE(d.findSegment(1) && d.findSegment(n) && d.findSegment(middle));
             EXPECT_EQ(notConnectedLines(log), std::vector<std::string>{});
         }},
        {"smallest, deep sides",
         false,
         {middle + 1},
         {middle},
         [n](World& w) { resizeSmallestDrainageWithSideSeg(w, n); },
         [n](const Project& p, const std::string&) { EXPECT_EQ(p.world.drainage->size(), n); }},
        {"cut",
         true,
         {},
         {},
         [](World& w) { resizeFixedLengthSegs(w, 700); },
         [n](const Project& p, const std::string&) {
             // There are n + 1 segments of 1000 m, and a cut at 700 m makes more pieces than that
             // overall. An exact number is left out; the untouched input is counted exactly below.
             EXPECT_GT(p.world.drainage->size(), n);
             EXPECT_EQ(p.world.inputDrainage->size(), n + 1);
         }},
        {"delete",
         false,
         {},
         {},
         [middle](World& w) { deleteSegment(w, w.drainage->findSegment(middle)); },
         [n](const Project& p, const std::string&) { EXPECT_EQ(p.world.drainage->size(), n - 1); }},
    };
    // The two networks are written once and shared by the cases, since the files are large. Only
    // the population files change from case to case, and each case builds again from them.
    Project plain(longChain(n, false));
    Project bypassed(longChain(n, true));
    test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project& p = c.bypass ? bypassed : plain;
        // Two projects exist at the same time and projectFolder is global, so it has to point to
        // the one in use before its files are read.
        projectFolder = p.dir.folder();
        p.setPopulations(c.samples, c.sources);
        p.build();
        log.clear();
        // Only the operation runs on the limited stack. Building before it and checking after it
        // stay in the test's own thread.
        runOnStack(kDefaultStack, [&] { c.operation(p.world); });
        c.check(p, log.text());
        EXPECT_EQ(p.drainage().verify(), "");
        // ASSERT stops at the first unmarked segment. EXPECT could print several hundred thousand
        // failures.
        for (const auto& [id, s] : p.drainage().segments) ASSERT_TRUE(s->keep) << id;
    }
}

// A random dendritic drainage: mostly long chains (each node drains into the one before it), now and
// then a branch into any earlier node, a few segments that close loops; ids shuffled.
RandomProject bigDendritic(int n, std::mt19937& rng) {
    RandomProject p;
    Ids ids;
    for (int i = 1; i <= n + 5; ++i) ids.push_back(i);
    std::shuffle(ids.begin(), ids.end(), rng);
    std::uniform_int_distribution<int> length(100, 3000);
    for (int k = 2; k <= n + 1; ++k) {
        // One node in fifty picks any earlier node as its outlet and the others follow the node
        // before them. All nodes thus hang together in one tree, in which no population is cut off
        // from the others.
        const int parent = std::uniform_int_distribution<int>(0, 49)(rng) != 0
                               ? k - 1
                               : std::uniform_int_distribution<int>(1, k - 1)(rng);
        p.segments.push_back(
            {ids[static_cast<std::size_t>(k - 2)], k, parent, static_cast<float>(length(rng))});
    }
    for (int i = 0; i < 5; ++i) {
        std::uniform_int_distribution<int> node(1, n + 1);
        const int a = node(rng);
        const int b = node(rng);
        // Running from the higher node number to the lower, like the tree segments, the extra ones
        // make branches that meet again but no circular flow. Equal draws give a segment from a
        // node to itself. Their ids are the last five of the shuffled list, which the tree
        // segments have not used.
        p.segments.push_back({ids[static_cast<std::size_t>(n + i)], std::max(a, b), std::min(a, b), 1500});
    }
    p.samples = pickDistinct(rng, ids, 20);
    p.sources = pickDistinct(rng, ids, 2);
    return p;
}

TEST(LongDrainagesAtScale, ARandomDendriticDrainageGoesThroughEveryOperation) {
    std::mt19937 rng(31337);
    const RandomProject random = bigDendritic(kBig, rng);
    const std::vector<std::pair<const char*, std::function<void(World&)>>> operations{
        {"loops", [](World& w) { resizeByRemovingLoops(w); }},
        {"sample parts", [](World& w) { resizeToDrainageWithSample(w); }},
        {"upper most", [](World& w) { resizeByDeletingUpperMostSeg(w, 1000000); }},
        {"smallest, depth 0", [](World& w) { resizeSmallestDrainageWithSideSeg(w, 0); }},
        {"smallest, depth 20", [](World& w) { resizeSmallestDrainageWithSideSeg(w, 20); }},
        {"cut", [](World& w) { resizeFixedLengthSegs(w, 2000); }},
        {"cut twice",
         [](World& w) {
             resizeFixedLengthSegs(w, 2000);
             resizeFixedLengthSegs(w, 3000);
         }},
    };
    Project p(random.segments, random.samples, random.sources);
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // Built anew for each operation, so that each starts from the whole network and not from
        // what the one before it left.
        p.build();
        runOnStack(kDefaultStack, [&] { operation(p.world); });
        EXPECT_GT(p.drainage().size(), 0);
        EXPECT_EQ(p.drainage().verify(), "");
        for (const auto& [id, s] : p.drainage().segments) ASSERT_TRUE(s->keep) << id;
        // Every population segment of the source network survives the reshaping ones.
        if (!p.world.inputDrainage) {
            for (const auto& pop : p.world.getSamplePopulations()->pops)
                EXPECT_NE(pop->segment, nullptr) << pop->name;
        }
    }
}

}  // namespace
}  // namespace vandrel
