// What the front ends read through the World's view: the stored history as the database holds it,
// and safe answers where there is nothing to read.
#include <gtest/gtest.h>

#include "core/World.h"
#include "core/WorldView.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"

namespace vandrel {
namespace {

// Checks what a read-only view reports at three stages: an empty world, a world with a drainage
// only, and one whose database has been filled by hand. build() sets up drainage and database,
// record() and StateDB::recordEmigrants write the history, and the view, made once over the same
// world, must show these changes without being made again. world is declared after window, whose
// address it takes, and view after world, because members are constructed in that order.
class WorldViewTest : public ::testing::Test {
protected:
    // 9 flows into 5, which flows into 7 (ids out of order, so that cells differ from the file's order).
    void build() {
        test::writeDrainage(dir, world, {{9, 1, 2}, {5, 2, 3}, {7, 3, 4}});
        world.settings.nbGenerations = 10;
        world.BuildWorld();
        world.BuildDB();
    }
    TSegment& seg(int id) { return *world.drainage->findSegment(id); }
    void record(int id, int32_t t, int16_t size) {
        // recordSize is given no size, so state.N must be set before the call.
        seg(id).state.N = size;
        StateDB::recordSize(seg(id), t);
    }

    test::LogCapture log;
    test::FakeWindow window;
    World world{&window, 3};
    test::TempDir dir;
    const WorldView view{world};
};

TEST_F(WorldViewTest, NothingToReadBeforeADrainageOrDatabase) {
    EXPECT_EQ(view.drainage(), nullptr);
    EXPECT_EQ(view.dynamicMaps(), nullptr);
    // Both passes expect the same empty answers; the first ends by building a drainage without a
    // database, which the second then reads.
    for (bool built : {false, true}) {
        SCOPED_TRACE(built ? "drainage built" : "nothing built");
        EXPECT_FALSE(view.hasDatabase());
        EXPECT_FALSE(view.hasSimulation());
        EXPECT_EQ(view.databaseGenerations(), 0);
        EXPECT_EQ(view.lastStoredGeneration(), -1);
        EXPECT_TRUE(view.segmentsWithHistory().empty());
        EXPECT_EQ(view.largestSize(0), 0);
        EXPECT_EQ(view.largestKeptImmigrants(0), 0);
        EXPECT_TRUE(view.activeDemeSegments().empty());
        EXPECT_EQ(view.genealogyRoot(), nullptr);
        EXPECT_EQ(view.segmentOfCell(0), nullptr);
        if (!built) {
            test::writeDrainage(dir, world, {{1, 1, 2}});
            world.BuildWorld();
            ASSERT_NE(view.drainage(), nullptr);
            EXPECT_FALSE(view.hasHistory(seg(1)));
        }
    }
}

TEST_F(WorldViewTest, ReadsTheHistoryTheDatabaseHolds) {
    build();
    ASSERT_TRUE(view.hasDatabase());
    EXPECT_FALSE(view.hasSimulation()) << "a database no run wrote to holds no simulation";
    EXPECT_EQ(view.databaseGenerations(), 10);
    ASSERT_EQ(view.segmentsWithHistory().size(), 3u);
    const int ids[] = {5, 7, 9};
    for (int cell = 0; cell < 3; ++cell) {
        EXPECT_EQ(view.segmentsWithHistory()[std::size_t(cell)]->id, ids[cell]);
        EXPECT_EQ(view.segmentOfCell(cell), &seg(ids[cell]));
        EXPECT_TRUE(view.hasHistory(seg(ids[cell])));
    }
    // The valid cells are 0 to 2, so these are the first index beyond each end.
    for (int cell : {-1, 3}) EXPECT_EQ(view.segmentOfCell(cell), nullptr) << cell;

    record(9, 0, 8);
    record(5, 2, 3);
    record(7, 2, 40);
    const int16_t fromFive[] = {2, 6};  // to 9 upstream and 7 downstream
    StateDB::recordEmigrants(seg(5), 2, fromFive);
    // Segment 9 has size 0 at generation 2 although 8 was recorded at 0: a size is not carried
    // forward. The last row asks about generation 1, yet firstArrival still gives 2, since it
    // depends on the segment alone.
    struct {
        int id;
        int32_t t;
        int16_t size, kept;
        int32_t arrival;
    } const cases[] = {{9, 0, 8, 0, 0}, {9, 2, 0, 2, 0}, {5, 2, 3, 0, 2}, {7, 2, 40, 6, 2}, {7, 1, 0, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("segment " + std::to_string(c.id) + " at " + std::to_string(c.t));
        EXPECT_EQ(view.sizeAt(seg(c.id), c.t), c.size);
        EXPECT_EQ(view.keptImmigrantsAt(seg(c.id), c.t), c.kept);
        EXPECT_EQ(view.firstArrival(seg(c.id)), c.arrival);
    }
    EXPECT_EQ(view.immigrantsAt(seg(7), 0, 2), 6);
    EXPECT_EQ(view.largestSize(2), 40);
    EXPECT_EQ(view.largestKeptImmigrants(2), 6);
    // Unkept segments count neither in the largest values nor as sources of kept immigrants.
    seg(7).keep = false;
    // Without the 40 of segment 7, generation 2 has sizes 3 and 0 left; likewise, of the 2 and 6
    // kept immigrants, the 2 of segment 9 remain.
    EXPECT_EQ(view.largestSize(2), 3);
    EXPECT_EQ(view.largestKeptImmigrants(2), 2);
    seg(5).keep = false;
    EXPECT_EQ(view.keptImmigrantsAt(seg(9), 2), 0);

    world.dbFresh = false;
    EXPECT_TRUE(view.hasSimulation());
}

}  // namespace
}  // namespace vandrel
