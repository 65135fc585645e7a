// The process-wide state: a World and a settings load leave it alone (but for the project folder the
// load sets), a simulation changes it, and the one reset puts it all back.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "core/ProcessState.h"
#include "core/World.h"
#include "demography/Random.h"
#include "demography/StartingConditions.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"
#include "util/Clock.h"
#include "util/OutputPath.h"

namespace vandrel {
namespace {

// A copy of the process-wide variables by value. A further variable must be added in three places,
// as a member, in take() and in operator==, or a change to it goes unnoticed.
struct Snapshot {
    Ran3State ran3;
    int32_t control, generation, timeBP;
    WichmannHill wh;
    float overflow;

    static Snapshot take() {
        // The order must be that of the members, since the values are assigned by position.
        return {ran3State, ran3Control, currentGeneration, currentTimeBP, whState, overflowFactor};
    }
    bool operator==(const Snapshot& o) const {
        return std::equal(std::begin(ran3.ma), std::end(ran3.ma), std::begin(o.ran3.ma)) &&
               ran3.next == o.ran3.next && ran3.initialised == o.ran3.initialised && control == o.control &&
               generation == o.generation && timeBP == o.timeBP && wh.x == o.wh.x && wh.y == o.wh.y &&
               wh.z == o.wh.z && overflow == o.overflow;
    }
};

class ProcessStateTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test cannot hand its state to the next one in the
    // process.
    void TearDown() override { resetProcessState(); }
    test::TempDir dir;
    test::LogCapture log;
};

TEST_F(ProcessStateTest, AWorldAndASettingsLoadChangeNothingButTheProjectFolder) {
    resetProcessState();
    initialize_ran3(-99);  // a stream in the middle of something
    ran3(ran3Control);
    currentGeneration = 17;
    const Snapshot before = Snapshot::take();
    dir.write("project.txt", test::readFile(test::testDataDir() + "/settings_reference.txt"));
    {
        // Both Worlds are also destroyed within this block, so the comparison covers their
        // destructors as well as construction with and without a seed.
        test::FakeWindow window;
        World world(&window, 5);
        world.LoadSettings(dir.file("project.txt"));
        World unseeded(&window);
    }
    EXPECT_TRUE(Snapshot::take() == before);
    EXPECT_EQ(projectFolder, dir.folder());
}

TEST_F(ProcessStateTest, ResetPutsEverythingBackToProgramStart) {
    resetProcessState();
    const Snapshot start = Snapshot::take();
    test::FakeWindow window;
    World world(&window, 5);
    test::writeDrainage(dir, world, test::chain(3));
    test::useSmallSettings(world, 4);
    dir.write("Pops.txt", "1\n0\nName\tSize\tSegID\tResize\tMigration\nP\t50\t1\t0\t0\n");
    world.settings.initialPopFile = "Pops.txt";
    world.settings.demogModel = 4;
    world.BuildWorld();
    world.BuildDB();
    world.SimulateDemography();
    // Without this check the last comparison would also pass if the simulation had changed
    // nothing.
    EXPECT_FALSE(Snapshot::take() == start);

    resetProcessState();
    EXPECT_TRUE(Snapshot::take() == start);
    // The project folder is not part of Snapshot and has to be compared on its own.
    EXPECT_EQ(projectFolder, "");
}

}  // namespace
}  // namespace vandrel
