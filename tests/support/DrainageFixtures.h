// Small drainages written to files and built into a World, for tests of everything above the network.
#pragma once

#include <string>
#include <vector>

#include "core/World.h"
#include "support/TestFiles.h"

namespace vandrel::test {

struct SegmentSpec {
    int id;
    int upperNode;
    int lowerNode;
    float length = 1000;
};

// Writes Nodes.txt and Segments.txt into `dir` (node n at longitude n/100, latitude 46 + n/1000) and
// points the World's settings and projectFolder at them. Nothing is built yet.
void writeDrainage(const TempDir& dir, World& world, const std::vector<SegmentSpec>& segments);

// A chain of n segments: segment i runs from node i to node i + 1, so segment n is the mouth.
std::vector<SegmentSpec> chain(int n);

// Settings a test can run with: the given number of generations, model 1, K 100.
void useSmallSettings(World& world, int nbGenerations);

}  // namespace vandrel::test
