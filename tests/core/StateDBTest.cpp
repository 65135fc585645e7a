// The generation database: what is stored where, how it grows and resets, and what the queries read.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/Clock.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::LogCapture;

class StateDBTest : public ::testing::Test {
protected:
    // Segment 5 flows into 7, which flows into 9:   5 -> 7 -> 9   (ids chosen sparse on purpose)
    void build(int generations, std::vector<test::SegmentSpec> segments = {{5, 1, 2}, {7, 2, 3}, {9, 3, 4}}) {
        test::writeDrainage(dir, world, segments);
        world.settings.nbGenerations = generations;
        world.BuildWorld();
        world.BuildDB();
    }
    TSegment& seg(int id) { return *world.drainage->findSegment(id); }

    LogCapture log;
    test::FakeWindow window;
    World world{&window, 3};
    test::TempDir dir;
};

TEST_F(StateDBTest, CellIndicesFollowAscendingIds) {
    build(10, {{9, 1, 2}, {5, 2, 3}, {7, 3, 4}});
    EXPECT_EQ(seg(5).cellIndex, 0);
    EXPECT_EQ(seg(7).cellIndex, 1);
    EXPECT_EQ(seg(9).cellIndex, 2);
    for (int i = 0; i < 3; ++i) {
        const StatesOfCell& cell = *world.stateDB->cells[i];
        EXPECT_EQ(cell.segment->cellIndex, i);
        EXPECT_EQ(cell.segment->cellStates, &cell);
        EXPECT_EQ(cell.nbNeighbour, cell.segment->nbNeighbour);
        EXPECT_EQ(cell.segment->stateDB, world.stateDB.get());
    }
}

TEST_F(StateDBTest, ReadsOutsideTheStoredGenerationsGiveGenerationZero) {
    build(20);
    TimeStoFull sizes = seg(7).cellStates->sizes();
    EXPECT_EQ(sizes.count, 21);
    sizes.set(0, 11);
    sizes.set(1, 22);
    sizes.set(20, 33);
    for (int t : {-1, 0, 21, 1000}) EXPECT_EQ(sizes.get(t), 11) << t;
    EXPECT_EQ(sizes.get(1), 22);
    EXPECT_EQ(sizes.get(20), 33);
}

TEST_F(StateDBTest, EmigrantsAreStoredAsTheReceiversImmigrants) {
    build(20);
    // 7 sends 7 migrants upstream to 5 and 3 downstream to 9 at generation 12.
    TSegment& middle = seg(7);
    ASSERT_EQ(middle.nbNeighbour, 2);
    ASSERT_EQ(middle.neighbours[0]->id, 5);
    const int16_t counts[] = {7, 3};
    StateDB::recordEmigrants(middle, 12, counts);
    EXPECT_EQ(immigrantsAt(seg(5), 0, 12), 7);
    EXPECT_EQ(immigrantsAt(seg(9), 0, 12), 3);
    EXPECT_EQ(immigrantsAt(seg(5), 0, 11), 0);
    EXPECT_EQ(immigrantsAt(middle, 0, 12), 0);

    middle.state.N = 42;
    StateDB::recordSize(middle, 12);
    EXPECT_EQ(sizeAt(middle, 12), 42);
}

TEST_F(StateDBTest, KeptImmigrantsLeaveOutAbsentNeighbours) {
    build(5);
    const int16_t fromUpper[] = {4};
    const int16_t fromLower[] = {6};
    StateDB::recordEmigrants(seg(5), 3, fromUpper);
    StateDB::recordEmigrants(seg(9), 3, fromLower);
    EXPECT_EQ(keptImmigrantsAt(seg(7), 3), 10);
    seg(9).keep = false;
    EXPECT_EQ(keptImmigrantsAt(seg(7), 3), 4);
    EXPECT_EQ(immigrantsAt(seg(7), 0, 3) + immigrantsAt(seg(7), 1, 3), 10);
}

TEST_F(StateDBTest, FirstArrival) {
    build(10);
    TimeStoFull sizes = seg(5).cellStates->sizes();
    sizes.set(0, 3);
    seg(7).cellStates->sizes().set(4, 1);
    seg(7).cellStates->sizes().set(6, 5);
    EXPECT_EQ(firstArrival(seg(5), 0), -1);
    EXPECT_EQ(firstArrival(seg(5), 1), 0);
    EXPECT_EQ(firstArrival(seg(7), 1), 4);
    EXPECT_EQ(firstArrival(seg(7), 2), 6);
    EXPECT_EQ(firstArrival(seg(9), 1), -1);
}

