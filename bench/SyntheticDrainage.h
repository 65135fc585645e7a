// Synthetic drainages for the benchmarks, written as node and segment files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vandrel {
class World;
}

namespace vandrel::bench {

// A dendritic drainage of n segments: node k drains into node k/2, segment s runs from node s + 1
// down to node (s + 1)/2, so node 1 is the mouth. Writes Nodes.txt and Segments.txt into `folder`.
void writeBinaryDrainage(const std::filesystem::path& folder, int n);

// A scratch folder removed with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string folder() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// Points the World at the Nodes.txt and Segments.txt of `folder` (the project folder becomes that folder).
void useDrainageIn(World& world, const ScratchFolder& folder);

// The colonisation the demography benchmarks run: sources from Sources.pop, growth 0.2, migration
// 0.5 into empty and 0.1 between settled segments, generations of 25 years.
void useColonisationSettings(World& world, int32_t demogModel, int16_t carrCap, int32_t nbGenerations);

// A binary drainage of n segments in `folder` colonised from one source of 100 on segment 1 under
// `model` over `generations` (K 1000, growth 0.2, migrations 0.5 and 0.1); nothing is built yet.
void prepareColonisation(World& world, const ScratchFolder& folder, int n, int model, int generations);

}  // namespace vandrel::bench
