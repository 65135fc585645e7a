// vandrel-import on small hand-made layers: junctions, direction, snapping, splitting, loops, parts,
// reprojection, outlets, and bad input that must leave no file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/import/Geodesy.h"
#include "app/import/ImportOptions.h"
#include "app/import/Importer.h"
#include "core/World.h"
#include "network/Drainage.h"
#include "support/Command.h"
#include "support/TestFiles.h"
#include "util/OutputPath.h"

namespace {

using vandrel::gis::ImportOptions;
using vandrel::gis::LonLat;
using vandrel::test::readFile;
using vandrel::test::TempDir;

// Metres of 0.01 degree along a meridian on the sphere of 6371 km.
constexpr double kHundredth = 6371000.0 * 0.01 * std::numbers::pi / 180.0;

using Line = std::vector<LonLat>;

// `properties` is JSON object text that geojson() pastes in unquoted, so it must be valid JSON by
// itself. The default lets a line be built from its points alone, as plain() does.
struct LayerLine {
    Line points;
    std::string properties = "{}";
};

// A GeoJSON layer of line strings; `crs` names a spatial reference other than GeoJSON's WGS84.
std::string geojson(const std::vector<LayerLine>& lines, const std::string& crs = "") {
    std::ostringstream out;
    // The stream's default of 6 significant digits would suit degrees near 0 but ruin projected
    // metres: a northing such as 5780349 would come out as 5.78035e+06. Twelve digits keep
    // fractions of a millimetre there.
    out.precision(12);
    out << "{\"type\":\"FeatureCollection\",";
    if (!crs.empty()) out << "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"" << crs << "\"}},";
    out << "\"features\":[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out << (i ? ",\n" : "\n") << "{\"type\":\"Feature\",\"properties\":" << lines[i].properties
            << ",\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
        for (std::size_t p = 0; p < lines[i].points.size(); ++p) {
            out << (p ? "," : "") << "[" << lines[i].points[p].lon << "," << lines[i].points[p].lat << "]";
        }
        out << "]}}";
    }
    out << "]}\n";
    return out.str();
}

std::vector<LayerLine> plain(const std::vector<Line>& lines) {
    std::vector<LayerLine> result;
    for (const Line& l : lines) result.push_back({l});
    return result;
}

// One row of the node file without its id, in the file's column order; runWith() fills it by
// position, so the order of the fields matters.
struct Node {
    double lon, lat;
};
// One row of the segment file without its id: the two node ids, the length in metres, and the
// point halfway along the line in degrees. As with Node, the fields are filled by position.
struct Segment {
    int upper, lower;
    double length, lon, lat;
};

// Everything one import left behind, held by value. A later run in the same test writes to the
// same paths, yet results taken earlier stay usable.
struct Imported {
    // Stays -1 until the importer has returned, so it cannot be mistaken for one of the statuses 0
    // or 1 that the tests expect.
    int status = -1;
    std::string log, errors;
    std::map<int, Node> nodes;
    std::map<int, Segment> segments;

    // The tolerance is in degrees and applies to each axis separately; the default of 1e-6 is
    // about 11 cm, and 0 demands the exact coordinates. If several nodes match, the lowest id
    // wins, because the map is ordered. The result 0 stands for "no node", which works because the
    // ids expected here start at 1.
    int idAt(double lon, double lat, double tolerance = 1e-6) const {
        for (const auto& [id, n] : nodes)
            if (std::abs(n.lon - lon) <= tolerance && std::abs(n.lat - lat) <= tolerance) return id;
        return 0;
    }
    // The segment from the node at `upper` to the node at `lower`; 0 when there is none.
    int segmentBetween(int upper, int lower) const {
        // Of two parallel segments this finds the one with the lower id, so a test about braids
        // has to count the arms itself.
        for (const auto& [id, s] : segments)
            if (s.upper == upper && s.lower == lower) return id;
        return 0;
    }
};

// Reads the records after the four header lines, as the simulator's readers do.
std::vector<std::vector<double>> records(const std::string& fileName, std::size_t fields) {
    // A file that cannot be opened gives an empty list, not an error: the first read of a number
    // fails and ends the loop below.
    std::ifstream in(fileName);
    std::string line;
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    std::vector<std::vector<double>> result;
    std::vector<double> record(fields);
    while (true) {
        // The return sits inside the loop over the fields, so a record cut short by the end of the
        // file, or by text that is not a number, is left out as a whole. `record` is reused for
        // each row and copied by push_back.
        for (double& v : record)
            if (!(in >> v)) return result;
        result.push_back(record);
    }
}

// Googletest builds a new fixture for each test, so tests share no files. Within one test the two
// output paths are fixed, and files from an earlier run remain there unless the test removes them.
class Import : public ::testing::Test {
protected:
    std::string nodes() const { return dir.file("Nodes.txt"); }
    std::string segments() const { return dir.file("Segments.txt"); }

