// River geometry: distances, lengths and middles of segments, the nearest segment, paths and
// distances along the river, and the sample distance file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ExactDrainage.h"
#include "core/World.h"
#include "core/WorldOperations.h"
#include "network/Drainage.h"
#include "network/Geography.h"
#include "network/Population.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"

namespace vandrel {
namespace {

using test::ExactNode;
using test::ExactSegment;

// Expected values from an independent rendering of the same rounding steps (Python, float32 by
// struct packing, double arithmetic).
TEST(GreatCircleDistance, MatchesTheRoundedHaversine) {
    struct Case {
        GeoPosition a, b;
        double metres;
    };
    const Case cases[] = {
        {{0, 0}, {0, 1}, 111194.92580973778},
        {{0, 0}, {1, 0}, 111194.92580973778},
        {{7.5f, 46.2f}, {8.1f, 47.3f}, 130576.40465720245},
        {{-70.5f, -33.4f}, {-58.4f, -34.6f}, 1122694.493906164},
        {{0, 0}, {180, 0}, 20015086.79602057},  // the antipode stays defined
        {{0.5f, 0.01f}, {0.5f, 0}, 1111.9492604640566},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.lon << "," << c.a.lat << " - " << c.b.lon << "," << c.b.lat);
        // The tolerance is relative: about 0.1 mm for one degree (111194.9 m) and 2 cm for the
        // half circle. Swapping the positions, by contrast, must not change even the last bit.
        EXPECT_NEAR(static_cast<double>(greatCircleDistance(c.a, c.b)), c.metres, c.metres * 1e-9);
        EXPECT_EQ(greatCircleDistance(c.a, c.b), greatCircleDistance(c.b, c.a));
    }
}

TEST(GreatCircleDistance, APositionAndItselfAreZeroApart) {
    for (const GeoPosition p :
         {GeoPosition{0, 0}, GeoPosition{7.43f, 46.95f}, GeoPosition{-120.5f, -45.25f}}) {
        EXPECT_EQ(greatCircleDistance(p, p), 0.0L);
    }
}

class GeographyWorld : public testing::Test {
protected:
    test::FakeWindow window;
    World world{&window, 1};
    test::TempDir dir;

