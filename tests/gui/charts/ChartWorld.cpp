/*
 * Writes the fork and a population of 60 on segment 7, then builds world and database in that
 * order; 0 generations passes 10 to the settings but runs nothing.
 */
#include "ChartWorld.h"

#include "support/DrainageFixtures.h"
#include "util/Clock.h"

namespace vandrel::test {

ChartWorld::ChartWorld(int32_t generations) {
    writeDrainage(dir, world, {{5, 1, 10}, {7, 10, 20}, {9, 20, 30}, {11, 20, 40}});
    useSmallSettings(world, generations > 0 ? generations : 10);
    dir.write("Pops.txt", "1\n0\nName\tSize\tSegID\tResize\tMigration\nP1\t60\t7\t0\t0\n");
    world.settings.initialPopFile = "Pops.txt";
    world.BuildWorld();
    world.BuildDB();
    if (generations > 0) world.SimulateDemography();
}

}  // namespace vandrel::test
