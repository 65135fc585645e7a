// What the window makes of the World beyond its commands and core/WorldView: the lists and details its
// controls show, the drainage operations by the window's names, and the drainage files it saves. The
// commands are the World's own; what a run stored is read through core/WorldView.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "core/WindowLink.h"
#include "image/MapFrame.h"
#include "util/TException.h"

namespace vandrel {
class World;
struct TSegment;
class TSegmentVector;
class PopulationVector;
}  // namespace vandrel

namespace vandrel::gui {

// The seed of a window's runs: the one given, else one from the clock (as World draws it), so that
// the window can name it.
int32_t windowSeed(std::optional<int32_t> seed);

// The folder in front of every file name of the project; set when a project file is read.
std::string projectFolder();
void setProjectFolderFrom(const std::string& projectFile);

// How many output files of the last genetic run could not be created.
int unopenedOutputs(const World& world);

// What the window shows of the drainage.
std::vector<int32_t> segmentIds(const World& world);
int32_t nodeCount(const World& world);
// The map frame around the drainage's nodes; all 0 without a drainage.
image::MapFrame mapFrameOf(const World& world);
// The populations of the current drainage, read from their files on first request.
const PopulationVector* samplePopulations(World& world);
const PopulationVector* sourcePopulations(World& world);

// What the panel "Active segment" shows of a segment; the last two only with a database.
struct SegmentDetails {
    int32_t id = 0;
    float lon = 0, lat = 0;
    int32_t upperId = 0, lowerId = 0;
    float upperLon = 0, upperLat = 0, lowerLon = 0, lowerLat = 0;
    float length = 0;
    int32_t neighbours = 0;
    bool withDatabase = false;
    int32_t firstArrival = -1;      // -1: never colonised
    int32_t carryingCapacity = -1;  // -1: not set
};
SegmentDetails detailsOf(const World& world, const TSegment& segment);

// The dynamic maps of the drainage as read (or the current one), in their order: generation, name.
std::vector<std::pair<int32_t, std::string>> dynamicMaps(const World& world);

enum class Transformation {
    RemoveLoops,
    KeepSampled,
    DeleteUpperMost,
    SmallestWithSideSegments,
    FixedLength,
    LengthsFromGeography,
    PositionsFromNodes,
};
// `value`: rounds, depth or length, for the transformations that take one.
void transform(World& world, Transformation transformation, int32_t value);

// Each file is replaced whole, or left as it was when it cannot be written.
void saveSegmentFile(const World& world, const std::string& segmentFile);
void saveNodeFile(const World& world, const std::string& nodeFile);
void writeDistances(World& world, std::ostream& out);

}  // namespace vandrel::gui