    // The defaults give an import without a chosen outlet, so the importer has to find one, and a
    // snapping tolerance of 100 m whatever ImportOptions itself starts with. The layer is written
    // under `name` first, replacing the one from an earlier call.
    Imported run(const std::string& layerText, std::optional<LonLat> outlet = std::nullopt, double snap = 100,
                 const std::string& name = "rivers.geojson") {
        ImportOptions options;
        options.layerFile = dir.write(name, layerText);
        options.nodeFile = nodes();
        options.segmentFile = segments();
        options.outlet = outlet;
        options.snapMetres = snap;
        return runWith(options);
    }

    // Calls the importer in this process and parses its files only after status 0. After a failure
    // the maps stay empty, and files left by an earlier run are not taken for this one's. Since
    // the maps are keyed by id, a repeated id would show up as too small a count.
    Imported runWith(const ImportOptions& options) {
        Imported result;
        std::ostringstream log, errors;
        result.status = vandrel::gis::runImport(options, log, errors);
        result.log = log.str();
        result.errors = errors.str();
        if (result.status != 0) return result;
        for (const auto& r : records(options.nodeFile, 3))
            result.nodes[static_cast<int>(r[0])] = {r[1], r[2]};
        for (const auto& r : records(options.segmentFile, 6))
            result.segments[static_cast<int>(r[0])] = {static_cast<int>(r[1]), static_cast<int>(r[2]), r[3],
                                                       r[4], r[5]};
        return result;
    }

    TempDir dir;
};

// Checks that every segment's nodes exist and that walking down from any node reaches the outlet.
void expectDrainsToNodeOne(const Imported& r) {
    // Called from a test, an ASSERT in this helper leaves only the helper; the test itself goes
    // on. The existence of both nodes is checked first because the walk below follows these ids.
    for (const auto& [id, s] : r.segments) {
        EXPECT_TRUE(r.nodes.count(s.upper)) << "segment " << id;
        EXPECT_TRUE(r.nodes.count(s.lower)) << "segment " << id;
        EXPECT_GT(s.length, 0) << "segment " << id;
    }
    std::map<int, int> down;  // one lower neighbour per node
    // emplace() does not overwrite, so a node with several ways down keeps the segment with the
    // lowest id. The walk therefore tests one route per node, not both arms of a braid.
    for (const auto& [id, s] : r.segments) down.emplace(s.upper, s.lower);
    for (const auto& [id, n] : r.nodes) {
        int at = id;
        // A walk that repeats no node needs fewer steps than there are nodes, so running past this
        // bound means a cycle. With 3 nodes and 2 -> 3 -> 2, the loop stops after 4 steps at node
        // 2, and the comparison after it fails instead of the test hanging.
        for (std::size_t steps = 0; at != 1 && steps <= r.nodes.size(); ++steps) {
            ASSERT_TRUE(down.count(at)) << "node " << id << " has no way down";
            at = down[at];
        }
        EXPECT_EQ(at, 1) << "node " << id;
    }
}

//        (-0.01, 0.02)   (0.01, 0.02)
//               \       /
//                \     /
//                (0, 0.01)
//                    |
//                  (0, 0)  mouth
const Line kMain{{0, 0.01}, {0, 0.005}, {0, 0}};
// Both tributaries end on exactly the first point of kMain, so the junction needs no snapping. All
// three lines are digitised downstream, which lets the default rule find the mouth; tests that
// want the opposite use reversed().
const Line kLeft{{-0.01, 0.02}, {0, 0.01}};
const Line kRight{{0.01, 0.02}, {0, 0.01}};

Line reversed(Line l) {
    return {l.rbegin(), l.rend()};
}

// No outlet is passed, so this also covers the default choice of the mouth. Four nodes come from
// three lines because the inner vertex of kMain at latitude 0.005 is shape, not a node.
TEST_F(Import, YConfluenceGivesIdsLinksLengthsAndMiddles) {
    const Imported r = run(geojson(plain({kMain, kLeft, kRight})));
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.nodes.size(), 4u);
    ASSERT_EQ(r.segments.size(), 3u);
    // The outlet is node 1, the junction is met next; ids follow the walk up.
    EXPECT_EQ(r.idAt(0, 0), 1);
    EXPECT_EQ(r.idAt(0, 0.01), 2);
    // The two sources may get ids 3 and 4 in either order, so they are looked up by position and
    // nothing below depends on which is which.
    const int left = r.idAt(-0.01, 0.02), right = r.idAt(0.01, 0.02);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(r.segmentBetween(2, 1), 1);
    ASSERT_TRUE(r.segmentBetween(left, 2));
    ASSERT_TRUE(r.segmentBetween(right, 2));

    const Segment& main = r.segments.at(1);
    // 0.01 degree of latitude is about 1111.95 m. The middle lies at half the length, here on the
    // inner vertex at latitude 0.005.
    EXPECT_NEAR(main.length, kHundredth, 0.01);
    EXPECT_NEAR(main.lon, 0, 1e-9);
    EXPECT_NEAR(main.lat, 0.005, 1e-7);
    const Segment& l = r.segments.at(r.segmentBetween(left, 2));
    // About 1572.5 m, the diagonal of a square with sides of 1112 m; this near the equator a
    // degree of longitude is practically as long as one of latitude.
    const double diagonal = vandrel::gis::distanceMetres({-0.01, 0.02}, {0, 0.01});
    EXPECT_NEAR(l.length, diagonal, 0.01);
    EXPECT_NEAR(l.lon, -0.005, 1e-7);
    EXPECT_NEAR(l.lat, 0.015, 1e-7);
    EXPECT_NE(r.log.find("one connected part of 3 segments"), std::string::npos) << r.log;
}

