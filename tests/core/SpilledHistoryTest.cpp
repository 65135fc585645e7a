// A history whose packed blocks go to the scratch file reads back exactly what was written, however
// it is read, and a scratch file that cannot be written fails the run loudly.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <random>

#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/TException.h"

namespace vandrel {
namespace {

constexpr int32_t kGenerations = 2000;  // eight blocks, the last one open

// Every fourth generation repeats the one before (a shared row); columns move by different widths,
// a few never.
int16_t expected(int32_t t, std::size_t slot) {
    const int32_t g = t % 4 == 3 ? t - 1 : t;
    if (slot % 5 == 0) return 7;
    // The value is a pure function of generation and slot, so the readers recompute it and no
    // second copy of the history is kept. Unsigned arithmetic makes the overflow of the products
    // well defined.
    const auto h = uint32_t(g) * 2654435761u ^ uint32_t(slot) * 40503u;
    // The width doubles from 8 to 512 over seven slots: slot 1 ranges over 499 ... 514, slot 6
    // over 494 ... 1005.
    return static_cast<int16_t>(500 + int32_t((h >> 7) % (8u << (slot % 7))) - int32_t(slot));
}

class SpilledHistoryTest : public ::testing::Test {
protected:
    // The limit is set before the first row is written, so it governs the whole history. Rows are
    // filled completely, then finished, in ascending order. The reference is good until
    // world.stateDB is reset.
    StateDB& build(double memoryLimit) {
        test::writeDrainage(dir, world, {{1, 1, 3}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}, {5, 6, 5}, {6, 5, 7}});
        world.settings.nbGenerations = kGenerations;
        world.BuildWorld();
        world.BuildDB();
        StateDB& db = *world.stateDB;
        db.setMemoryLimit(memoryLimit);
        for (int32_t t = 0; t <= kGenerations; ++t) {
            int16_t* row = db.writableRow(t);
            for (std::size_t slot = 0; slot < db.rowLength(); ++slot) row[slot] = expected(t, slot);
            db.finishGeneration(t);
        }
        return db;
    }

    test::LogCapture log;
    // Declared before world, which takes its address, so it is built first and outlives it.
    test::FakeWindow window;
    World world{&window, 3};
    test::TempDir dir;
};

// Reads as the coalescent does: two places held at once, going backward one generation at a time.
void readBackward(const StateDB& db) {
    StateDB::RowPlace before = db.place(db.rowId(kGenerations));
    for (int32_t t = kGenerations; t >= 1; --t) {
        // The place fetched for t - 1 in the last pass is reused, so fetching an older row,
        // perhaps from another block, must leave this one readable.
        const StateDB::RowPlace now = before;
        before = db.place(db.rowId(t - 1));
        for (std::size_t slot = 0; slot < db.rowLength(); ++slot) {
            // A failed ASSERT leaves only this function; the calling test still detaches and drops
            // its database.
            ASSERT_EQ(now[slot], expected(t, slot)) << t << " " << slot;
            ASSERT_EQ(before[slot], expected(t - 1, slot)) << t - 1 << " " << slot;
        }
    }
}

// Jumps between blocks in no order; the fixed seed repeats the same picks on every run.
void readAnywhere(const StateDB& db) {
    std::mt19937 pick(5);
    for (int i = 0; i < 20000; ++i) {
        const auto t = int32_t(pick() % (kGenerations + 1));
        const std::size_t slot = pick() % db.rowLength();
        ASSERT_EQ(db.valueIn(db.rowId(t), slot), expected(t, slot)) << t << " " << slot;
    }
}

// Follows one slot through the whole history before the next, so each slot passes through all the
// blocks again.
void readSeries(const StateDB& db) {
    for (std::size_t slot = 0; slot < db.rowLength(); ++slot) {
        for (int32_t t = 0; t <= kGenerations; ++t)
            ASSERT_EQ(db.value(t, slot), expected(t, slot)) << t << " " << slot;
    }
}

TEST_F(SpilledHistoryTest, EveryReadGivesWhatWasWrittenWhereverTheBlocksLie) {
    const struct {
        const char* name;
        double limit;
        bool spills;
    } limits[] = {
        {"all on disk", 0, true}, {"two blocks in memory", 8000, true}, {"all in memory", 1e18, false}};
    const struct {
        const char* name;
        void (*read)(const StateDB&);
    } readers[] = {{"backward", readBackward}, {"random", readAnywhere}, {"series", readSeries}};
    // Filled by the first entry of limits, which therefore has to stay first: the smaller spill of
    // the second is compared with it.
    double allOnDisk = 0;
    for (const auto& limit : limits) {
        for (const auto& reader : readers) {
            SCOPED_TRACE(std::string(limit.name) + ", " + reader.name);
            // Each reader gets a freshly written history, so none profits from blocks an earlier
            // one has loaded.
            StateDB& db = build(limit.limit);
            EXPECT_EQ(db.bytesOnDisk() > 0, limit.spills);
            if (limit.limit == 0) allOnDisk = db.bytesOnDisk();
            if (limit.spills && limit.limit > 0) {
                EXPECT_LT(db.bytesOnDisk(), allOnDisk);
            }
            reader.read(db);
            // The segments belong to the drainage and point to the database, so they let go of it
            // before it is destroyed.
            world.stateDB->detachSegments();
            world.stateDB.reset();
        }
    }
}

TEST_F(SpilledHistoryTest, AResetEmptiesTheScratchFileAndTheNextRunReadsItsOwnValues) {
    StateDB& db = build(0);
    ASSERT_GT(db.bytesOnDisk(), 0);
    db.reset();
    EXPECT_EQ(db.bytesOnDisk(), 0);
    // The second history runs the first one backward: generation 0 gets the values of 2000. A
    // block left over from the first run would therefore show.
    for (int32_t t = 0; t <= kGenerations; ++t) {
        int16_t* row = db.writableRow(t);
        for (std::size_t slot = 0; slot < db.rowLength(); ++slot)
            row[slot] = expected(kGenerations - t, slot);
        db.finishGeneration(t);
    }
    // Slot 3 moves between 497 and 560; slot 0 is 7 throughout and would prove nothing.
    for (int32_t t = 0; t <= kGenerations; t += 7)
        EXPECT_EQ(db.value(t, 3), expected(kGenerations - t, 3)) << t;
}

TEST_F(SpilledHistoryTest, AScratchFileThatCannotBeWrittenIsAnErrorNamingItsFolderAndTheBytes) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // fails with an error that the database can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so the old value can be set again without privileges.
    small.rlim_cur = 1000;  // a disk that is full after 1000 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        build(0);
    } catch (const TException& e) {
        message = e.what();
    }
    // Limit and signal handler hold for the whole process, so both are restored before the checks.
    // Without an exception the message is empty and the checks fail.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(message.find("Could not write"), std::string::npos) << message;
    EXPECT_NE(message.find(std::filesystem::temp_directory_path().string()), std::string::npos) << message;
    EXPECT_NE(message.find(" bytes"), std::string::npos) << message;
}

}  // namespace
}  // namespace vandrel
