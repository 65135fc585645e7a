// The numbers behind the charts, read from a real run's database.
#include <gtest/gtest.h>

#include <cstdio>

#include "ChartWorld.h"
#include "charts/SeriesData.h"
#include "core/WorldView.h"
#include "demography/StateDB.h"
#include "util/Clock.h"

namespace vandrel {
namespace {

// Kinds 1 to 4 give FF, FT, TF and TT followed by the id. Another kind, below or above that range,
// gives "Unknown" without the id. The id itself is not checked: -4 is printed as it is.
TEST(NeighbourTitle, NamesTheKindThenTheId) {
    const struct {
        int32_t kind;
        int32_t id;
        const char* title;
    } cases[] = {{1, 3, "FF (3)"},  {2, 23, "FT (23)"}, {3, 9, "TF (9)"},   {4, 11, "TT (11)"},
                 {0, 5, "Unknown"}, {5, 5, "Unknown"},  {-2, 5, "Unknown"}, {2, -4, "FT (-4)"}};
    for (const auto& c : cases) EXPECT_EQ(neighbourTitle(c.kind, c.id), c.title) << c.kind << " " << c.id;
}

class SeriesDataTest : public ::testing::Test {
protected:
    // Must stay first: members are initialised in the order they are declared, and both `seven`
    // and `view` refer to this run.
    test::ChartWorld run{500};
    const TSegment& seven = run.segment(7);
    const WorldView view{run.world};
};

// What 7 sent to a neighbour is stored on the neighbour's side: 7 is the only populated segment at
// generation 1, so every neighbour received from it then while 7 itself received nothing.
TEST_F(SeriesDataTest, EmigrantsAreWhatEachNeighbourReceivedFromTheSegment) {
    // The clock is a global that the run leaves at its last generation. The expectations below,
    // above all the zero at 500, hold only for this value.
    ASSERT_EQ(currentGeneration, 500);
    const std::vector<NamedSeries> lines = emigrantSeries(view, seven, 500, currentGeneration);
    ASSERT_EQ(lines.size(), 3u);
    for (int32_t j = 0; j < 3; ++j) {
        // b is the receiver. Its table lists 7 at backIndex[j], so the value is read from b's side
        // and not from 7's own entry j.
        const TSegment& b = *seven.neighbours[std::size_t(j)];
        const std::vector<int32_t>& values = lines[std::size_t(j)].values;
        ASSERT_EQ(values.size(), 501u);
        EXPECT_GT(values[1], 0) << lines[std::size_t(j)].title;
        EXPECT_EQ(immigrantsAt(seven, j, 1), 0);
        // Stops before 500, since the generation of the clock reads 0 in the series whatever the
        // database holds; the line after the loop checks that one.
        for (int32_t t = 0; t < 500; ++t) {
            ASSERT_EQ(values[std::size_t(t)], immigrantsAt(b, seven.backIndex[std::size_t(j)], t)) << t;
        }
        EXPECT_EQ(values[500], 0) << "the generation of the clock is not shown";
    }
}

TEST_F(SeriesDataTest, GenerationsFromTheClockOnReadZero) {
    const std::vector<NamedSeries> whole = emigrantSeries(view, seven, 500, 500);
    // With the clock at 3, generations 0, 1 and 2 keep their values and 3 to 500 read 0, which
    // makes 501 - 3 = 498 zeros. The length does not depend on the clock.
    const std::vector<NamedSeries> cut = emigrantSeries(view, seven, 500, 3);
    for (std::size_t j = 0; j < cut.size(); ++j) {
        EXPECT_EQ(cut[j].values.size(), 501u);
        EXPECT_EQ(std::vector<int32_t>(cut[j].values.begin(), cut[j].values.begin() + 3),
                  std::vector<int32_t>(whole[j].values.begin(), whole[j].values.begin() + 3));
        EXPECT_EQ(std::count(cut[j].values.begin() + 3, cut[j].values.end(), 0), 498);
    }
    // A clock below 0, as the coalescent leaves it, shows nothing; one past the end shows everything.
    for (const NamedSeries& line : emigrantSeries(view, seven, 500, -40))
        EXPECT_EQ(std::count(line.values.begin(), line.values.end(), 0), 501);
    // Asked for 10 generations, the series has 11 values, so its last one is generation 10, and a
    // clock of 5000 hides none of them.
    EXPECT_EQ(emigrantSeries(view, seven, 10, 5000)[1].values.back(), whole[1].values[10]);
}

TEST_F(SeriesDataTest, SizesAndTotalsCountUnkeptSegments) {
    // Clearing `keep` after the run leaves the stored sizes in place, so the totals must still
    // include both segments.
    run.segment(9).keep = false;
    run.segment(11).keep = false;
    const std::vector<int32_t> sizes = sizeSeries(view, seven, 500);
    ASSERT_EQ(sizes.size(), 501u);
    // The source population starts with 60 people on segment 7.
    EXPECT_EQ(sizes[0], 60);
    const std::vector<int32_t> totals = drainageTotals(view, 500);
    ASSERT_EQ(totals.size(), 501u);
    // Both ends and two generations between them. The sum is made by hand over all four segments
    // and has to agree with the whole series and with the total of a single generation.
    for (int32_t t : {0, 1, 250, 500}) {
        int32_t sum = 0;
        for (int32_t id : {5, 7, 9, 11}) sum += sizeAt(run.segment(id), t);
        EXPECT_EQ(totals[std::size_t(t)], sum) << t;
        EXPECT_EQ(drainageTotal(view, t), sum) << t;
    }
    EXPECT_GT(sizeAt(run.segment(9), 500), 0) << "the unkept segments must hold people for this test";
    // A last generation below 0 means there is none at all, not even generation 0.
    EXPECT_TRUE(drainageTotals(view, -1).empty());
}

TEST(EmptyEmigrantSeries, OneZeroPerNeighbourInTableOrder) {
    // 0 generations builds the database without a run: the titles come from the neighbour table
    // alone, and each line gets a single 0 as its only value.
    test::ChartWorld run(0);
    const std::vector<NamedSeries> lines = emptyEmigrantSeries(run.segment(7));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].title, "FT (5)");
    EXPECT_EQ(lines[1].title, "TF (9)");
    EXPECT_EQ(lines[2].title, "TF (11)");
    for (const NamedSeries& line : lines) EXPECT_EQ(line.values, std::vector<int32_t>{0});
}