// The sides add up to about 2224 m, while the chord is only 1572.5 m with its middle at (0.005,
// 0.005), so a chord-based length or middle misses by far more than the tolerances. 1e-4 degree is
// about 11 m.
TEST_F(Import, LengthFollowsTheLineNotTheChord) {
    // A bend: two sides of a right angle, so the middle is the corner and the length twice a side.
    const Imported r = run(geojson(plain({{{0, 0.01}, {0.01, 0.01}, {0.01, 0}}})), LonLat{0.01, 0});
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.segments.size(), 1u);
    const double side = vandrel::gis::distanceMetres({0, 0.01}, {0.01, 0.01});
    EXPECT_NEAR(r.segments.at(1).length, side + kHundredth, 0.01);
    EXPECT_NEAR(r.segments.at(1).lon, 0.01, 1e-4);
    EXPECT_NEAR(r.segments.at(1).lat, 0.01, 1e-4);
}

// The outlet must be given here: with every line pointing upstream, the digitising direction says
// nothing true about the mouth. All three lines have to be turned, hence the count in the log.
TEST_F(Import, LinesDigitisedAgainstTheFlowAreTurned) {
    const Imported r =
        run(geojson(plain({reversed(kMain), reversed(kLeft), reversed(kRight)})), LonLat{0, 0});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.idAt(0, 0), 1);
    EXPECT_EQ(r.segmentBetween(r.idAt(0, 0.01), 1), 1);
    EXPECT_TRUE(r.segmentBetween(r.idAt(-0.01, 0.02), r.idAt(0, 0.01)));
    EXPECT_TRUE(r.segmentBetween(r.idAt(0.01, 0.02), r.idAt(0, 0.01)));
    EXPECT_NE(r.log.find("3 segments were digitised against the flow"), std::string::npos) << r.log;
    expectDrainsToNodeOne(r);
}

TEST_F(Import, DefaultOutletIsTheEndMostLinesWereDigitisedTowards) {
    // The main stem and one tributary run downstream; the short one is digitised upstream.
    const Line shortRight{{0, 0.01}, {0.002, 0.012}};
    // Two loose ends have lines running into them: the mouth and (0.002, 0.012). Counted in lines
    // they tie, since two of the three lead towards each. Counted in metres the mouth leads, about
    // 2684 to 1887. A longer short line would narrow that lead, so keep it short when changing the
    // shapes.
    const Imported r = run(geojson(plain({kMain, kLeft, shortRight})));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.idAt(0, 0), 1);
    expectDrainsToNodeOne(r);
}

// The main stem carries the lowest value, 2, for both of its ends, the junction at (0, 0.01)
// included. Node 1 must still be the loose end at (0, 0).
TEST_F(Import, LowestElevationAttributeChoosesTheOutlet) {
    // Digitised upstream, which would fool the default rule, but the attribute says where the sea is.
    const Imported r = run(geojson({{reversed(kMain), "{\"elevation\": 2}"},
                                    {reversed(kLeft), "{\"elevation\": 40}"},
                                    {reversed(kRight), "{\"elevation\": 35}"}}));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.idAt(0, 0), 1);
    expectDrainsToNodeOne(r);
    EXPECT_NE(r.log.find("lowest elevation attribute"), std::string::npos) << r.log;
}

TEST_F(Import, LowestHeightOfTheLineEndsChoosesTheOutlet) {
    // Written out by hand because geojson() emits two coordinates per point and this test needs
    // the third, the height. The lines run upstream and have no properties, so neither direction
    // nor attribute points to the mouth; the end at height 3 does.
    const std::string layer = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0,3],[0,0.01,50]]}},
{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0.01,50],[-0.01,0.02,90]]}},
{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[[0,0.01,50],[0.01,0.02,80]]}}]})";
    const Imported r = run(layer);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.idAt(0, 0), 1);
    expectDrainsToNodeOne(r);
}

