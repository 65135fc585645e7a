// Drainages with node and segment positions chosen to the digit, for tests of placement and distance.
#pragma once

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "core/World.h"
#include "support/TestFiles.h"
#include "util/OutputPath.h"

namespace vandrel::test {

struct ExactNode {
    int id;
    float lon;
    float lat;
};

struct ExactSegment {
    int id;
    int upperNode;
    int lowerNode;
    float length;
    float lon;  // middle
    float lat;
};

// Writes Nodes.txt and Segments.txt with every float to nine significant digits, so that the
// drainage reads back with exactly these values, and points the World at them.
inline void writeExactDrainage(const TempDir& dir, World& world, const std::vector<ExactNode>& nodes,
                               const std::vector<ExactSegment>& segments) {
    std::ostringstream n;
    n.imbue(std::locale::classic());
    n << std::setprecision(9)
      << "Title: file with all nodes (WGS84)\nDate: Mon Jan 05 14:03:07 2004\nNodes: " << nodes.size()
      << "\nNodeID\tLon\tLat";
    for (const auto& node : nodes) n << "\n" << node.id << "\t" << node.lon << "\t" << node.lat;

    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << std::setprecision(9)
      << "Title: file with all segments\nDate: Mon Jan 05 14:03:07 2004\nSegments: " << segments.size()
      << "\nSegID\tFNode\tTNode\tLength\tLon\tLat\t";
    for (const auto& seg : segments) {
        s << "\n"
          << seg.id << "\t" << seg.upperNode << "\t" << seg.lowerNode << "\t" << seg.length << "\t" << seg.lon
          << "\t" << seg.lat;
    }
    dir.write("Nodes.txt", n.str());
    dir.write("Segments.txt", s.str());
    projectFolder = dir.folder();
    world.settings.nodeFile = "Nodes.txt";
    world.settings.segmentFile = "Segments.txt";
}

// Three segments of one degree along the equator, from longitude 0 to 3: segment i runs from node
// i - 1 to node i and has its middle at longitude i - 0.5.
//
//     n0 --1--> n1 --2--> n2 --3--> n3
inline void writeEquatorChain(const TempDir& dir, World& world) {
    writeExactDrainage(dir, world, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}},
                       {{1, 0, 1, 1000, 0.5f, 0}, {2, 1, 2, 3000, 1.5f, 0}, {3, 2, 3, 2000, 2.5f, 0}});
}

}  // namespace vandrel::test
