// Reading population and sample files: placement by SegID and by position, the log, the moves of
// samples that meet on one segment, and every way a file can be wrong.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ExactDrainage.h"
#include "core/World.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/TException.h"

namespace vandrel {
namespace {

constexpr auto Sample = PopulationKind::GeneticSample;
constexpr auto Source = PopulationKind::Source;

// The equator chain of three segments (see ExactDrainage.h):  n0 --1--> n1 --2--> n2 --3--> n3
class ReadPopulationsTest : public testing::Test {
protected:
    test::FakeWindow window;
    World world{&window, 1};
    test::TempDir dir;
    std::unique_ptr<PopulationVector> collection;  // declared after the World: goes before the drainage

    void SetUp() override {
        test::writeEquatorChain(dir, world);
        world.BuildWorld();
    }

    std::string file() const { return dir.file("Pops.txt"); }

    // The old collection links into the drainage that goes, so it goes first.
    void rebuild(const std::vector<test::ExactNode>& nodes, const std::vector<test::ExactSegment>& segments) {
        collection.reset();
        test::writeExactDrainage(dir, world, nodes, segments);
        world.BuildWorld();
    }

    // Writes the text to Pops.txt and reads it. The collection is kept from one call to the next,
    // so a second read in a test also has to clear what the first left behind.
    int32_t read(const std::string& content, PopulationKind kind) {
        dir.write("Pops.txt", content);
        // A collection is bound to the drainage it was made for; reading into an old one after a
        // rebuild would place populations on segments that no longer exist.
        if (!collection || collection->drainage != world.drainage.get()) {
            collection = std::make_unique<PopulationVector>(world.drainage.get());
        }
        return ReadPopulations(*collection, file(), kind);
    }

    // Gives the message of the exception, or a marker that matches no expected text if nothing was
    // thrown. The collection stays as the failure left it, so a test can look at it afterwards.
    std::string failureOf(const std::string& content, PopulationKind kind) {
        try {
            read(content, kind);
        } catch (const TException& e) {
            return e.message();
        }
        return "(no exception)";
    }

    const PopulationSource& pop(int i) const { return *collection->pops.at(static_cast<std::size_t>(i)); }
    TSegment* seg(int id) const { return world.drainage->findSegment(id); }