    // Nodes are given as id, longitude, latitude, and segments as id, upper node, lower node,
    // length, then longitude and latitude of the middle. A second call in one test replaces the
    // drainage, so pointers obtained from seg() before it must not be used afterwards.
    void build(const std::vector<ExactNode>& nodes, const std::vector<ExactSegment>& segments) {
        test::writeExactDrainage(dir, world, nodes, segments);
        world.BuildWorld();
    }
    TSegment* seg(int id) const { return world.drainage->findSegment(id); }
};

TEST_F(GeographyWorld, SegmentMiddlesAndLengthsComeFromTheNodes) {
    // (-1 marks an unset node position, so the western nodes keep clear of it.)
    build({{1, 0, 0}, {2, 0, 2}, {3, -3, -2}, {4, -5, -4}}, {{1, 1, 2, 0, 9, 9}, {2, 3, 4, 5, 0, 0}});
    // The middles from the file are overwritten by the mean of the two nodes: segment 2 goes from
    // 0, 0 to (-3 - 5) / 2 = -4 and (-2 - 4) / 2 = -3.
    segmentPositionsFromNodes(*world.drainage);
    EXPECT_EQ(seg(1)->lon, 0.0f);
    EXPECT_EQ(seg(1)->lat, 1.0f);
    EXPECT_EQ(seg(2)->lon, -4.0f);
    EXPECT_EQ(seg(2)->lat, -3.0f);

    // This must follow the step above, because a length is the distance from upper node to middle
    // plus that from middle to lower node. For segment 1 that is 2 * 111194.93 m; floats of this
    // size are 1/64 m apart, hence the tolerance.
    segmentLengthsFromGeography(*world.drainage);
    EXPECT_NEAR(seg(1)->length, 222389.85f, 0.02f);
    const auto expected = greatCircleDistance({-3, -2}, {-4, -3}) + greatCircleDistance({-5, -4}, {-4, -3});
    EXPECT_EQ(seg(2)->length, static_cast<float>(expected));
}

TEST_F(GeographyWorld, LengthsUseTheMiddleAsItStandsNotTheNodesMean) {
    // A bent segment: its middle lies off the straight line between its nodes.
    build({{1, 0, 0}, {2, 0, 2}}, {{1, 1, 2, 0, 1, 1}});
    // Without a preceding segmentPositionsFromNodes the middle stays at 1, 1. The two halves then
    // make about 314 km, where the mean of the nodes, 0, 1, would give 222 km.
    segmentLengthsFromGeography(*world.drainage);
    const auto expected = greatCircleDistance({0, 0}, {1, 1}) + greatCircleDistance({0, 2}, {1, 1});
    EXPECT_EQ(seg(1)->length, static_cast<float>(expected));
}

TEST_F(GeographyWorld, APositionOnASharedNodeGoesToTheSmallerSegId) {
    struct Case {
        int upstreamId, downstreamId;
    };
    // The smaller id is once upstream and once downstream, so neither the direction of the river
    // nor the order in the file can decide the tie.
    for (const Case c : {Case{1, 2}, Case{7, 3}}) {
        SCOPED_TRACE(testing::Message() << "upstream " << c.upstreamId << ", downstream " << c.downstreamId);
        build({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}},
              {{c.upstreamId, 0, 1, 1000, 0.5f, 0}, {c.downstreamId, 1, 2, 1000, 1.5f, 0}});
        TSegment* found = nearestSegment(*world.drainage, {1, 0});
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, std::min(c.upstreamId, c.downstreamId));
        EXPECT_EQ(placementPrecision(*found, {1, 0}), 0);
    }
}

TEST_F(GeographyWorld, NearestSegmentScoresBothHalvesAndHonoursTheExclusion) {
    test::writeEquatorChain(dir, world);
    world.BuildWorld();
    struct Case {
        GeoPosition at;
        int excluded;  // 0: none
        int expected;
    };
    // The chain's nodes lie at longitudes 0 to 3 and its middles halfway. At 1.6 without segment
    // 2, segment 3 begins 0.4 degrees away and segment 1 ends 0.6 degrees away, so 3 wins.
    const Case cases[] = {
        {{1.6f, 0}, 0, 2},                         // the lower half of 2 wins over the upper half of 3
        {{2.9f, 0.05f}, 0, 3},                     // off the line, still nearest to 3
        {{0.9f, 0}, 0, 1},     {{0.9f, 0}, 1, 2},  // the next best once 1 is out
        {{1.6f, 0}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.lon << "," << c.at.lat << " without " << c.excluded);
        TSegment* found = nearestSegment(*world.drainage, c.at, c.excluded ? seg(c.excluded) : nullptr);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, c.expected);
    }
}

TEST_F(GeographyWorld, NearestSegmentFindsNothingWhenNoScoreIsBelowTheLimit) {
    // Segment 1 has both halves of length 0 and is never chosen, even for its own position.
    build({{1, 5, 5}, {2, 5, 5}, {3, 4, 5}, {4, 6, 5}}, {{1, 1, 2, 0, 5, 5}, {2, 3, 4, 1, 5, 5}});
    ASSERT_NE(nearestSegment(*world.drainage, {5, 5}), nullptr);
    EXPECT_EQ(nearestSegment(*world.drainage, {5, 5})->id, 2);
    // With 2 excluded only the segment without extent is left, and the search returns null instead
    // of falling back on it. Callers have to handle that result.
    EXPECT_EQ(nearestSegment(*world.drainage, {5, 5}, seg(2)), nullptr);

    // A segment of about a metre scores far above 100000 from a quarter of the earth away.
    build({{1, 0, 0}, {2, 0.00001f, 0}}, {{1, 1, 2, 1, 0.000005f, 0}});
    EXPECT_EQ(nearestSegment(*world.drainage, {0.000005f, 0}), seg(1));
    EXPECT_EQ(nearestSegment(*world.drainage, {90, 0}), nullptr);

    const TSegmentVector empty;
    EXPECT_EQ(nearestSegment(empty, {0, 0}), nullptr);
}

