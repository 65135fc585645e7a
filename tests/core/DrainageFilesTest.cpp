// Node and segment files: reading rules, log lines, error texts, writing layout and round trips,
// and input that is broken in every way we could think of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/World.h"
#include "network/Drainage.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/OutputPath.h"
#include "util/TException.h"

namespace vandrel {
namespace {

const std::string kNodeHeader =
    "Title: file with all nodes (WGS84)\nDate: Mon Jan 05 14:03:07 2004\nNodes: 4\n"
    "NodeID\tLon\tLat";
// The column line ends in a tab, just as writeSegments puts it out. The count in the third line is
// not binding on the reader: tests below keep this header with fewer or more records and still
// load them.
const std::string kSegmentHeader =
    "Title: file with all segments\nDate: Mon Jan 05 14:03:07 2004\nSegments: 3\n"
    "SegID\tFNode\tTNode\tLength\tLon\tLat\t";

// The fixture drainage: two branches joining at node 3, then one segment to the mouth at node 4.
//
//    node 1            node 2
//       \               /
//        1             2
//         \           /
//          > node 3 <
//              |
//              3
//              v
//           node 4
const std::string kNodes = kNodeHeader +
                           "\n1\t7.5\t47.5"
                           "\n2\t7.6\t47.4"
                           "\n3\t7.55\t47.3"
                           "\n4\t7.55\t47.2";
// Columns are SegID, upper node, lower node, length, then a position. The positions here are the
// midpoints of the end nodes, for example (7.5 + 7.55) / 2 = 7.525 for segment 1.
const std::string kSegments = kSegmentHeader +
                              "\n1\t1\t3\t13419.3\t7.525\t47.4"
                              "\n2\t2\t3\t7161.35\t7.575\t47.35"
                              "\n3\t3\t4\t11000\t7.55\t47.25";

// A World whose settings name Nodes.txt and Segments.txt in a fresh folder, with the log captured.
struct Project {
    // The members are already built when this body runs. projectFolder is not a member but a
    // variable of wider scope, so each new Project redirects it for the code that follows, and two
    // live Projects would share the later folder. Clearing the log last leaves it empty for the
    // exact comparisons.
    Project() {
        projectFolder = dir.folder();
        world.settings.nodeFile = "Nodes.txt";
        world.settings.segmentFile = "Segments.txt";
        log.clear();
    }
    // Overwrites whatever the two files held, so one Project can be loaded with several contents
    // in turn.
    void write(const std::string& nodes, const std::string& segments) const {
        dir.write("Nodes.txt", nodes);
        dir.write("Segments.txt", segments);
    }
    // Builds the paths from projectFolder and the settings, while nodePath() and segmentPath() ask
    // the folder itself. Both must spell a path alike, because the tests look for the latter in
    // the reader's messages.
    std::unique_ptr<TSegmentVector> load() {
        return readDrainage(projectFolder + world.settings.nodeFile,
                            projectFolder + world.settings.segmentFile);
    }
    std::string nodePath() const { return dir.file("Nodes.txt"); }
    std::string segmentPath() const { return dir.file("Segments.txt"); }
    // The log with every duration replaced by D.
    std::string logText() const {
        // Matches up to the next closing parenthesis, so "Duration: 0.01 s)" becomes "Duration:
        // D)" whatever the number and unit are.
        static const std::regex duration("Duration: [^)]*\\)");
        return std::regex_replace(log.text(), duration, "Duration: D)");
    }