TEST_F(SeriesDataTest, ChartTitlesNameTheSegmentsTheyShow) {
    const TSegment& a = run.segment(7);
    const TSegment& b = *a.neighbours[0];
    const TSegment& c = *a.neighbours[1];
    char position[64];
    std::snprintf(position, sizeof position, "%.3f°E, %.3f°N", double(a.lon), double(a.lat));
    // Longitude comes before latitude, each with three decimals. The upper node is fNode and the
    // lower one tNode.
    const std::string named = "segment 7 (" + std::string(position) + "; upper node " +
                              std::to_string(a.fNode->id) + ", lower node " + std::to_string(a.tNode->id) +
                              ")";
    EXPECT_EQ(segmentCaption(a), named);
    const std::string ab = std::to_string(b.id), ac = std::to_string(c.id);
    // The wording depends on the number of segments: none leaves the bare title, one adds the full
    // caption, and more list ids only, the last after "and". Here the neighbours of 7 come in
    // table order, so three segments read "Sizes, segments 7, 5 and 9".
    const struct {
        std::vector<const TSegment*> segments;
        std::string title;
    } cases[] = {{{}, "Sizes"},
                 {{&a}, "Sizes, " + named},
                 {{&a, &b}, "Sizes, segments 7 and " + ab},
                 {{&a, &b, &c}, "Sizes, segments 7, " + ab + " and " + ac}};
    for (const auto& t : cases) EXPECT_EQ(chartTitle("Sizes", t.segments), t.title);
}

TEST(CumulativeTitle, CarriesGenerationsAndTotal) {
    EXPECT_EQ(cumulativeTitle(500, 123456), "Population size after 500 generations: 123456");
    EXPECT_EQ(cumulativeTitle(0, 0), "Population size after 0 generations: 0");
}

}  // namespace
}  // namespace vandrel