TEST_F(StateDBTest, GrowKeepsGenerationZeroOnly) {
    build(500);
    seg(7).cellStates->sizes().set(0, 8);
    seg(7).cellStates->sizes().set(500, 9);
    seg(9).cellStates->immigrants(0).set(0, 2);
    log.clear();
    world.stateDB->grow(1000);
    EXPECT_EQ(log.text(), "\nResize db from 500 to 1000 generations!\n");
    EXPECT_EQ(world.stateDB->nbGenerations, 1000);
    EXPECT_EQ(sizeAt(seg(7), 0), 8);
    EXPECT_EQ(immigrantsAt(seg(9), 0, 0), 2);
    for (int t = 1; t <= 1000; ++t) ASSERT_EQ(sizeAt(seg(7), t), 0) << t;
    EXPECT_EQ(seg(7).cellStates->sizes().count, 1001);

    log.clear();
    world.stateDB->grow(1000);
    world.stateDB->grow(10);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(world.stateDB->nbGenerations, 1000);
}

TEST_F(StateDBTest, ResetClearsEveryStoredValue) {
    build(8);
    seg(5).cellStates->sizes().set(0, 1);
    seg(9).cellStates->immigrants(0).set(8, 2);
    world.stateDB->reset();
    for (const auto& cell : world.stateDB->cells) {
        for (int j = -1; j < cell->nbNeighbour; ++j) {
            const TimeStoFull series = j < 0 ? cell->sizes() : cell->immigrants(j);
            for (int t = 0; t < series.count; ++t) ASSERT_EQ(series.get(t), 0);
        }
    }
}

TEST_F(StateDBTest, NegativeSizeAfterMigrationIsLoggedAndBecomesZero) {
    build(3);
    currentGeneration = 2;
    State& s = seg(7).state;
    s.N = 5;
    s.BilanMigr = -7;
    log.clear();
    EXPECT_FALSE(s.add_BilanMigr_to_N(7));
    EXPECT_EQ(log.text(),
              "\nError in State::add_BilanMigr_to_N(): 0 > N= -2 at generation 2 for segment 7\n");
    EXPECT_EQ(s.N, 0);

    s.N = 5;
    s.BilanMigr = 4;
    EXPECT_TRUE(s.add_BilanMigr_to_N(7));
    EXPECT_EQ(s.N, 9);
}