// `fiveMetres` is 5 m expressed in degrees, about 0.000045. It is used as a longitude offset,
// which works because the junction lies almost on the equator.
TEST_F(Import, EndsAFewMetresApartAreJoined) {
    // The main stem meets itself exactly at (0, 0.01); the tributaries stop 5 m and 30 m short of it.
    const double fiveMetres = 5 / kHundredth * 0.01;
    const Line upperMain{{0, 0.02}, {0, 0.01}};
    const Line left{{-0.01, 0.02}, {-fiveMetres, 0.01}};
    const Line right{{0.01, 0.02}, {6 * fiveMetres, 0.01}};
    const Imported joined = run(geojson(plain({kMain, upperMain, left, right})));
    ASSERT_EQ(joined.status, 0) << joined.errors;
    // The mouth, the junction and three sources. An end left unjoined would add a node or split
    // off a part.
    EXPECT_EQ(joined.nodes.size(), 5u);
    EXPECT_EQ(joined.segments.size(), 4u);
    // The stray ends come to the junction the main stem's ends agree on.
    EXPECT_EQ(joined.idAt(0, 0.01, 0), 2);
    expectDrainsToNodeOne(joined);
    EXPECT_NE(joined.log.find("snapped 2 ends that were apart, the farthest by 30"), std::string::npos)
        << joined.log;

    // Two ends that disagree meet halfway.
    const Line stray{{0.01, 0.02}, {fiveMetres, 0.01}};
    const Imported halfway = run(geojson(plain({kMain, stray})), LonLat{0, 0});
    ASSERT_EQ(halfway.status, 0) << halfway.errors;
    // One end at 0 m and one at 5 m have no majority, so the node is expected at 2.5 m. The
    // tolerance of 1e-9 degree is about 0.1 mm, tight enough to exclude either original end.
    EXPECT_EQ(halfway.idAt(fiveMetres / 2, 0.01, 1e-9), 2);

    // With a tolerance of 10 m the 30 m gap stays open and that tributary is another part.
    const Imported partly = run(geojson(plain({kMain, upperMain, left, right})), LonLat{0, 0}, 10);
    ASSERT_EQ(partly.status, 0) << partly.errors;
    // The tributary 5 m away still joins, so the stem's two lines and that tributary remain.
    EXPECT_EQ(partly.segments.size(), 3u);
    EXPECT_NE(partly.log.find("splits into 2 connected parts"), std::string::npos) << partly.log;
}

TEST_F(Import, ALineIsSplitWhereATributaryEndsOnIt) {
    // The main stem is one straight step; the tributary ends 33 m east of its middle.
    const Line main{{0, 0.02}, {0, 0}};
    // 0.0003 degree is about 33 m: inside the tolerance of 100 m used first and outside the 20 m
    // used at the end. The main line has no vertex at latitude 0.01, so the split point has to be
    // found along its single step.
    const Line tributary{{0.01, 0.01}, {0.0003, 0.01}};
    const Imported r = run(geojson(plain({main, tributary})), LonLat{0, 0});
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.segments.size(), 3u);
    // The junction takes the position of the tributary's end, not the nearest point on the main
    // line, so the main line bends to reach it.
    const int junction = r.idAt(0.0003, 0.01);
    ASSERT_EQ(junction, 2);
    EXPECT_EQ(r.segmentBetween(junction, 1), 1);
    const int lower = r.segmentBetween(junction, 1), upper = r.segmentBetween(r.idAt(0, 0.02), junction);
    ASSERT_TRUE(upper);
    EXPECT_TRUE(r.segmentBetween(r.idAt(0.01, 0.01), junction));
    // The two halves keep the river's length, give or take the small detour to the tributary.
    const double detour = vandrel::gis::distanceMetres({0, 0.01}, {0.0003, 0.01});
    // Each half is the hypotenuse over 1111.95 m and 33.36 m, about 0.5 m longer than the straight
    // half. The sum is thus about 1 m over the original length, and the tolerance of 0.1 m tells
    // the two apart.
    EXPECT_NEAR(r.segments.at(lower).length + r.segments.at(upper).length, 2 * std::hypot(kHundredth, detour),
                0.1);
    EXPECT_NEAR(r.segments.at(lower).lat, 0.005, 1e-5);
    EXPECT_NE(r.log.find("Split 1 lines at 1 places"), std::string::npos) << r.log;

    // Beyond the tolerance the tributary is a part of its own.
    const Imported apart = run(geojson(plain({main, tributary})), LonLat{0, 0}, 20);
    ASSERT_EQ(apart.status, 0) << apart.errors;
    // The unsplit main line is all that is left; the tributary is dropped with its own part.
    EXPECT_EQ(apart.segments.size(), 1u);
}

TEST_F(Import, BraidsAndRingsAreKeptAsLoops) {
    //   (0, 0.03)
    //       |
    //   (0, 0.02)
    //    /     \     a braid of two arms
    //   (0, 0.01)
    //       |
    //    (0, 0)
    const Line top{{0, 0.03}, {0, 0.02}};
    const Line west{{0, 0.02}, {-0.003, 0.015}, {0, 0.01}};
    const Line east{{0, 0.02}, {0.003, 0.015}, {0, 0.01}};
    const Line bottom{{0, 0.01}, {0, 0}};
    // Both arms run between the same two nodes and differ only in their course, so anything that
    // identified segments by their pair of nodes would lose one.
    const Imported r = run(geojson(plain({top, west, east, bottom})));
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.segments.size(), 4u);
    const int upper = r.idAt(0, 0.02), lower = r.idAt(0, 0.01);
    int arms = 0;
    for (const auto& [id, s] : r.segments) arms += s.upper == upper && s.lower == lower;
    EXPECT_EQ(arms, 2);
    // Four segments on four connected nodes leave 4 - 4 + 1 = 1 independent loop.
    EXPECT_NE(r.log.find("1 loops kept"), std::string::npos) << r.log;

    // A closed line hanging at one node is cut into two segments.
    const Line ring{{0, 0.01}, {0.004, 0.012}, {0.006, 0.016}, {0.002, 0.014}, {0, 0.01}};
    const Imported withRing = run(geojson(plain({top, west, bottom, ring})), LonLat{0, 0});
    ASSERT_EQ(withRing.status, 0) << withRing.errors;
    // Top, west and bottom give three segments and the ring two. Uncut, the ring would have the
    // same node as upper and lower end and so no direction down; the cut adds a node on it from
    // which both halves can drain.
    EXPECT_EQ(withRing.segments.size(), 5u);
    EXPECT_NE(withRing.log.find("Cut 1 closed lines in two"), std::string::npos) << withRing.log;
    expectDrainsToNodeOne(withRing);
}