    // Members are built in this order and destroyed in reverse: the log capture is in place before
    // the world exists, and the window whose address the world receives outlives it.
    test::LogCapture log;
    test::TempDir dir;
    test::FakeWindow window;
    World world{&window, 1};
};

using NodeRow = std::tuple<int32_t, float, float>;
using SegmentRow = std::tuple<int32_t, int32_t, int32_t, float, float, float>;

// The rows come out in the order of the container. The expected lists are in ascending id, also
// where the file gives the ids in another order, so the comparisons depend on iteration by id.
std::vector<NodeRow> nodeRows(const TSegmentVector& d) {
    std::vector<NodeRow> rows;
    for (const auto& [id, n] : d.nodes->nodes) rows.emplace_back(id, n->lon, n->lat);
    return rows;
}

// Replaces the node pointers by their ids, so that rows of two separately loaded drainages can be
// compared. Both end nodes must be set, since they are dereferenced unchecked.
std::vector<SegmentRow> segmentRows(const TSegmentVector& d) {
    std::vector<SegmentRow> rows;
    for (const auto& [id, s] : d.segments)
        rows.emplace_back(id, s->fNode->id, s->tNode->id, s->length, s->lon, s->lat);
    return rows;
}

// Keeps the order of the list, so a comparison also checks in which order the segments were linked
// to the node.
std::vector<int32_t> ids(const std::vector<TSegment*>& list) {
    std::vector<int32_t> result;
    for (const TSegment* s : list) result.push_back(s->id);
    return result;
}

// Masks the only part of the output that changes from run to run. The pattern also checks the form
// of the date, English names and a two-digit day included. If it is absent, the test is marked as
// failed but goes on, and the text comes back unchanged.
std::string withoutDateLine(const std::string& text) {
    static const std::regex date("\nDate: [A-Z][a-z]{2} [A-Z][a-z]{2} \\d{2} \\d{2}:\\d{2}:\\d{2} \\d{4}\n");
    EXPECT_TRUE(std::regex_search(text, date)) << text.substr(0, 120);
    return std::regex_replace(text, date, "\nDate: -\n", std::regex_constants::format_first_only);
}

// The two log steps differ in form: the segment step breaks the line before "done." even when
// nothing is reported, the node step does not.
TEST(ReadDrainage, BuildsNodesSegmentsAndTablesAndLogsBothSteps) {
    Project p;
    p.write(kNodes, kSegments);
    const auto d = p.load();
    EXPECT_EQ(p.logText(), "\tRead node file '" + p.nodePath() + "' ... done. (Nodes: 4; Duration: D)\n" +
                               "\tRead segment file '" + p.segmentPath() +
                               "' ... \ndone. (Segments: 3; Duration: D)\n");
    EXPECT_EQ(nodeRows(*d), (std::vector<NodeRow>{
                                {1, 7.5f, 47.5f}, {2, 7.6f, 47.4f}, {3, 7.55f, 47.3f}, {4, 7.55f, 47.2f}}));
    EXPECT_EQ(segmentRows(*d), (std::vector<SegmentRow>{{1, 1, 3, 13419.3f, 7.525f, 47.4f},
                                                        {2, 2, 3, 7161.35f, 7.575f, 47.35f},
                                                        {3, 3, 4, 11000.0f, 7.55f, 47.25f}}));
    // toSegments holds the segments that end at a node, fromSegments those that start there.
    // Segments 1 and 2 end at node 3 where segment 3 starts, which matches the neighbour count of
    // 2 expected for segment 3.
    EXPECT_EQ(ids(d->nodes->find(3)->toSegments), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ids(d->nodes->find(3)->fromSegments), (std::vector<int32_t>{3}));
    EXPECT_EQ(d->findSegment(3)->nbNeighbour, 2);
    EXPECT_EQ(d->dynamic, nullptr);
    EXPECT_EQ(d->verify(), "");
}

TEST(ReadDrainage, LineEndsAndSpacingDoNotMatter) {
    // The header is skipped by counting four lines, not by its content, so four blank lines serve
    // as well. After it, any run of blanks or line ends separates values and a record may be
    // spread over several lines. In the last case 4.75e1 is 47.5 and 76e-1 is 7.6, so every
    // variant must give the same four nodes.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"trailingLineFeed", kNodes + "\n"},
        {"noTrailingLineFeed", kNodes},
        {"carriageReturns", std::regex_replace(kNodes, std::regex("\n"), "\r\n") + "\r\n"},
        {"blanksAndSplitRecords",
         kNodeHeader + "\n1 7.5\n47.5  \n 2\t7.6 47.4\n\n3\n7.55\n47.3\n 4  7.55  47.2  \n\n"},
        {"headerOfBlankLines", "\n  \n\t\r\n\n1\t7.5\t47.5\n2\t7.6\t47.4\n3\t7.55\t47.3\n4\t7.55\t47.2"},
        {"signsAndExponents",
         kNodeHeader + "\n+1\t+7.5\t4.75e1\n2\t76e-1\t47.4\n3\t7.55\t47.3\n4\t7.55E0\t47.2"},
    };
    for (const auto& [name, nodes] : cases) {
        SCOPED_TRACE(name);
        Project p;
        p.write(nodes, kSegments);
        const auto d = p.load();
        EXPECT_EQ(
            nodeRows(*d),
            (std::vector<NodeRow>{{1, 7.5f, 47.5f}, {2, 7.6f, 47.4f}, {3, 7.55f, 47.3f}, {4, 7.55f, 47.2f}}));
        EXPECT_EQ(d->size(), 3);
    }
}

// A position is unset only when both coordinates are -1: either alone is a real place (longitude -1
// runs through France and England).
TEST(ReadDrainage, NodesWithoutPositionAreDroppedSilently) {
    // Of the eleven records, three are dropped (NodeID -1 and the two with both coordinates -1)
    // and the second record for node 5 replaces the first, which leaves seven. Other negative ids
    // and id 0 are kept.
    Project p;
    p.write(kNodeHeader +
                "\n1\t-1\t47"      // Lon exactly -1, a real place
                "\n2\t7\t-1"       // Lat exactly -1
                "\n-1\t7\t47"      // NodeID -1
                "\n3\t-1.000\t47"  // still exactly -1
                "\n4\t-1.5\t47"
                "\n6\t-1\t-1"      // never placed
                "\n8\t-1.0\t-1e0"  // never placed, in other words
                "\n0\t7\t47"
                "\n-7\t7\t47"
                "\n5\t7\t47"
                "\n5\t8\t48",  // a later node replaces the earlier one
            kSegmentHeader + "\n1\t1\t3\t100\t-1\t47");
    const auto d = p.load();
    EXPECT_EQ(nodeRows(*d), (std::vector<NodeRow>{{-7, 7.f, 47.f},
                                                  {0, 7.f, 47.f},
                                                  {1, -1.f, 47.f},
                                                  {2, 7.f, -1.f},
                                                  {3, -1.f, 47.f},
                                                  {4, -1.5f, 47.f},
                                                  {5, 8.f, 48.f}}));
    // The searched text runs from the end of the node step into the segment step, so any message
    // about a dropped node in between would break the match. The 7 is the number of nodes kept,
    // not the 4 of the header.
    EXPECT_NE(p.logText().find("' ... done. (Nodes: 7; Duration: D)\n\tRead segment"), std::string::npos);
    EXPECT_EQ(d->size(), 1) << "the segment between two nodes at longitude -1 is read";
}

TEST(ReadDrainage, SegmentsWithUnknownNodesOrBadIdsAreSkipped) {
    // An unknown node or a negative id costs only the record concerned: it is logged and reading
    // goes on. The final count covers the two segments that remain.
    Project p;
    p.write(kNodes, kSegmentHeader +
                        "\n1\t1\t3\t100\t7\t47"
                        "\n2\t2\t99\t100\t7\t47"  // unknown lower node
                        "\n4\t98\t3\t100\t7\t47"  // unknown upper node
                        "\n-5\t1\t3\t100\t7\t47"  // negative id, nodes fine
                        "\n0\t1\t3\t100\t7\t47"   // id 0: dropped without a word
                        "\n3\t3\t4\t100\t7\t47");
    const auto d = p.load();
    EXPECT_EQ(p.logText(), "\tRead node file '" + p.nodePath() + "' ... done. (Nodes: 4; Duration: D)\n" +
                               "\tRead segment file '" + p.segmentPath() + "' ... " +
                               "\n-> Error: Segment '2' could not be read!\n"
                               "\n-> Error: Segment '4' could not be read!\n"
                               "\n-> Error: Segment '-5' could not be read!\n"
                               "\ndone. (Segments: 2; Duration: D)\n");
    EXPECT_EQ(segmentRows(*d),
              (std::vector<SegmentRow>{{1, 1, 3, 100.f, 7.f, 47.f}, {3, 3, 4, 100.f, 7.f, 47.f}}));
    // A skipped record must leave no trace in the node lists: segment 2 names the known node 2 as
    // its upper end, yet that node gets no link.
    EXPECT_TRUE(d->nodes->find(2)->fromSegments.empty());
    EXPECT_EQ(d->verify(), "");
}

// A value after the last one of a record would be taken for the next record's first: the drainage
// would come out garbled without a word.
TEST(ReadDrainage, AnExtraColumnIsAnErrorNamingItsLine) {
    Project p;
    p.write(kNodes, kSegmentHeader +
                        "\n1\t1\t3\t100\t7\t47"
                        "\n2\t2\t3\t100\t7\t47\t99");
    try {
        p.load();
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_EQ(e.message(), "Segment file '" + p.segmentPath() +
                                   "', line 6: '99' stands after the six values of the record!");
    }
}

TEST(ReadDrainage, RepeatedSegmentIdDropsTheEarlierRecord) {
    // Segment 1 first runs from node 1 to node 3, then from 3 to 4. Dropping the earlier record
    // has to undo its links as well: node 1 loses its outgoing segment and node 3 keeps only
    // segment 2 as incoming, while the new segment 1 appears among its outgoing ones.
    Project p;
    p.write(kNodes, kSegmentHeader +
                        "\n1\t1\t3\t100\t7\t47"
                        "\n2\t2\t3\t200\t7\t47"
                        "\n1\t3\t4\t300\t7\t47");
    const auto d = p.load();
    EXPECT_EQ(segmentRows(*d),
              (std::vector<SegmentRow>{{1, 3, 4, 300.f, 7.f, 47.f}, {2, 2, 3, 200.f, 7.f, 47.f}}));
    EXPECT_TRUE(d->nodes->find(1)->fromSegments.empty());
    EXPECT_EQ(ids(d->nodes->find(3)->toSegments), (std::vector<int32_t>{2}));
    EXPECT_EQ(ids(d->nodes->find(3)->fromSegments), (std::vector<int32_t>{1}));
    EXPECT_NE(p.logText().find("\n-> WARNING: Segment '1' is given twice; the earlier record is dropped!\n"),
              std::string::npos);
    EXPECT_EQ(d->verify(), "");
}

// The records as formatted stream extraction in the C locale reads them: the rule the reader
// follows, written the plain way.
std::map<int32_t, std::pair<float, float>> nodesByStreamExtraction(const std::string& content) {
    std::istringstream in(content);
    // Streams take the global locale when they are created; imbuing the classic one keeps the
    // decimal point a point whatever the program has set.
    in.imbue(std::locale::classic());
    std::string line;
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    std::map<int32_t, std::pair<float, float>> nodes;
    // When the last number touches the end of the text, extraction sets the end-of-file bit but
    // does not fail: the record is stored and the loop then ends. With blanks behind the last
    // number one more pass starts, fails on the id and breaks without storing anything. A record
    // cut short is discarded the same way.
    while (in.good()) {
        int32_t id = 0;
        float lon = 0, lat = 0;
        in >> id >> lon >> lat;
        if (in.fail()) break;
        if (id != -1 && lon != -1 && lat != -1) nodes[id] = {lon, lat};
    }
    return nodes;
}

TEST(ReadDrainageAtScale, NumbersAreReadAsStreamExtractionReadsThem) {
    // Hand-picked edges of the number grammar: bare points and signs, unfinished exponents,
    // hexadecimal and named values, the limits of 32-bit integers and of float, values too small
    // for a float, and less common separators. No outcome is listed here; the loop below works it
    // out for each body.
    std::vector<std::string> bodies = {
        "1 5. 6",
        "1 .5 -.5",
        "1 5.e3 1e-3",
        "1 1.5.3 2",
        "1 1e5e3 2",
        "1 0x1p3 2",
        "1 1e 2",
        "1 1e+ 2",
        "1 +.5 -0",
        "1 - 2",
        "1 . 2",
        "1 --5 2",
        "007 008 009",
        "1.5 2 3 4",
        "1 2 3junk",
        "1 nan 2",
        "1 inf 2",
        "2147483647 1 2",
        "-2147483648 1 2",
        "2147483648 1 2",
        "99999999999999999999 1 2",
        "1 3.4028235e38 -3.4028235e38",
        "1 3.5e38 1",
        "1 1e-40 1e-46",
        "1 1e-50 -1e-999",
        "1 1e999 1",
        "1 0.0000000000000000000000000000000000000000000000001 2",
        "1\v2\f3",
        "1 2 3 4 5 6\xa0 7 8 9",
        "1 2 3 +-4 5 6",
        "1 2 3 4 5 6 7 8",
    };
    // Random strings over the characters that matter to the number grammar.
    std::mt19937 random(7);
    // '-' and '1' are each in the list twice and so are drawn twice as often as the other
    // characters.
    const std::string alphabet = "0123456789+-.eE \t\n\r-1x";
    for (int i = 0; i < 3000; ++i) {
        std::string body;
        const int length = std::uniform_int_distribution<int>(1, 40)(random);
        for (int k = 0; k < length; ++k) body += alphabet[random() % alphabet.size()];
        bodies.push_back(body);
    }
    // Where stream extraction would stop early and drop the rest, the reader refuses the file; where
    // it reads, both read the same numbers.
    Project p;
    int refused = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const std::string content = kNodeHeader + "\n" + bodies[i];
        // The segment file holds only its header, so a refusal can only concern the node file.
        p.write(content, kSegmentHeader);
        std::unique_ptr<TSegmentVector> d;
        try {
            d = p.load();
        } catch (const TException& e) {
            // rfind with position 0 tests for a prefix. A refusal counts only if it names the node
            // file and a line; any other TException, such as a file that cannot be opened, ends
            // the test as a failure.
            ASSERT_EQ(e.message().rfind("Node file '" + p.nodePath() + "', line ", 0), 0u) << e.message();
            ++refused;
            continue;
        }
        std::map<int32_t, std::pair<float, float>> read;
        for (const auto& [id, n] : d->nodes->nodes) read[id] = {n->lon, n->lat};
        // Floats are compared by value, so -0 and 0 count as equal. The first mismatch stops the
        // test and shows the offending body.
        ASSERT_EQ(read, nodesByStreamExtraction(content)) << "body " << i << ": '" << bodies[i] << "'";
    }
    // At least one body has to be refused and at least one read; otherwise a reader that refuses
    // everything, or one that refuses nothing, could pass unnoticed.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, static_cast<int>(bodies.size()));
}