TEST_F(StateDBTest, SizeBeyondSixteenBitsStopsWithTheSegmentNamed) {
    currentGeneration = 57;
    State s;
    s.N = 32000;
    s.K = 30000;
    s.BilanMigr = 900;
    try {
        s.add_BilanMigr_to_N(12);
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_NE(e.message().find("segment 12"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("generation 57"), std::string::npos);
        EXPECT_NE(e.message().find("K = 30000"), std::string::npos);
    }
}

TEST_F(StateDBTest, SettledGenerationsShareTheirRowAndWritesCopyIt) {
    build(100);
    StateDB& db = *world.stateDB;
    // A history that settles after generation 3 and changes again at 60.
    for (int t = 0; t <= 100; ++t) {
        seg(7).cellStates->sizes().set(t, static_cast<int16_t>(t < 3 ? t : (t < 60 ? 3 : 4)));
        db.finishGeneration(t);
    }
    std::set<int32_t> rows;
    for (int t = 0; t <= 100; ++t) rows.insert(db.rowId(t));
    EXPECT_EQ(rows.size(), 5u) << "settled generations must share rows";
    EXPECT_EQ(sizeAt(seg(7), 2), 2);
    EXPECT_EQ(sizeAt(seg(7), 40), 3);
    EXPECT_EQ(sizeAt(seg(7), 100), 4);
    // Changing one shared generation leaves its neighbours as they were.
    seg(7).cellStates->sizes().set(40, 9);
    const int16_t fromFirst[] = {5};
    StateDB::recordEmigrants(seg(5), 41, fromFirst);
    EXPECT_EQ(sizeAt(seg(7), 39), 3);
    EXPECT_EQ(sizeAt(seg(7), 40), 9);
    EXPECT_EQ(sizeAt(seg(7), 41), 3);
    EXPECT_EQ(immigrantsAt(seg(7), 0, 41), 5);
    EXPECT_EQ(immigrantsAt(seg(7), 0, 42), 0);
}

// Rows written going forward, as a simulation does, over several packed blocks: every value comes
// back, at the block edges too; a run of equal rows shares one row across an edge; a write to a
// packed generation changes that generation only; a reset clears the packed blocks.
TEST_F(StateDBTest, PackedGenerationsKeepEveryValue) {
    const int32_t last = 3 * PackedBlock::kRows + 17;
    build(last);
    StateDB& db = *world.stateDB;
    const std::size_t slots = db.rowLength();
    const int32_t edge = PackedBlock::kRows;
    auto settled = [&](int32_t t) { return t >= edge - 6 && t <= edge + 6; };
    auto valueOf = [&](int32_t t, std::size_t slot) {
        const int32_t g = settled(t) ? edge - 6 : t;
        return static_cast<int16_t>(slot == 0 ? 1000 + g % 3 : (slot == 1 ? -g : g * 97 % 30001));
    };
    for (int32_t t = 0; t <= last; ++t) {
        int16_t* row = db.writableRow(t);
        for (std::size_t slot = 0; slot < slots; ++slot) row[slot] = valueOf(t, slot);
        db.finishGeneration(t);
    }
    for (int32_t t = 0; t <= last; ++t)
        for (std::size_t slot = 0; slot < slots; ++slot) ASSERT_EQ(db.value(t, slot), valueOf(t, slot)) << t;
    for (int32_t t = edge - 5; t <= edge + 6; ++t) EXPECT_EQ(db.rowId(t), db.rowId(edge - 6)) << t;
    EXPECT_NE(db.rowId(edge + 7), db.rowId(edge + 6));

    seg(7).cellStates->sizes().set(edge, 5);
    seg(7).cellStates->sizes().set(10, 6);
    for (int32_t t : {9, 11, edge - 1, edge + 1})
        EXPECT_EQ(db.value(t, seg(7).cellStates->offset), valueOf(t, 2)) << t;
    EXPECT_EQ(sizeAt(seg(7), edge), 5);
    EXPECT_EQ(sizeAt(seg(7), 10), 6);

    db.reset();
    for (int32_t t = 0; t <= last; t += 31)
        for (std::size_t slot = 0; slot < slots; ++slot) ASSERT_EQ(db.value(t, slot), 0) << t;
}

// The rows kept open for writing grow with the history: a large drainage over a few generations
// takes about those generations.
TEST_F(StateDBTest, AShortHistoryTakesOnlyItsRows) {
    test::writeDrainage(dir, world, test::chain(2000));
    world.settings.nbGenerations = 3;
    world.BuildWorld();
    world.BuildDB();
    StateDB& db = *world.stateDB;
    for (int32_t t = 0; t <= 3; ++t) db.writableRow(t)[0] = static_cast<int16_t>(t + 1);
    EXPECT_LE(db.bytesStored(), 4.0 * double(db.rowLength()) * sizeof(int16_t));
    for (int32_t t = 0; t <= 3; ++t) EXPECT_EQ(db.value(t, 0), t + 1);
}

// A history whose every generation differs is refused before anything is allocated, with the bytes
// its rows can take; a settled one shares rows and is only refused if it outgrows memory as it runs.
// Packed blocks past the memory limit go to the scratch file, so a long history is refused for the
// memory its index and column tables need, or for the disk space its blocks need.
TEST_F(StateDBTest, AHistoryBeyondMemoryOrDiskIsRefusedUpFrontWithTheBytesItNeeds) {
    test::writeDrainage(dir, world, test::chain(2000));
    world.BuildWorld();
    const double perGeneration = StateDB::bytesNeeded(*world.drainage, 25600) / 25600;
    const double available = double(std::filesystem::space(std::filesystem::temp_directory_path()).available);
    const struct {
        int32_t generations;
        std::string says;
    } cases[] = {
        {2000000000, "more than this computer's memory allows"},
        {static_cast<int32_t>(2 * available / perGeneration),
         "of disk space in " + std::filesystem::temp_directory_path().string()},
    };
    for (const auto& c : cases) {
        try {
            StateDB refused(*world.drainage, c.generations, true);
            ADD_FAILURE() << "no refusal of " << c.generations;
        } catch (const TException& e) {
            const std::string head =
                "2000 segments and " + std::to_string(c.generations) + " generations needs ";
            EXPECT_NE(e.message().find(head), std::string::npos) << e.message();
            EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
        }
    }
    StateDB settled(*world.drainage, 10000000, false);
    EXPECT_EQ(settled.value(10000000, 0), 0);
    settled.detachSegments();
}

// A node where 10 000 segments meet gives 10^8 neighbour entries (1.6 GB of tables), and a database of
// a stochastic history keeps a series for each: the drainage is refused for both before its tables
// are built, not after.
TEST_F(StateDBTest, ACrowdedNodeIsRefusedWithTheDatabaseItLeadsToBeforeItsTablesAreBuilt) {
    std::vector<test::SegmentSpec> star;
    for (int32_t i = 1; i <= 10000; ++i) star.push_back({i, i + 1, 1});
    test::writeDrainage(dir, world, star);
    world.settings.nbGenerations = 100000;
    world.settings.demogModel = 2;
    const std::string failure = test::failureText([&] { world.BuildWorld(); });
    EXPECT_EQ(
        failure.rfind("Node 1 joins 10000 segments: the neighbour tables of the drainage and the generation "
                      "database for 100000 generations (nbGenerations) would need ",
                      0),
        0u)
        << failure;
    EXPECT_FALSE(world.drainage);
}

// The scratch folder ($TMPDIR, else /tmp) is looked at only for a history that will spill: a folder
// that cannot take a scratch file is said before the first generation, naming it and TMPDIR; a
// history that fits in memory never touches it.
TEST_F(StateDBTest, TheScratchFolderIsCheckedUpFrontOnlyForAHistoryThatSpills) {
    test::writeDrainage(dir, world, test::chain(20));
    world.BuildWorld();
    const std::string missing = dir.file("no-such-folder");
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    ::setenv("TMPDIR", missing.c_str(), 1);
    EXPECT_EQ(scratchFolder(), missing);
    StateDB fits(*world.drainage, 100000, true, 1e12);
    fits.detachSegments();
    StateDB settled(*world.drainage, 100000, false, 0);
    settled.detachSegments();
    EXPECT_EQ(
        test::failureText([&] { StateDB(*world.drainage, 100000, true, 0); }),
        "The generation database for 20 segments and 100000 generations needs up to 12 MB of disk space "
        "beyond its memory limit, but no scratch file can be made in '" +
            missing + "' (TMPDIR) (No such file or directory); set TMPDIR to a writable folder with room!");
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(scratchFolder(), "/tmp");
    EXPECT_EQ(scratchFolderText("/tmp"), "'/tmp' (TMPDIR is not set)");
    if (before) {
        ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(StateDBTest, MemoryStaysWithinItsBoundAndIsCountedWhenEveryGenerationDiffers) {
    test::writeDrainage(dir, world, test::chain(2000));
    world.settings.nbGenerations = 1000;
    world.BuildWorld();
    const auto before = mallinfo2();
    world.BuildDB();
    TimeStoFull sizes = seg(1).cellStates->sizes();
    for (int t = 0; t <= 1000; ++t) sizes.set(t, static_cast<int16_t>(t + 1));
    const auto after = mallinfo2();
    const double used = double(after.uordblks + after.hblkhd) - double(before.uordblks + before.hblkhd);
    const StateDB& db = *world.stateDB;
    const double index = 1001.0 * 2 * sizeof(int32_t);
    EXPECT_LE(used, StateDB::bytesNeeded(*world.drainage, 1000) + index);
    // What the database says it stores is what it takes (records and links aside).
    const double records = 2000.0 * (sizeof(StatesOfCell) + 2 * sizeof(std::size_t) + sizeof(TSegment*) + 48);
    EXPECT_GE(used, db.bytesStored());
    EXPECT_LE(used, (db.bytesStored() + index + records) * 1.05);
    for (int t = 0; t <= 1000; ++t) ASSERT_EQ(sizes.get(t), t + 1);
}
#endif

}  // namespace
}  // namespace vandrel