TEST_F(GeographyWorld, PrecisionIsTheClosestOfNodesAndMiddleInWholeMetres) {
    test::writeEquatorChain(dir, world);
    world.BuildWorld();
    struct Case {
        GeoPosition at;
        int segment;
        int32_t metres;
    };
    // The distance is taken to three points, not to the line between them, so a position lying on
    // the segment's line can still be thousands of metres off: at 0.1 the upper node is 0.1
    // degrees away, or 11119 m.
    const Case cases[] = {
        {{0, 0}, 1, 0},            // upper node
        {{1, 0}, 1, 0},            // lower node
        {{0.5f, 0}, 1, 0},         // middle
        {{0.5f, 0.01f}, 1, 1111},  // 1111.95 to the middle, truncated
        {{1.6f, 0}, 2, 11119},     // middle (11119.49) before the lower node (44477.97)
        {{0.1f, 0}, 1, 11119},     // upper node
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.lon << "," << c.at.lat);
        EXPECT_EQ(placementPrecision(*seg(c.segment), c.at), c.metres);
    }
}

TEST_F(GeographyWorld, RiverDistancesAddHalvesOfTheEndsAndWholeMiddles) {
    // Lengths 1000, 3000, 2000 from the source down.
    test::writeEquatorChain(dir, world);
    world.BuildWorld();
    struct Case {
        int from, to;
        int64_t metres;
    };
    // The stored lengths count here, not the degrees between the nodes. From 1 to 2 it is 500 +
    // 1500, and from 1 to 3 segment 2 counts whole: 500 + 3000 + 1000 = 4500.
    const Case cases[] = {
        {1, 1, 0}, {2, 2, 0}, {1, 2, 2000}, {2, 1, 2000}, {2, 3, 2500}, {1, 3, 4500}, {3, 1, 4500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(riverDistance(seg(c.from), seg(c.to)), c.metres);
    }
    // A missing segment gives the same -1 as two segments that are not connected, so the value
    // cannot tell the cases apart.
    EXPECT_EQ(riverDistance(seg(1), nullptr), -1);
}

TEST_F(GeographyWorld, EachTermOfARiverDistanceIsTruncatedOnItsOwn) {
    // Adding before truncating would give 500.5 + 2.7 + 0 + 1.5 = 504.7 and so 504, which is why
    // these lengths tell the two orders apart.
    build({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}},
          {{1, 0, 1, 1001, 0.5f, 0}, {2, 1, 2, 2.7f, 1.5f, 0}, {3, 2, 3, 0, 2.5f, 0}, {4, 3, 4, 3, 3.5f, 0}});
    // 500.5 -> 500, 2.7 -> 2, an unset length counts 0, 1.5 -> 1.
    EXPECT_EQ(riverDistance(seg(1), seg(4)), 503);
    EXPECT_EQ(riverDistance(seg(3), seg(4)), 1);
    // Segment 4 loses its 3 m as well. Each half is now 55597.46 m and counts 55597, which makes
    // 111194 for the two.
    segmentLengthsFromGeography(*world.drainage);
    EXPECT_EQ(riverDistance(seg(3), seg(4)), 111194);  // two half degrees, now that 3 has a length
}

TEST_F(GeographyWorld, PathsRunFromTheTargetBackToTheStart) {
    test::writeEquatorChain(dir, world);
    world.BuildWorld();
    // Both ends belong to the path, target first, so a caller that wants to go from start to
    // target has to read it backwards. A segment to itself gives one entry, since an empty path
    // means no connection.
    EXPECT_EQ(findRiverPath(*seg(1), *seg(3)), (std::vector<TSegment*>{seg(3), seg(2), seg(1)}));
    EXPECT_EQ(findRiverPath(*seg(3), *seg(1)), (std::vector<TSegment*>{seg(1), seg(2), seg(3)}));
    EXPECT_EQ(findRiverPath(*seg(2), *seg(2)), (std::vector<TSegment*>{seg(2)}));
}