TEST_F(Import, SeparateNetworksKeepTheOutletsPart) {
    const Line far{{1, 0.01}, {1, 0}};
    // Without an outlet the Y must win over the far line, with three segments of about 4257 m in
    // total against one of 1112 m.
    const Imported longest = run(geojson(plain({kMain, kLeft, kRight, far})));
    ASSERT_EQ(longest.status, 0) << longest.errors;
    EXPECT_EQ(longest.segments.size(), 3u);
    EXPECT_EQ(longest.idAt(0, 0), 1);
    EXPECT_NE(longest.log.find("WARNING: the network splits into 2 connected parts"), std::string::npos);
    EXPECT_NE(longest.log.find("dropped part of 1 segments"), std::string::npos) << longest.log;

    // The given point is 11 m from the far line's lower end and some 111 km from the Y. The
    // nearness of the outlet decides, even though the part it selects is the smaller one.
    const Imported chosen = run(geojson(plain({kMain, kLeft, kRight, far})), LonLat{1.0001, 0});
    ASSERT_EQ(chosen.status, 0) << chosen.errors;
    ASSERT_EQ(chosen.segments.size(), 1u);
    EXPECT_EQ(chosen.idAt(1, 0), 1);
    EXPECT_EQ(chosen.segmentBetween(2, 1), 1);
    EXPECT_NE(chosen.log.find("dropped part of 3 segments"), std::string::npos) << chosen.log;
}

TEST_F(Import, AnOutletInsideALineCutsItThere) {
    // A delta-free river whose data runs past the chosen outlet: the line is cut at the outlet.
    const Line river{{0, 0.03}, {0, 0.02}, {0, 0.01}, {0, 0}};
    const Imported r = run(geojson(plain({river})), LonLat{0.0001, 0.01});
    ASSERT_EQ(r.status, 0) << r.errors;
    // The given point is 11 m off the river. Node 1 lands on the line's own vertex, not on the
    // point asked for.
    EXPECT_EQ(r.idAt(0, 0.01), 1);
    // One segment lies above the outlet and one below. The lower one is kept too, and the check
    // that follows requires its far end at (0, 0) to drain to node 1, against the direction in
    // which it was digitised.
    ASSERT_EQ(r.segments.size(), 2u);
    expectDrainsToNodeOne(r);
}

TEST_F(Import, AnOutletFarFromEveryLineIsRefusedWithItsDistance) {
    // The Y lies at longitude 0 between latitudes 0 and 0.01; a degree of latitude is 111 km.
    const std::string layer = geojson(plain({kMain, kLeft, kRight}));
    struct Case {
        LonLat outlet;
        double snap;
        std::string error;  // empty: accepted
    };
    // The limit is max(1000 m, 10 * snap). At 0.02 degree below the mouth, about 2.2 km, the
    // outlet is refused with a snap of 100 (limit 1000 m) and accepted with 500 (limit 5000 m).
    // The error texts are compared in full, so rewording the importer's message means changing
    // them here.
    const Case cases[] = {
        {{0, -0.005}, 100, ""},  // 556 m below the mouth: within 1000 m
        {{0, -0.02},
         100,
         "ERROR: The outlet given (0, -0.02) lies 2223 m from the nearest river line, farther than the "
         "tolerance "
         "of 1000 m (the larger of 1000 m and ten times --snap)\n"},
        {{0, -0.02}, 500, ""},  // ten times the snapping tolerance reaches it
        {{3, 2},
         100,
         "ERROR: The outlet given (3, 2) lies 398705 m from the nearest river line, farther than the "
         "tolerance of "
         "1000 m (the larger of 1000 m and ten times --snap)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // An accepted case leaves a node file behind; without this removal the existence check of
        // the next refused case would see it.
        std::filesystem::remove(nodes());
        const Imported r = run(layer, c.outlet, c.snap);
        EXPECT_EQ(r.status, c.error.empty() ? 0 : 1);
        EXPECT_EQ(r.errors, c.error);
        EXPECT_EQ(std::filesystem::exists(nodes()), c.error.empty());
    }
}

TEST_F(Import, DeltaWithTwoMouthsKeepsBothArms) {
    const Line stem{{0, 0.03}, {0, 0.02}};
    const Line westMouth{{0, 0.02}, {-0.01, 0}};
    const Line eastMouth{{0, 0.02}, {0.01, 0}};
    const Imported r = run(geojson(plain({stem, westMouth, eastMouth})), LonLat{-0.01, 0});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.segments.size(), 3u);
    EXPECT_EQ(r.idAt(-0.01, 0), 1);
    // The other arm drains into the delta's head, like a tributary.
    EXPECT_TRUE(r.segmentBetween(r.idAt(0.01, 0), r.idAt(0, 0.02)));
    expectDrainsToNodeOne(r);
}