// ---------------------------------------------------------------------------------------------
// Writing

// Commas for points and dots between thousands: a writer that obeyed the stream's locale would
// produce files no reader accepts.
struct GermanPunctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the character with value 3, which means groups of three digits. Through
    // this facet 13419.3 would come out as "13.419,3".
    std::string do_grouping() const override { return "\3"; }
};

TEST(WriteDrainage, ExactLayoutWhateverTheStreamsLocaleAndPrecision) {
    Project p;
    // Lon and Lat are not held to the range of degrees: 1234567 is accepted as the longitude of
    // segment 1. The ids of a million or more are there to show grouping if any slips in.
    p.write(kNodeHeader +
                "\n1\t-0.5\t47.123456"
                "\n2\t180\t-89.9999999"
                "\n1000000\t0.0001234567\t1e-20",
            kSegmentHeader +
                "\n1\t1\t2\t13419.33\t1234567\t0"
                "\n2000000\t2\t1000000\t100\t-7.55\t47.25");
    const auto d = p.load();
    // Numbers carry six significant digits in the shortest form: 13419.33 becomes 13419.3 and
    // 1234567 becomes 1.23457e+06, while ids are written in full. The count comes from the
    // drainage, so it is 2 although the header that was read says 3.
    const std::string expectedSegments =
        "Title: file with all segments\nDate: -\nSegments: 2\nSegID\tFNode\tTNode\tLength\tLon\tLat\t"
        "\n1\t1\t2\t13419.3\t1.23457e+06\t0"
        "\n2000000\t2\t1000000\t100\t-7.55\t47.25";
    const std::string expectedNodes =
        "Title: file with all nodes (WGS84)\nDate: -\nNodes: 3\nNodeID\tLon\tLat"
        "\n1\t-0.5\t47.1235"
        "\n2\t180\t-90"
        "\n1000000\t0.000123457\t1e-20";
    for (const bool localised : {false, true}) {
        SCOPED_TRACE(localised ? "localised stream" : "plain stream");
        std::ostringstream segments, nodes;
        if (localised) {
            for (std::ostream* out :
                 {static_cast<std::ostream*>(&segments), static_cast<std::ostream*>(&nodes)}) {
                // The locale takes over the facet and deletes it with its last copy, so the bare
                // new needs no matching delete.
                out->imbue(std::locale(std::locale::classic(), new GermanPunctuation));
                // Together with the flags below and the facet, these settings would turn 13419.33
                // into "+13.419,33" if the writer used them. The expected text is the same for
                // both passes.
                out->precision(2);
                out->setf(std::ios::fixed | std::ios::showpos);
            }
        }
        writeSegments(segments, *d);
        writeNodes(nodes, *d->nodes);
        EXPECT_EQ(withoutDateLine(segments.str()), expectedSegments);
        EXPECT_EQ(withoutDateLine(nodes.str()), expectedNodes);
    }
}