TEST_F(GeographyWorld, WhereLoopsOfferTwoWaysTheLastListedSegmentIsTriedFirst) {
    //            +--2 (1000 m)--+
    //   n1 --1--> n2             n3 --4--> n4
    //            +--3 (5000 m)--+
    build({{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}}, {{1, 1, 2, 100, 0.5f, 0},
                                                         {2, 2, 3, 1000, 1.5f, 0.1f},
                                                         {3, 2, 3, 5000, 1.5f, -0.1f},
                                                         {4, 3, 4, 300, 2.5f, 0}});
    // Downstream from 1 the walk takes fromSegments of n2 from the last entry; upstream from 4 it
    // takes toSegments of n3 from the last entry. Either way 3 comes before 2.
    EXPECT_EQ(findRiverPath(*seg(1), *seg(4)), (std::vector<TSegment*>{seg(4), seg(3), seg(1)}));
    EXPECT_EQ(findRiverPath(*seg(4), *seg(1)), (std::vector<TSegment*>{seg(1), seg(3), seg(4)}));
    // The distance follows the path found, not the shortest one: the way through 2 would be 50 +
    // 1000 + 150 = 1200. Changing the order in which neighbours are tried changes distances in
    // networks with loops.
    EXPECT_EQ(riverDistance(seg(1), seg(4)), 50 + 5000 + 150);
    // From 2 the upper side comes first: at n2 the outgoing 3 is tried before the incoming 1.
    EXPECT_EQ(findRiverPath(*seg(2), *seg(1)), (std::vector<TSegment*>{seg(1), seg(2)}));
    // Segment 4 touches the lower node of 2, yet the path goes round through 3, because the upper
    // side of 2 is searched first and reaches n3 that way.
    EXPECT_EQ(findRiverPath(*seg(2), *seg(4)), (std::vector<TSegment*>{seg(4), seg(3), seg(2)}));
}

TEST_F(GeographyWorld, UnconnectedSegmentsAreMinusOneApartWithOneLogLine) {
    build({{1, 0, 0}, {2, 1, 0}, {3, 5, 5}, {4, 6, 5}}, {{1, 1, 2, 1000, 0.5f, 0}, {2, 3, 4, 1000, 5.5f, 5}});
    const test::LogCapture log;
    EXPECT_TRUE(findRiverPath(*seg(1), *seg(2)).empty());
    EXPECT_EQ(log.text(), "\nThere is no connection between the two populations!\n");
    // riverDistance relies on the same search, so it adds the line a second time to what the
    // capture already holds.
    EXPECT_EQ(riverDistance(seg(2), seg(1)), -1);
    EXPECT_EQ(log.text(),
              "\nThere is no connection between the two populations!\n"
              "\nThere is no connection between the two populations!\n");
}