TEST_F(Import, PointPiecesAndZeroLengthLinesAreDropped) {
    // The last two lines are a single point and two identical points. Both lie far from the Y, so
    // if they were kept they would appear as separate parts.
    const Imported r = run(geojson(plain({kMain, kLeft, kRight, {{0.5, 0.5}}, {{0.3, 0.3}, {0.3, 0.3}}})));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.segments.size(), 3u);
    EXPECT_NE(r.log.find("Dropped 2 pieces of a single point"), std::string::npos) << r.log;

    // A piece shorter than the tolerance between two junctions collapses them into one node.
    const Line stub{{0, 0.01}, {0, 0.0102}};
    const Line upper{{0.005, 0.02}, {0, 0.0102}};
    const Imported merged = run(geojson(plain({kMain, stub, upper})), LonLat{0, 0});
    ASSERT_EQ(merged.status, 0) << merged.errors;
    // The stub is 0.0002 degree, about 22 m, long, well under the 100 m tolerance. Its two ends
    // become one node and only the main stem and the upper line remain.
    EXPECT_EQ(merged.segments.size(), 2u);
    expectDrainsToNodeOne(merged);
}

// Web Mercator of the sphere of 6378137 m, as EPSG:3857 defines it.
LonLat webMercator(LonLat p) {
    constexpr double r = 6378137.0, k = std::numbers::pi / 180.0;
    // The result holds metres, x in `lon` and y in `lat`, so that geojson() can write it like
    // other points. Longitude 4.5, for example, becomes about 500937.7.
    return {r * p.lon * k, r * std::log(std::tan(std::numbers::pi / 4 + p.lat * k / 2))};
}

TEST_F(Import, ProjectedLayerIsReprojectedToLongitudeAndLatitude) {
    const Line main{{4.5, 46.01}, {4.5, 46}};
    const Line left{{4.49, 46.02}, {4.5, 46.01}};
    const Line right{{4.51, 46.02}, {4.5, 46.01}};
    std::vector<Line> projected;
    for (const Line& l : {main, left, right}) {
        Line p;
        for (const LonLat& q : l) p.push_back(webMercator(q));
        projected.push_back(p);
    }
    // The names `lon` and `lat` are no longer true for this layer, and the spatial reference
    // written with it is what tells the importer so.
    const Imported r = run(geojson(plain(projected), "urn:ogc:def:crs:EPSG::3857"));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.log.find("Reprojecting"), std::string::npos) << r.log;
    ASSERT_EQ(r.nodes.size(), 4u);
    EXPECT_EQ(r.idAt(4.5, 46, 1e-5), 1);
    EXPECT_EQ(r.idAt(4.5, 46.01, 1e-5), 2);
    EXPECT_TRUE(r.idAt(4.49, 46.02, 1e-5));
    EXPECT_TRUE(r.idAt(4.51, 46.02, 1e-5));
    // Mercator stretches distances at 46 degrees north by about 1.44, so the same line measures
    // some 1600 m in the projected plane. A length near 1112 m shows that it was measured after
    // the reprojection.
    EXPECT_NEAR(r.segments.at(1).length, kHundredth, 0.5);
    EXPECT_NEAR(r.segments.at(1).lat, 46.005, 1e-5);
}

TEST_F(Import, OutputIsReadBackByTheSimulatorsReader) {
    // An end at longitude exactly -1 must survive the node reader, also of earlier versions.
    const Line main{{-1, 47.01}, {-1, 47}};
    const Line left{{-1.01, 47.02}, {-1, 47.01}};
    const Line right{{-0.99, 47.02}, {-1, 47.01}};
    const Imported r = run(geojson(plain({main, left, right})));
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::unique_ptr<vandrel::TSegmentVector> loaded = vandrel::readDrainage(nodes(), segments());
    // A reference into what `loaded` owns, so the pointer must live as long as the checks that use
    // it.
    const vandrel::TSegmentVector& drainage = *loaded;
    EXPECT_EQ(drainage.size(), 3);
    EXPECT_EQ(drainage.nodes->nodes.size(), 4u);
    EXPECT_EQ(drainage.verify(), "");
    // The test's own parser and the simulator's reader have to agree on each segment: `fNode` is
    // the upper end and `tNode` the lower. Swapping them in the output would reverse the river.
    for (const auto& [id, s] : r.segments) {
        const vandrel::TSegment* read = drainage.findSegment(id);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->fNode->id, s.upper);
        EXPECT_EQ(read->tNode->id, s.lower);
        EXPECT_NEAR(read->length, s.length, 0.01);
    }
}

