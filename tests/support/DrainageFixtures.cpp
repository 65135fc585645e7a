/*
 * Turns a list of segments into the node and segment tables that describe a drainage, and points a
 * World at them. The node table is derived from the segments, so a test specifies segments only.
 * writeDrainage also sets the global projectFolder, which outlives the call.
 */
#include "support/DrainageFixtures.h"

#include <map>
#include <sstream>

#include "util/OutputPath.h"

namespace vandrel::test {

void writeDrainage(const TempDir& dir, World& world, const std::vector<SegmentSpec>& segments) {
    // The map merges nodes shared by neighbouring segments and sorts the ids: chain(3) gives nodes
    // 1 to 4.
    std::map<int, bool> nodeIds;
    for (const auto& s : segments) nodeIds[s.upperNode] = nodeIds[s.lowerNode] = true;

    std::ostringstream nodes;
    nodes << "Title: file with all nodes (WGS84)\nDate: Mon Jan 05 14:03:07 2004\nNodes: " << nodeIds.size()
          << "\nNodeID\tLon\tLat";
    for (const auto& [id, used] : nodeIds)
        nodes << "\n" << id << "\t" << id / 100.0 << "\t" << 46 + id / 1000.0;

    std::ostringstream segs;
    segs << "Title: file with all segments\nDate: Mon Jan 05 14:03:07 2004\nSegments: " << segments.size()
         << "\nSegID\tFNode\tTNode\tLength\tLon\tLat\t";
    for (const auto& s : segments) {
        // A segment lies midway between its nodes: nodes 1 and 2 give longitude 0.015 and latitude
        // 46.0015.
        segs << "\n"
             << s.id << "\t" << s.upperNode << "\t" << s.lowerNode << "\t" << s.length << "\t"
             << (s.upperNode + s.lowerNode) / 200.0 << "\t" << 46 + (s.upperNode + s.lowerNode) / 2000.0;
    }
    dir.write("Nodes.txt", nodes.str());
    dir.write("Segments.txt", segs.str());
    projectFolder = dir.folder();
    world.settings.nodeFile = "Nodes.txt";
    world.settings.segmentFile = "Segments.txt";
}

std::vector<SegmentSpec> chain(int n) {
    std::vector<SegmentSpec> segments;
    // The length is left out, so it takes the default of 1000.
    for (int i = 1; i <= n; ++i) segments.push_back({i, i, i + 1});
    return segments;
}

void useSmallSettings(World& world, int nbGenerations) {
    TSettings& s = world.settings;
    s.nbGenerations = nbGenerations;
    s.demogModel = 1;
    s.carrCap = 100;
    s.generationTime = 20;
    s.realTimeBP = 10000;
    s.growthRate = 0.1f;
    s.migrCol = 0.5f;
    s.migrOcc = 0.1f;
    s.migrUpDown = 1;
    s.overflowRate = 1;
}

}  // namespace vandrel::test