TEST(RiverPathAtScale, WalksTwoHundredThousandSegmentsWithoutRecursion) {
    test::FakeWindow window;
    World world(&window, 1);
    const test::TempDir dir;
    // A walk that called itself for each segment would need 200000 nested calls here and could
    // exhaust the stack.
    constexpr int n = 200000;
    test::writeDrainage(dir, world, test::chain(n));
    world.BuildWorld();
    TSegment* source = world.drainage->findSegment(1);
    TSegment* mouth = world.drainage->findSegment(n);

    const std::vector<TSegment*> down = findRiverPath(*source, *mouth);
    ASSERT_EQ(down.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(down.front(), mouth);
    EXPECT_EQ(down.back(), source);
    EXPECT_EQ(down[1]->id, n - 1);

    EXPECT_EQ(findRiverPath(*mouth, *source).size(), static_cast<std::size_t>(n));
    EXPECT_EQ(riverDistance(source, mouth), 500 + 500 + int64_t{n - 2} * 1000);
    EXPECT_EQ(riverDistance(mouth, source), riverDistance(source, mouth));
}

class SampleDistanceFile : public GeographyWorld {
protected:
    std::string write() {
        std::ostringstream out;
        writeSampleDistances(out, world);
        return out.str();
    }
};

TEST_F(SampleDistanceFile, HoldsTheLowerTriangleAndThePlacements) {
    test::writeEquatorChain(dir, world);
    world.BuildWorld();
    // Given by position, so that the table shows the segments' middles rather than the positions.
    world.settings.sampleFile = "Samples.txt";
    // The 1 on the second line asks for placement by longitude and latitude. No samples have been
    // read at this point, so writeSampleDistances has to get them from the file itself.
    dir.write("Samples.txt", "3\n1\nName\tSize\tLon\tLat\nA\t10\t0.5\t0.01\nB\t10\t1.6\t0\nC\t10\t2.5\t0\n");
    EXPECT_EQ(write(), test::readFile(test::testDataDir() + "/populations/Sample_Distances_ABC.txt"));
}

TEST_F(SampleDistanceFile, ASampleWithoutSegmentGetsMinusOneEverywhere) {
    test::writeEquatorChain(dir, world);
    world.BuildWorld();
    world.settings.sampleFile = "Samples.txt";
    dir.write("Samples.txt", "3\n0\nName\tSize\tSegID\nA\t10\t1\nB\t10\t2\nC\t10\t3\n");
    // The samples must be read before the deletion, as reading afterwards would fail on SegID 3.
    // The table is then made from the samples already in memory.
    world.getSamplePopulations();
    // C keeps its SegID 3 but loses its segment, so its distances and its position become -1 while
    // the precision stays 0. A and B are untouched, 500 + 1500 = 2000 m apart.
    deleteSegment(world, seg(3));
    EXPECT_EQ(write(),
              "Distances in meter between sample population\n\n\tA\tB\tC"
              "\nB\t2000"
              "\nC\t-1\t-1"
              "\n\n\n\nName\tSegment\tLongtitude\tLatitude\tPrecision [m]"
              "\nA\t1\t0.5\t0\t0"
              "\nB\t2\t1.5\t0\t0"
              "\nC\t3\t-1\t-1\t0");
}

TEST_F(SampleDistanceFile, UnconnectedSamplesAreMinusOneApart) {
    build({{1, 0, 0}, {2, 1, 0}, {3, 5, 5}, {4, 6, 5}}, {{1, 1, 2, 1000, 0.5f, 0}, {2, 3, 4, 1000, 5.5f, 5}});
    world.settings.sampleFile = "Samples.txt";
    dir.write("Samples.txt", "2\n0\nName\tSize\tSegID\nA\t4\t1\nB\t4\t2\n");
    world.getSamplePopulations();
    // The capture begins after the reading, so the log of that reading does not mix with the
    // single line expected at the end.
    const test::LogCapture log;
    EXPECT_EQ(write(),
              "Distances in meter between sample population\n\n\tA\tB"
              "\nB\t-1"
              "\n\n\n\nName\tSegment\tLongtitude\tLatitude\tPrecision [m]"
              "\nA\t1\t0.5\t0\t0"
              "\nB\t2\t5.5\t5\t0");
    // The pair is looked up once, for the lower triangle; filling both halves of the table would
    // log the line twice.
    EXPECT_EQ(log.text(), "\nThere is no connection between the two populations!\n");
}

TEST_F(SampleDistanceFile, WithoutSamplesOnlyTheHeadingsRemain) {
    test::writeEquatorChain(dir, world);
    world.BuildWorld();
    world.settings.sampleFile = "Samples.txt";
    dir.write("Samples.txt", "0\n0\nName\tSize\tSegID\n");
    EXPECT_EQ(write(),
              "Distances in meter between sample population\n\n"
              "\n\n\n\nName\tSegment\tLongtitude\tLatitude\tPrecision [m]");
}

}  // namespace
}  // namespace vandrel