TEST_F(Import, MultiLineFeaturesGiveOneLinePerPart) {
    const std::string layer = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{},"geometry":{"type":"MultiLineString","coordinates":[
 [[0,0.01],[0,0]], [[-0.01,0.02],[0,0.01]], [[0.01,0.02],[0,0.01]]]}},
{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[0,0]}}]})";
    const Imported r = run(layer);
    ASSERT_EQ(r.status, 0) << r.errors;
    // The three parts of one feature form the same Y as the separate lines elsewhere, so each part
    // must become a segment of its own. The point feature is counted in the log and otherwise
    // changes nothing.
    EXPECT_EQ(r.segments.size(), 3u);
    EXPECT_NE(r.log.find("ignored 1 points or areas"), std::string::npos) << r.log;
}

// One row of the table below; `what` only labels failures, and `content` is a std::string because
// it may hold arbitrary bytes.
struct BadLayer {
    const char* what;
    const char* fileName;  // empty: no file at all
    std::string content;
    const char* expected;  // part of the error text
};

TEST_F(Import, BadInputFailsClearlyAndWritesNothing) {
    const std::string line = geojson(plain({kMain}));
    // The junk's length of 11 counts four escaped bytes and seven letters; the last escape ends at
    // the g because that is no hex digit, while a word starting with a to f would be swallowed by
    // it. The layer without a spatial reference is CSV because GeoJSON implies WGS84 when it names
    // none.
    const std::vector<BadLayer> cases{
        {"missing file", "", "", "could not be opened"},
        {"not a vector file", "notes.geojson", "these are not the rivers you are looking for\n",
         "not a vector layer"},
        {"binary junk", "junk.shp", std::string("\x01\x02\x03\x04garbage", 11), "not a vector layer"},
        {"points only", "points.geojson",
         R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
         R"("geometry":{"type":"Point","coordinates":[1,2]}}]})",
         "holds no line features"},
        {"projected coordinates without a spatial reference", "projected.csv",
         "WKT,name\n\"LINESTRING (500000 5100000,501000 5101000)\",a\n", "has no spatial reference"},
        {"projected coordinates read as longitude and latitude", "projected.geojson",
         geojson(plain({{{500000, 5100000}, {501000, 5101000}}})), "spatial reference does not fit"},
        {"every line shorter than the tolerance", "tiny.geojson", geojson(plain({{{0, 0}, {0, 0.0001}}})),
         "No river line is left"},
    };
    for (const BadLayer& c : cases) {
        for (const std::string& target : {nodes(), segments()}) std::filesystem::remove(target);
        // snapMetres is not set, so the case of the 11 m line relies on the default tolerance of
        // ImportOptions being larger than that.
        ImportOptions options;
        // The first character is tested to see whether the name is empty. In that case the path
        // handed over is one that this test never writes.
        options.layerFile = *c.fileName ? dir.write(c.fileName, c.content) : dir.file("missing.geojson");
        options.nodeFile = nodes();
        options.segmentFile = segments();
        const Imported r = runWith(options);
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.log;
        // rfind() with position 0 can match only at the start, so this asks whether the text
        // begins with the prefix, without searching the rest.
        EXPECT_EQ(r.errors.rfind("ERROR: ", 0), 0u) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.expected), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_FALSE(std::filesystem::exists(nodes())) << c.what;
        EXPECT_FALSE(std::filesystem::exists(segments())) << c.what;
    }
}

// The outputs exist beforehand with known text, so opening them for writing before the layer has
// been read successfully would show as lost content.
TEST_F(Import, FailureLeavesEarlierFilesAsTheyWere) {
    dir.write("Nodes.txt", "old nodes");
    dir.write("Segments.txt", "old segments");
    ImportOptions options;
    options.layerFile = dir.write("layer.geojson", geojson(plain({kMain})));
    options.layerName = "no such layer";
    options.nodeFile = nodes();
    options.segmentFile = segments();
    const Imported r = runWith(options);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("has no layer 'no such layer'"), std::string::npos) << r.errors;
    EXPECT_EQ(readFile(nodes()), "old nodes");
    EXPECT_EQ(readFile(segments()), "old segments");
    // Nor may an output overwrite the layer itself.
    options.layerName.reset();
    options.nodeFile = options.layerFile;
    EXPECT_EQ(runWith(options).status, 1);
    EXPECT_EQ(readFile(options.layerFile), geojson(plain({kMain})));
}

TEST(ImportOutlet, LonLatTexts) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The limits 180 and -90 themselves are accepted, and one degree beyond is not. "nan" deserves
    // its own case because every ordered comparison with NaN is false, so a check written as
    // "refuse if greater than 180" would let it through.
    for (const Case& c :
         {Case{"-2.2,47.27", true}, Case{"0,0", true}, Case{"180,-90", true}, Case{"181,0", false},
          Case{"0,91", false}, Case{"1;2", false}, Case{"1,", false}, Case{",2", false}, Case{"1,2,3", false},
          Case{"east,north", false}, Case{"nan,1", false}}) {
        EXPECT_EQ(vandrel::gis::parseLonLat(c.text).has_value(), c.valid) << c.text;
    }
}

