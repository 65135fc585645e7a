// A small project for tests of whole runs: a chain of four segments with a source at the top and two
// samples, built with its database, ready for both simulations.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/World.h"
#include "genetics/GeneticParameters.h"
#include "support/DrainageFixtures.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"

namespace vandrel::test {

constexpr int32_t kGenerations = 20;

// A chain of four segments with a source at the top and two samples, ready for both simulations.
class SmallProject : public ::testing::Test {
protected:
    SmallProject() {
        writeDrainage(dir, world, chain(4));
        useSmallSettings(world, kGenerations);
        dir.write("Pops.txt", "1\n0\nName\tSize\tSegID\tResize\tMigration\nP\t50\t1\t0\t0\n");
        dir.write("Samples.sam", "2\n0\nName\tSize\tSegID\nA\t3\t1\nB\t3\t2\n");
        dir.write("p.txt", "");
        world.settings.projectFileName = dir.file("p.txt");
        world.settings.initialPopFile = "Pops.txt";
        world.settings.sampleFile = "Samples.sam";
        world.settings.setDataType(DNA);
        world.settings.nbGeneticSims = 5;
        world.settings.maxCoalGenerations = 100000;
        world.settings.nbIndepLoci = 1;
        world.settings.nbLinkedLoci = 10;
        world.settings.mutationRate = 0.01f;
        world.settings.treesOutput = true;
        world.BuildWorld();
        world.BuildDB();
    }

    // A genetic output file of the run, by the end of its name.
    std::string output(const std::string& ending) const {
        return readFile(dir.file("GeneticOutput/" + world.geneticOutputName() + ending));
    }
    std::string treeFile() const { return output("_true.trees"); }

    TempDir dir;
    LogCapture log;
    FakeWindow window;
    World world{&window, 3};
};

}  // namespace vandrel::test
