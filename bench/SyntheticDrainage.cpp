/*
 * Writes the input files of an artificial drainage and sets up a World to read them. The files go
 * into a temporary folder that lives as long as its ScratchFolder, so that object must outlast the
 * reading. Preparing only fills files and settings; the caller then builds the World, then its
 * database, and simulates.
 */
#include "bench/SyntheticDrainage.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "core/World.h"
#include "util/OutputPath.h"

namespace vandrel::bench {

void writeBinaryDrainage(const std::filesystem::path& folder, int n) {
    std::ofstream nodes(folder / "Nodes.txt");
    // A tree of n segments has n + 1 nodes.
    nodes << "Title: file with all nodes (WGS84)\nDate: Mon Jan 05 14:03:07 2004\nNodes: " << n + 1
          << "\nNodeID\tLon\tLat";
    char line[96];
    for (int k = 1; k <= n + 1; ++k) {
        std::snprintf(line, sizeof line, "\n%d\t%.5f\t%.5f", k, 5.0 + (k % 997) * 0.001, 45.0 + k * 1e-5);
        nodes << line;
    }
    std::ofstream segments(folder / "Segments.txt");
    segments << "Title: file with all segments\nDate: Mon Jan 05 14:03:07 2004\nSegments: " << n
             << "\nSegID\tFNode\tTNode\tLength\tLon\tLat\t";
    for (int s = 1; s <= n; ++s) {
        // Segment 6 runs from node 7 to node 3 with length 506; lengths stay between 500 and 1999.
        std::snprintf(line, sizeof line, "\n%d\t%d\t%d\t%d\t%.5f\t%.5f", s, s + 1, (s + 1) / 2,
                      500 + s % 1500, 5.0 + (s % 991) * 0.001, 45.0 + s * 1e-5);
        segments << line;
    }
}

ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // With an error code remove_all reports a failure instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void useDrainageIn(World& world, const ScratchFolder& folder) {
    // The project folder is global, so the latest call decides where the relative file names lead.
    projectFolder = folder.folder();
    world.settings.nodeFile = "Nodes.txt";
    world.settings.segmentFile = "Segments.txt";
}

void useColonisationSettings(World& world, int32_t demogModel, int16_t carrCap, int32_t nbGenerations) {
    TSettings& s = world.settings;
    s.initialPopFile = "Sources.pop";
    s.nbGenerations = nbGenerations;
    s.demogModel = demogModel;
    s.carrCap = carrCap;
    s.growthRate = 0.2f;
    s.migrCol = 0.5f;
    s.migrOcc = 0.1f;
    s.migrUpDown = 1;
    s.overflowRate = 1;
    s.generationTime = 25;
}

void prepareColonisation(World& world, const ScratchFolder& folder, int n, int model, int generations) {
    writeBinaryDrainage(folder.path(), n);
    // The temporary stream closes at the end of the statement, leaving the file complete.
    std::ofstream(folder.path() / "Sources.pop")
        << "1\n0\nName Size SegID Resize Migration\nSource 100 1 0 0\n";
    useDrainageIn(world, folder);
    useColonisationSettings(world, model, 1000, generations);
}

}  // namespace vandrel::bench