TEST(WriteDrainage, RoundTripKeepsIdsLinksAndSixDigits) {
    Project p;
    // The ids have a gap, the segments are not in ascending order, and segment 7 starts and ends
    // at the same node 5, which the round trip has to keep too.
    p.write(kNodeHeader +
                "\n1\t7.123456789\t47.987654321"
                "\n2\t-122.4194155\t37.7749295"
                "\n3\t0.1\t-33.3333333"
                "\n5\t123456.789\t1e-7",
            kSegmentHeader +
                "\n4\t1\t3\t13419.3333\t7.51234567\t47.4"
                "\n1\t2\t3\t0.000123456789\t-0.5\t47.35"
                "\n9\t3\t5\t98765432.1\t7.55\t47.25"
                "\n7\t5\t5\t1\t2\t3");
    const auto first = p.load();
    {
        // The files being overwritten are those the drainage was read from, which works because it
        // is fully in memory. The enclosing block closes both streams, so everything is flushed
        // before the files are read back.
        std::ofstream segments(p.segmentPath()), nodes(p.nodePath());
        writeSegments(segments, *first);
        writeNodes(nodes, *first->nodes);
    }
    const std::string firstSegmentsText = withoutDateLine(test::readFile(p.segmentPath()));
    const std::string firstNodesText = withoutDateLine(test::readFile(p.nodePath()));
    EXPECT_NE(firstNodesText.back(), '\n');  // no line feed after the last record
    EXPECT_NE(firstSegmentsText.back(), '\n');

    const auto second = p.load();
    // Every number comes back as the float nearest to its six-digit text.
    const auto sixDigits = [](float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return std::strtof(text, nullptr);
    };
    std::vector<SegmentRow> expectedSegments;
    for (const auto& [id, up, down, length, lon, lat] : segmentRows(*first)) {
        expectedSegments.emplace_back(id, up, down, sixDigits(length), sixDigits(lon), sixDigits(lat));
    }
    std::vector<NodeRow> expectedNodes;
    for (const auto& [id, lon, lat] : nodeRows(*first))
        expectedNodes.emplace_back(id, sixDigits(lon), sixDigits(lat));
    EXPECT_EQ(segmentRows(*second), expectedSegments);
    EXPECT_EQ(nodeRows(*second), expectedNodes);
    // The node lists hold the same segments; their order follows the records, which the writer sorts.
    const auto sorted = [](const std::vector<TSegment*>& list) {
        std::vector<int32_t> result = ids(list);
        std::sort(result.begin(), result.end());
        return result;
    };
    for (const auto& [id, node] : first->nodes->nodes) {
        const TSegNode& again = *second->nodes->find(id);
        EXPECT_EQ(sorted(again.fromSegments), sorted(node->fromSegments)) << "node " << id;
        EXPECT_EQ(sorted(again.toSegments), sorted(node->toSegments)) << "node " << id;
    }
    EXPECT_EQ(second->verify(), "");

    // Written again, the files do not change any more.
    std::ostringstream segments, nodes;
    // A float can hold any six-digit decimal in its normal range well enough to print it again
    // unchanged, so rounding happens only in the first write and the second gives the same text.
    writeSegments(segments, *second);
    writeNodes(nodes, *second->nodes);
    EXPECT_EQ(withoutDateLine(segments.str()), firstSegmentsText);
    EXPECT_EQ(withoutDateLine(nodes.str()), firstNodesText);
}