    // The log of a whole reading, with the duration text cut out.
    std::string withoutDuration(std::string log) const {
        // Just the number goes. The mark ends with a blank and the closing text begins with one,
        // so two blanks remain before "sec", as in the expected texts. A log without the mark
        // comes back whole, so the comparison fails and shows it.
        const std::string mark = "; Duration: ";
        const auto from = log.find(mark);
        if (from == std::string::npos) return log;
        const auto to = log.find(" sec)", from);
        if (to == std::string::npos) return log;
        return log.erase(from + mark.size(), to - from - mark.size());
    }
    std::string title() const { return "\n\tRead population file  '" + file() + "'... "; }
};

TEST_F(ReadPopulationsTest, SamplesBySegIdAreLoggedAndPlaced) {
    const test::LogCapture log;
    // The count decides how much is read: Z on a third line is left alone. Text after the number
    // in the two header lines is ignored, and columns may be separated by several blanks as well
    // as by a tab, as for B.
    EXPECT_EQ(read("2\tsamples\n0\tby SegID\nName\tSize\tSegID\nA\t10\t1\nB 20   3\nZ\t1\t2\n", Sample), 2);
    EXPECT_EQ(withoutDuration(log.text()),
              title() + "\n\t\t1: A\tSeg: 1\n\t\t2: B\tSeg: 3\n\tdone. (#populations: 2; Duration:  sec)");

    EXPECT_FALSE(collection->byPosition);
    ASSERT_EQ(collection->nbPops(), 2);
    EXPECT_EQ(pop(0).name, "A");
    EXPECT_EQ(pop(0).size, 10);
    EXPECT_EQ(pop(0).segId, 1);
    EXPECT_EQ(pop(0).segment, seg(1));
    EXPECT_EQ(pop(1).segment, seg(3));
    // What a sample file does not give keeps its initial value.
    EXPECT_EQ(pop(1).resize, -1);
    EXPECT_EQ(pop(1).migration, -1.0f);
    EXPECT_EQ(pop(1).precision, 0);
    EXPECT_EQ(pop(1).lon, -1.0f);
    EXPECT_EQ(pop(1).lat, -1.0f);
}

TEST_F(ReadPopulationsTest, SourcesEchoResizeAndMigration) {
    const test::LogCapture log;
    EXPECT_EQ(
        read("2\n0\nName\tSize\tSegID\tResize\tMigration\nA\t100\t2\t50\t0.25\nB\t30\t3\t0\t0\n", Source), 2);
    EXPECT_EQ(
        withoutDuration(log.text()),
        title() + "\n\t\t1: A\tSeg: 2\t(Resize = 50, migration = 0.25)" +
            "\n\t\t2: B\tSeg: 3\t(Resize = 0, migration = 0)\n\tdone. (#populations: 2; Duration:  sec)");
    EXPECT_EQ(pop(0).size, 100);
    EXPECT_EQ(pop(0).resize, 50);
    EXPECT_EQ(pop(0).migration, 0.25f);
}

TEST_F(ReadPopulationsTest, PositionsArePlacedOnTheNearestSegmentWithTheirPrecision) {
    const test::LogCapture log;
    EXPECT_EQ(
        read("2\n1\nName\tSize\tLon\tLat\tResize\tMigration\nA\t5\t1\t0\t0\t0\nB\t7\t2.5\t0.01\t3\t0.5\n",
             Source),
        2);
    EXPECT_EQ(withoutDuration(log.text()),
              title() + "\n\t\t1: A\tSeg: 1\t(precision: 0 m)\t(Resize = 0, migration = 0)" +
                  "\n\t\t2: B\tSeg: 3\t(precision: 1111 m)\t(Resize = 3, migration = 0.5)" +
                  "\n\tdone. (#populations: 2; Duration:  sec)");
    EXPECT_TRUE(collection->byPosition);
    // On the node that segments 1 and 2 share: the smaller SegID, exactly on it.
    EXPECT_EQ(pop(0).segment, seg(1));
    EXPECT_EQ(pop(0).precision, 0);
    EXPECT_EQ(pop(1).segId, 3);
    EXPECT_EQ(pop(1).lon, 2.5f);
    EXPECT_EQ(pop(1).lat, 0.01f);
}

TEST_F(ReadPopulationsTest, ASampleNearestToATakenSegmentMovesToTheNextBest) {
    const test::LogCapture log;
    // B at 0.9 lies on the line of segment 1, but the nearest of its nodes and middle is the node
    // at longitude 1, 0.1 degrees or 11119 m away. Segment 2 begins at that node, so the precision
    // is the same there; the distance from the line, however, goes from 0 to 11119 m and passes
    // the limit of 10000.
    EXPECT_EQ(read("2\n1\nName\tSize\tLon\tLat\nA\t5\t0.5\t0\nB\t5\t0.9\t0\n", Sample), 2);
    EXPECT_EQ(withoutDuration(log.text()),
              title() + "\n\t\t1: A\tSeg: 1\t(precision: 0 m)\n\t\t2: B\tSeg: 1\t(precision: 11119 m)" +
                  "\n\t\tWARNING: Seg 1 has already the sample 'A'! Searching for a new segment ..." +
                  "\n\t\t2: B\tSeg: 2\t(precision: 11119 m)" +
                  // Moved off the river it was given on, B is now farther from its segment than a sample
                  // should be.
                  "\n\t\tWARNING: population 'B' lies 11119 m from the line of its segment 2 (more than "
                  "10000 m); check its longitude and latitude!" +
                  "\n\tdone. (#populations: 2; Duration:  sec)");
    EXPECT_EQ(pop(1).segment, seg(2));
    EXPECT_EQ(pop(1).segId, 2);
}

TEST_F(ReadPopulationsTest, SamplesMeetingOnOneSegmentEachEndOnASegmentOfTheirOwn) {
    // C is nearest to 1 (A's), then to 2 (B's); every segment it had to leave stays excluded, so it
    // cannot come back to A's segment and ends on 3.
    const test::LogCapture log;
    // At 0.8 the nearest point of segments 1 and 2 is the node at longitude 1, 0.2 degrees or
    // 22238 m away; segment 3 begins at longitude 2, 1.2 degrees or 133433 m away. If only the
    // last segment were excluded, C would go back from 2 to 1.
    EXPECT_EQ(read("3\n1\nName\tSize\tLon\tLat\nA\t5\t0.5\t0\nB\t5\t0.9\t0\nC\t5\t0.8\t0\n", Sample), 3);
    // The warning about the distance appears once, after the last move, although C was already
    // more than 10000 m from segment 2.
    const std::string third =
        "\n\t\t3: C\tSeg: 1\t(precision: 22238 m)"
        "\n\t\tWARNING: Seg 1 has already the sample 'A'! Searching for a new segment ..."
        "\n\t\t3: C\tSeg: 2\t(precision: 22238 m)"
        "\n\t\tWARNING: Seg 2 has already the sample 'B'! Searching for a new segment ..."
        "\n\t\t3: C\tSeg: 3\t(precision: 133433 m)"
        "\n\t\tWARNING: population 'C' lies 133433 m from the line of its segment 3 (more than 10000 m); "
        "check "
        "its longitude and latitude!";
    EXPECT_NE(log.text().find(third + "\n\tdone. (#populations: 3; Duration: "), std::string::npos)
        << log.text();
    EXPECT_EQ(pop(0).segment, seg(1));
    EXPECT_EQ(pop(1).segment, seg(2));
    EXPECT_EQ(pop(2).segment, seg(3));
}

TEST_F(ReadPopulationsTest, PopulationsAtOnePointTakeDistinctSegmentsUntilNoneIsLeft) {
    struct Case {
        PopulationKind kind;
        const char* columns;  // after the name and the size
        int count;
    };
    for (const Case& c :
         {Case{Sample, "\t0.8\t0", 3}, Case{Source, "\t0.8\t0\t0\t0", 3}, Case{Sample, "\t2.2\t0", 2}}) {
        // The heading is just "h": its line is skipped and not searched for column names, so the
        // order of the columns is fixed.
        std::string content = std::to_string(c.count) + "\n1\nh\n";
        for (int k = 0; k < c.count; ++k) content += "P" + std::to_string(k) + "\t5" + c.columns + "\n";
        SCOPED_TRACE(content);
        ASSERT_EQ(read(content, c.kind), c.count);
        std::unordered_set<const TSegment*> segments;
        for (int k = 0; k < c.count; ++k) segments.insert(pop(k).segment);
        // Equal counts mean that no two populations share a segment. One without a segment would
        // still add null to the set as a value of its own, so that is ruled out separately.
        EXPECT_EQ(segments.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(segments.count(nullptr), 0u);
    }
    // A fourth population at the same point finds every segment taken.
    EXPECT_EQ(failureOf("4\n1\nh\nA\t5\t0.8\t0\nB\t5\t0.8\t0\nC\t5\t0.8\t0\nD\t5\t0.8\t0\n", Sample),
              "Population file '" + file() +
                  "', line 7: no segment of the drainage other than Segs 1, 2, 3 lies " + "near 0.8 0!");
}

TEST_F(ReadPopulationsTest, APositionFarFromTheLineOfItsSegmentIsReadWithAWarning) {
    struct Case {
        const char* position;
        const char* warning;  // nullptr: none
    };
    // The distance is measured to the segment itself, not to its line prolonged: 3.3 0 lies in the
    // direction of the river, but 0.3 degrees or 33358 m beyond its end. The first case, 0.05
    // degrees, makes 5559 m and stays below the limit.
    const Case cases[] = {
        {"0.5\t0.05", nullptr},  // 5.6 km beside the river: a sample taken on its bank, roughly placed
        {"0.5\t0.5",
         "\n\t\tWARNING: population 'A' lies 55597 m from the line of its segment 1 (more than "
         "10000 m); check its longitude and latitude!"},
        {"3.3\t0",
         "\n\t\tWARNING: population 'A' lies 33358 m from the line of its segment 3 (more than "
         "10000 m); check its longitude and latitude!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        for (const auto& [kind, extra] : {std::pair{Sample, ""}, std::pair{Source, "\t0\t0"}}) {
            // Each reading gets a new capture, since a warning left from the previous case would
            // be found by the search below.
            const test::LogCapture log;
            read(std::string("1\n1\nh\nA\t5\t") + c.position + extra + "\n", kind);
            const bool warned = log.text().find("WARNING: population 'A' lies") != std::string::npos;
            EXPECT_EQ(warned, c.warning != nullptr) << log.text();
            if (c.warning) {
                EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
            }
        }
    }
}

TEST_F(ReadPopulationsTest, ASegIdGivenTwiceFailsWithTheSamplesTextForBothKinds) {
    for (const auto& [kind, content] :
         {std::pair{Source, "3\n0\nh\nA\t10\t2\t0\t0\nB\t10\t2\t0\t0\nC\t10\t3\t0\t0\n"},
          std::pair{Sample, "3\n0\nh\nA\t10\t2\nB\t10\t2\nC\t10\t3\n"}}) {
        // A SegID is taken literally: unlike with a position, the second population is not moved
        // to another segment but ends the reading.
        EXPECT_EQ(failureOf(content, kind), "Reading samples: Seg 2 has already a sample!");
        // The collection already has the full count of three, so the count alone does not tell
        // that the reading was cut short.
        ASSERT_EQ(collection->nbPops(), 3);
        EXPECT_EQ(pop(2).segment, nullptr);  // reading stopped before C
    }
}

TEST_F(ReadPopulationsTest, AnUnknownSegIdStopsTheReadingNamingFileLineAndSegment) {
    for (const auto& [kind, content] : {std::pair{Sample, "3\n0\nh\nA\t10\t1\nB\t10\t99\nC\t10\t2\n"},
                                        std::pair{Source, "3\n0\nh\nA\t10\t1\t0\t0\nB\t10\t99\t0\t0\n"}}) {
        const test::LogCapture log;
        EXPECT_EQ(failureOf(content, kind), "Population file '" + file() +
                                                "', line 5: Segment '99' of population 'B' does not exist in "
                                                "the drainage!");
        EXPECT_NE(log.text().find("\n\t\t1: A\tSeg: 1"), std::string::npos);
        EXPECT_NE(
            log.text().find(" \nERROR in ReadPopulations(): Segment '99' of population 'B' does not exist "
                            "in the drainage!\n"),
            std::string::npos)
            << log.text();
        EXPECT_TRUE(window.messages.empty()) << "the caller shows the error";
    }
}

TEST_F(ReadPopulationsTest, UnreadableFilesFailWithTheKindsOwnText) {
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file at all
    };
    const Case cases[] = {
        {"missing file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [kind, text] :
             {std::pair{Sample, "Reading sample file '"}, std::pair{Source, "Reading population file '"}}) {
            collection = std::make_unique<PopulationVector>(world.drainage.get());
            // Absent.txt is never written. read() cannot serve here, as it would create the file
            // first.
            const std::string name = c.content ? dir.write("Pops.txt", c.content) : dir.file("Absent.txt");
            std::string message = "(no exception)";
            try {
                ReadPopulations(*collection, name, kind);
            } catch (const TException& e) {
                message = e.message();
            }
            EXPECT_EQ(message, text + name + "'!");
        }
    }
    // On Linux a folder can be opened for reading and fails only at the first read, so a check of
    // the opening alone would not be enough.
    EXPECT_THROW(ReadPopulations(*collection, dir.folder(), Sample), TException);  // a folder

    PopulationVector nowhere(nullptr);  // populations need a drainage to be placed on
    // The file itself is valid, so the exception has to come from the missing drainage.
    dir.write("Pops.txt", "1\n0\nh\nA\t1\t1\n");
    EXPECT_THROW(ReadPopulations(nowhere, file(), Sample), TException);
}

TEST_F(ReadPopulationsTest, BadLinesNameTheFileAndTheLine) {
    struct Case {
        PopulationKind kind;
        const char* content;
        const char* fault;  // after "Population file '<name>', line "
    };
    const Case cases[] = {
        {Sample, "1\n0\nh\nA\t10\n", "4: SegID is missing!"},
        {Sample, "1\n0\nh\nA\n", "4: size is missing!"},
        {Sample, "1\n0\nh\nA\tten\t1\n", "4: size 'ten' is not a number!"},
        {Sample, "1\n0\nh\nA\t-3\t1\n", "4: size -3 is negative!"},
        {Sample, "1\n0\nh\nA\t40000\t1\n", "4: size '40000' is out of range!"},
        {Sample, "1\n0\nh\nA\t10\t1x\n", "4: SegID '1x' is not a number!"},
        {Sample, "1\n0\nh\nA\t10\t99999999999\n", "4: SegID '99999999999' is out of range!"},
        {Sample, "2\n0\nh\nA\t10\t1\n\t \nB\t10\t2\n", "5: the line holds no population!"},
        {Sample, "1\n0\nh\n A\t10\t1\n",
         "4: the line begins with a blank, but the name must begin at its first character!"},
        {Sample, "3\n0\nh\nA\t10\t1\nB\t10\t2\n", "6: population 3 of 3 is missing!"},
        {Sample, "1\n0\n", "4: population 1 of 1 is missing!"},
        {Sample, "1\n1\nh\nA\t10\t0.5\n", "4: latitude is missing!"},
        {Sample, "1\n1\nh\nA\t10\tnan\t0\n", "4: longitude 'nan' is not a number!"},
        {Sample, "1\n1\nh\nA\t10\t0.5\t4,5\n", "4: latitude '4,5' is not a number!"},
        {Sample, "1\n1\nh\nA\t10\t46.5\t200\n",
         "4: position 46.5 200 is not a longitude and latitude in degrees!"},
        {Sample, "1\n1\nh\nA\t10\t600000\t5200000\n",
         "4: position 600000 5.2e+06 is not a longitude and latitude in degrees!"},
        {Sample, "1\n1\nh\nA\t10\t0.5\t1e99\n", "4: latitude '1e99' is out of range!"},
        {Source, "1\n0\nh\nA\t10\t1\t5\n", "4: migration is missing!"},
        {Source, "1\n0\nh\nA\t10\t1\tx\t0\n", "4: resize 'x' is not a number!"},
        {Source, "1\n0\nh\nA\t10\t1\t-2147483648\t0\n", "4: resize -2147483648 is negative!"},
        {Source, "2\n0\nh\nA\t10\t1\t0\t0\nB\t10\t2\t0\t0.1.2\n", "5: migration '0.1.2' is not a number!"},
        // The two header lines.
        {Sample, "", "1: the number of populations is missing!"},
        {Source, " \n0\nh\n", "1: the number of populations is missing!"},
        {Sample, "many\n0\nh\n", "1: the number of populations 'many' is not a whole number!"},
        {Sample, "99999999999\n0\nh\n", "1: the number of populations '99999999999' is out of range!"},
        {Source, "-2\n0\nh\n", "1: the number of populations -2 is negative!"},
        {Sample, "2\n", "2: the placement flag is missing!"},
        {Source, "1\nx\nh\nA\t1\t1\n", "2: the placement flag 'x' is not a whole number!"},
        {Sample, "1\n2\nh\nA\t1\t1\n",
         "2: the placement flag 2 is neither 0 (by SegID) nor 1 (by longitude and latitude)!"},
    };
    // Values pass several checks in turn: "ten" is no number, 40000 is one but does not fit the
    // size, -3 fits but is negative. The resize -2147483648 still fits its type and so fails as
    // negative, not as out of range.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(failureOf(c.content, c.kind), "Population file '" + file() + "', line " + c.fault);
    }
}

TEST_F(ReadPopulationsTest, APositionWithNoSegmentNearItFailsClearly) {
    // Segment 1 has no length to measure against, so no position can be placed on it.
    rebuild({{1, 5, 5}, {2, 5, 5}}, {{1, 1, 2, 0, 5, 5}});
    EXPECT_EQ(failureOf("1\n1\nh\nA\t10\t1\t2\n", Sample),
              "Population file '" + file() + "', line 4: no segment of the drainage lies near 1 2!");

    // With one segment there is nowhere to move a second sample to.
    rebuild({{1, 0, 0}, {2, 1, 0}}, {{1, 1, 2, 0, 0.5f, 0}});
    // A takes segment 1 although its stored length is 0: what counts for placing is the distance
    // between its nodes and middle. B at 0.6 finds it taken, and excluding it leaves nothing to
    // choose from.
    EXPECT_EQ(failureOf("2\n1\nh\nA\t10\t0.5\t0\nB\t10\t0.6\t0\n", Sample),
              "Population file '" + file() +
                  "', line 5: no segment of the drainage other than Seg 1 lies near 0.6 0!");
}

TEST_F(ReadPopulationsTest, ToleratesWindowsLineEndsExtraColumnsAndTrailingLines) {
    // The carriage return has to go before the columns are read, or the SegID of B would end in
    // one and not be a number. A plus sign is accepted, and a fourth column is ignored.
    EXPECT_EQ(read("2 populations\r\n0 = by SegID\r\nName\tSize\tSegID\r\nA\t+10\t1\tnote\r\nB\t3\t2\r\nnot "
                   "read\r\n",
                   Sample),
              2);
    EXPECT_EQ(pop(0).size, 10);
    EXPECT_EQ(pop(1).name, "B");
    EXPECT_EQ(pop(1).segId, 2);

    // The placement flag is still read and stored when the count is 0, and the two populations of
    // the previous reading are dropped.
    EXPECT_EQ(read("0\n1\n", Sample), 0);  // nothing to place, no heading needed
    EXPECT_EQ(collection->nbPops(), 0);
    EXPECT_TRUE(collection->byPosition);
}

TEST_F(ReadPopulationsTest, ReadingAgainReplacesThePopulationsAndTheirSegmentLinks) {
    read("2\n0\nh\nA\t10\t1\t0\t0\nB\t10\t2\t0\t0\n", Source);
    // The link is set by hand: the segment now points at population A, which the next reading
    // destroys.
    seg(1)->sourcePop = collection->pops[0].get();
    read("1\n0\nh\nC\t10\t3\t0\t0\n", Source);
    ASSERT_EQ(collection->nbPops(), 1);
    EXPECT_EQ(pop(0).name, "C");
    // Left as it was, the link would point to a destroyed population.
    EXPECT_EQ(seg(1)->sourcePop, nullptr);
}

}  // namespace
}  // namespace vandrel