// The outlet and tolerance of the bundled example, as its extraction script gives them to the importer.
std::string scriptValue(const std::string& name) {
    // Takes the first line that begins with `name=` and returns the rest of it unchanged, without
    // shell expansion or removal of quotes. The script must therefore assign plain values at the
    // start of a line.
    std::istringstream script(readFile(std::string(VANDREL_SOURCE) + "/tools/extract-example.sh"));
    for (std::string line; std::getline(script, line);)
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    return "";
}

TEST_F(Import, BundledElbeIsWhatTheImporterMakes) {
    const std::string river = std::string(VANDREL_SOURCE) + "/examples/river/";
    ImportOptions options;
    // The /vsigzip/ prefix makes GDAL unpack the file while reading, so no unpacked copy is
    // needed.
    options.layerFile = "/vsigzip/" + river + "elbe-rivers.geojson.gz";
    options.nodeFile = nodes();
    options.segmentFile = segments();
    // Outlet and tolerance come from the script, so there is no second copy here to fall out of
    // step. An unreadable outlet must stop the test, because an empty one would make the importer
    // choose its own.
    options.outlet = vandrel::gis::parseLonLat(scriptValue("outlet"));
    ASSERT_TRUE(options.outlet);
    options.snapMetres = std::stod(scriptValue("snap"));
    const Imported r = runWith(options);
    ASSERT_EQ(r.status, 0) << r.errors;
    expectDrainsToNodeOne(r);
    double metres = 0;
    for (const auto& [id, s] : r.segments) metres += s.length;
    EXPECT_GT(metres, 2000e3);  // the Elbe alone is over 1000 km, with the Vltava and the Saale far more
    // The stored files are this import's, apart from the date lines.
    for (const auto& [made, stored] :
         {std::pair{nodes(), river + "Nodes.txt"}, {segments(), river + "Segments.txt"}}) {
        // The width has to match the file, 3 columns for nodes and 6 for segments, or the numbers
        // would be grouped into wrong rows. The values are compared exactly, so changing the
        // importer's geometry, numbering or rounding can require regenerating the stored example.
        EXPECT_EQ(records(made, made == nodes() ? 3 : 6), records(stored, made == nodes() ? 3 : 6)) << stored;
    }
}

using Result = vandrel::test::CommandResult;

Result runProgram(const std::string& arguments, const TempDir& dir) {
    return vandrel::test::runCommand(std::string(VANDREL_IMPORT) + " " + arguments, dir);
}

// The built program reports 2 for a command line it cannot accept, 1 for an import that fails and
// 0 for success or --help. Scripts can thus tell a wrong call from bad data.
TEST(ImportProgram, ExitStatuses) {
    TempDir dir;
    const std::string layer = dir.write("y.geojson", geojson(plain({kMain, kLeft, kRight})));
    const std::string outputs = " --nodes " + dir.file("n.txt") + " --segments " + dir.file("s.txt");
    // Apart from the empty command line and the one without --segments, each entry is a complete
    // call with one bad argument added, so that argument alone accounts for the status.
    for (const std::string& wrong :
         {std::string(""), layer + " --nodes " + dir.file("n.txt"), layer + outputs + " --outlet east",
          layer + outputs + " --outlet 200,1", layer + outputs + " --snap -5",
          layer + outputs + " --snap nan", layer + outputs + " --snap inf",
          layer + outputs + " --no-such-option"}) {
        const Result r = runProgram(wrong, dir);
        EXPECT_EQ(r.status, 2) << wrong << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << wrong;
    }
    // Checked once after the whole loop: none of the refused calls may have created the node file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("n.txt")));

    const Result help = runProgram("--help", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--outlet"), std::string::npos);
    EXPECT_NE(help.out.find("digitised"), std::string::npos);

    const Result failed = runProgram(dir.file("none.geojson") + outputs, dir);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.rfind("ERROR: File '", 0), 0u) << failed.err;

    // Nobody writes into this pipe: reading it would wait for ever.
    const std::string pipe = dir.file("pipe.geojson");
    // Mode 0600 lets the test's own user read the pipe, so the refusal expected below comes from
    // the file's type and not from its permissions.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const Result fromPipe = runProgram(pipe + outputs, dir);
    EXPECT_EQ(fromPipe.status, 1);
    EXPECT_EQ(fromPipe.err, "ERROR: File '" + pipe + "' is not a regular file!\n");

    const Result ok = runProgram(layer + outputs + " --outlet 0,0 --snap 50", dir);
    EXPECT_EQ(ok.status, 0) << ok.err;
    // A successful run keeps its report on standard output and leaves standard error empty, so
    // output there signals trouble.
    EXPECT_TRUE(ok.err.empty()) << ok.err;
    EXPECT_NE(ok.out.find("Wrote 4 nodes"), std::string::npos) << ok.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("n.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("s.txt")));
}

}  // namespace