TEST(WriteDrainage, EmptyDrainageWritesOnlyTheErrorText) {
    Project p;
    // A default-constructed TSegmentVector already has a node vector, which the dereference below
    // relies on.
    TSegmentVector empty;
    std::ostringstream segments, nodes;
    // The writers do not throw on an empty drainage; the message goes into the output stream in
    // place of header and records.
    writeSegments(segments, empty);
    writeNodes(nodes, *empty.nodes);
    EXPECT_EQ(segments.str(), "\n-> Error: There are no segments in the vector!\n");
    EXPECT_EQ(nodes.str(), "\n-> Error: Node vector is empty!\n");

    // Such files do not make a drainage again.
    p.write(nodes.str(), segments.str());
    // Each message occupies fewer than four lines, so the reader takes it for header and finds no
    // records. Loading therefore succeeds with zero segments, and only BuildWorld turns that into
    // an error.
    EXPECT_EQ(p.load()->size(), 0);
    try {
        p.world.BuildWorld();
        FAIL() << "an empty drainage was built";
    } catch (const TException& e) {
        EXPECT_EQ(e.message(), "The drainage contains no segments!");
    }
    EXPECT_EQ(p.world.drainage, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Broken input

std::string binaryJunk(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string junk(size, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xff);
    return junk;
}

// Too few lines or no records are not errors and give an empty result; an unreadable, surplus or
// missing value ends the load with an exception naming file and line. The node file is read first,
// so where both files are broken the node error is expected.
TEST(BrokenInput, GivesAClearErrorOrWhatTheRulesSay) {
    const std::string valid3 = "\n1\t1\t3\t100\t7\t47\n2\t2\t3\t100\t7\t47\n3\t3\t4\t100\t7\t47";
    // The two counts are checked only when error is empty; rows that expect an exception carry
    // zeros there.
    struct Case {
        const char* name;
        std::string nodes;  // "<none>": no file at all; "<folder>": a folder of that name
        std::string segments;
        std::string error;  // expected exception text ({N}, {S}: the two file names), or empty
        int nbNodes;
        int nbSegments;
    };
    const std::vector<Case> cases = {
        {"noNodeFile", "<none>", kSegments, "File '{N}' could not be opened!", 0, 0},
        {"noSegmentFile", kNodes, "<none>", "File '{S}' could not be opened!", 0, 0},
        {"nodeFileIsAFolder", "<folder>", kSegments, "File '{N}' could not be opened!", 0, 0},
        {"emptyFiles", "", "", "", 0, 0},
        {"emptySegmentFile", kNodes, "", "", 4, 0},
        {"headersOnly", kNodeHeader, kSegmentHeader, "", 0, 0},
        {"fewerThanFourLines", "Title\nDate\n1 7 47\n", "1 1 2 3 4 5\n", "", 0, 0},
        {"noLineFeedAtAll", "1 7 47 2 8 48 3 9 49 4 1 1", "1 1 3 100 7 47", "", 0, 0},
        {"garbage", "this is\nnot a\ndrainage\nat all\nreally not\n", "nor\nis\nthis\none\nno\n",
         "Node file '{N}', line 5: NodeID 'really' is not a number!", 0, 0},
        {"garbageAfterRecords", kNodes + "\nfive 7 47\n6 8 48",
         kSegmentHeader + valid3 + "\nx 1 2 3 4 5\n5 1 3 1 1 1",
         "Node file '{N}', line 9: NodeID 'five' is not a number!", 0, 0},
        {"garbageAfterSegments", kNodes, kSegmentHeader + valid3 + "\nx 1 2 3 4 5\n5 1 3 1 1 1",
         "Segment file '{S}', line 8: SegID 'x' is not a number!", 0, 0},
        {"decimalComma", kNodes, kSegmentHeader + "\n1\t1\t3\t100,5\t7\t47",
         "Segment file '{S}', line 5: Length '100,5' is not a number!", 0, 0},
        {"wordForANumber", kNodeHeader + "\n1\t7.5\tnorth", kSegments,
         "Node file '{N}', line 5: Lat 'north' is not a number!", 0, 0},
        {"notANumberAndInfinity", kNodes, kSegmentHeader + "\n1\t1\t3\tnan\t7\t47\n2\t2\t3\t1\tinf\t47",
         "Segment file '{S}', line 5: Length 'nan' is not a number!", 0, 0},
        {"fileEndsInARecord", kNodes, kSegmentHeader + valid3 + "\n4\t3\t4",
         "Segment file '{S}', line 8: the file ends before the Length of the last record!", 0, 0},
        {"binaryJunk", binaryJunk(5000, 1), binaryJunk(5000, 2), "Node file '{N}', line *", 0, 0},
        {"junkAfterRecords", kNodes + "\n\x01" + binaryJunk(2000, 3),
         kSegmentHeader + valid3 + "\n\x01" + binaryJunk(2000, 4), "Node file '{N}', line 9: NodeID '\x01*",
         0, 0},
        {"nulBytes", kNodeHeader + "\n1\t7\t47" + std::string(100, '\0'),
         kSegmentHeader + std::string(10, '\0'), "Node file '{N}', line 5: Lat '47*", 0, 0},
        // Two columns: the record (1, 7.5, 2) leaves 7.6 on its line.
        {"nodeFileMissingAColumn", kNodeHeader + "\n1\t7.5\n2\t7.6\n3\t7.7\n4\t7.8", kSegments,
         "Node file '{N}', line 6: '7.6' stands after the three values of the record!", 0, 0},
        {"segmentFileMissingAColumn", kNodes,
         kSegmentHeader + "\n1\t1\t3\t100\t7\n2\t2\t3\t100\t7\n3\t3\t4\t100\t7",
         "Segment file '{S}', line 6: '2' stands after the six values of the record!", 0, 0},
        {"idBeyond32Bits", kNodeHeader + "\n1\t7\t47\n2147483648\t7\t47\n2\t7\t47", kSegments,
         "Node file '{N}', line 6: NodeID '2147483648' is out of range!", 0, 0},
        {"hugeNumberOfDigits", kNodeHeader + "\n1\t7\t47\n" + std::string(200000, '9') + "\t7\t47", kSegments,
         "Node file '{N}', line 6: NodeID '999*", 0, 0},
        {"coordinateBeyondFloat", kNodeHeader + "\n1\t7\t47\n2\t1e39\t47\n3\t7\t47", kSegments,
         "Node file '{N}', line 6: Lon '1e39' is out of range!", 0, 0},
        {"lengthBeyondFloat", kNodes, kSegmentHeader + "\n1\t1\t3\t1e300\t7\t47\n2\t2\t3\t100\t7\t47",
         "Segment file '{S}', line 5: Length '1e300' is out of range!", 0, 0},
        {"negativeZeroAndExtremes",
         kNodeHeader + "\n-2147483648\t-0\t3.4028235e38\n2147483647\t1e-45\t-3.4e38",
         kSegmentHeader + "\n2147483647\t-2147483648\t2147483647\t0\t0\t0", "", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        for (const auto& [name, content] : {std::pair{std::string("Nodes.txt"), c.nodes},
                                            std::pair{std::string("Segments.txt"), c.segments}}) {
            if (content == "<folder>") {
                std::filesystem::create_directories(p.dir.file(name));
            } else if (content != "<none>") {
                p.dir.write(name, content);
            }
        }
        if (!c.error.empty()) {
            // The braces are escaped because a bare one would open a repeat count in the pattern.
            std::string expected = std::regex_replace(c.error, std::regex("\\{N\\}"), p.nodePath());
            expected = std::regex_replace(expected, std::regex("\\{S\\}"), p.segmentPath());
            // A trailing '*' asks only for the start of the text.
            const bool prefix = expected.back() == '*';
            // The star has to go before the comparison, as it is a marker and not part of the
            // message. A row ending in "line *" leaves the line number open, since where random
            // bytes first break the rules is not spelled out.
            if (prefix) expected.pop_back();
            try {
                p.load();
                FAIL() << "no exception";
            } catch (const TException& e) {
                EXPECT_EQ(prefix ? e.message().substr(0, expected.size()) : e.message(), expected);
            }
            // No drainage exists after an expected exception, so the counts below are skipped.
            continue;
        }
        const auto d = p.load();
        EXPECT_EQ(static_cast<int>(d->nodes->nodes.size()), c.nbNodes);
        EXPECT_EQ(d->size(), c.nbSegments);
        EXPECT_EQ(d->verify(), "");
    }
}

TEST(BrokenInput, AFailedBuildLeavesTheWorldReadyForTheNextOne) {
    struct Case {
        const char* name;
        std::string nodes, segments;
        std::string error;
    };
    // The second and third rows end alike: with only unknown nodes, the single segment is skipped
    // while reading, which leaves as little to build as a file with just a header.
    const std::vector<Case> cases = {
        {"missingFile", "<none>", kSegments, "could not be opened!"},
        {"noSegments", kNodes, kSegmentHeader, "The drainage contains no segments!"},
        {"onlyUnknownNodes", kNodes, kSegmentHeader + "\n1\t8\t9\t1\t1\t1",
         "The drainage contains no segments!"},
        {"junk", binaryJunk(3000, 5), binaryJunk(3000, 6), "Node file '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.write(kNodes, kSegments);
        p.world.BuildWorld();  // a good drainage first, so that the failure has something to replace
        ASSERT_EQ(p.world.drainage->size(), 3);

        std::filesystem::remove(p.nodePath());
        if (c.nodes != "<none>") p.dir.write("Nodes.txt", c.nodes);
        p.dir.write("Segments.txt", c.segments);
        try {
            p.world.BuildWorld();
            FAIL() << "no exception";
        } catch (const TException& e) {
            // Looks for a fragment, because the full texts contain the temporary path or a
            // position in the random bytes.
            EXPECT_NE(e.message().find(c.error), std::string::npos) << e.message();
        }
        // A failed build does not fall back on the earlier drainage: the world is left with none.
        EXPECT_EQ(p.world.drainage, nullptr);

        // Uses the same World again, so anything left over from the failed build would show in the
        // size or in verify().
        p.write(kNodes, kSegments);
        p.world.BuildWorld();
        ASSERT_NE(p.world.drainage, nullptr);
        EXPECT_EQ(p.world.drainage->size(), 3);
        EXPECT_EQ(p.world.drainage->verify(), "");
    }
}

}  // namespace
}  // namespace vandrel
