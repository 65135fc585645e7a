// The window's only door into the simulation: every call of the World facade and of the drainage
// operations goes through here, so that the window never depends on how the core is laid out.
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

std::unique_ptr<World> makeWorld(WindowLink* window, std::optional<int32_t> seed);
// The seed of a window's runs: the one given, else one from the clock (as World draws it), so that
// the window can name it.
int32_t windowSeed(std::optional<int32_t> seed);
TSettings& settingsOf(World& world);

// The folder in front of every file name of the project; set when a project file is read.
std::string projectFolder();
void setProjectFolderFrom(const std::string& projectFile);

// Reads the project file into the settings; refused while another command runs.
void loadSettings(World& world, const std::string& projectFile);
void buildWorld(World& world);
void buildDatabase(World& world);
void simulateDemography(World& world);
void simulateGenetics(World& world);
// How many output files of the last genetic run could not be created.
int unopenedOutputs(const World& world);

// What the window shows of the drainage.
bool hasDrainage(const World& world);
bool hasDatabase(const World& world);
std::vector<int32_t> segmentIds(const World& world);
int32_t nodeCount(const World& world);
TSegment* findSegment(const World& world, int32_t id);
const TSegmentVector* drainageOf(const World& world);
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

// Where a run stands: the clock, the last generation the database holds from the last demographic
// run (-1 before one), and the stop of a running simulation.
int32_t clockGeneration();
int32_t lastStoredGeneration(const World& world);
void requestStop(World& world);
bool wasStopped(const World& world);
std::string stopPlace(const World& world);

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
void deleteSegment(World& world, TSegment* segment);

// Each file is replaced whole, or left as it was when it cannot be written.
void saveSegmentFile(const World& world, const std::string& segmentFile);
void saveNodeFile(const World& world, const std::string& nodeFile);
void writeDistances(World& world, std::ostream& out);

}  // namespace vandrel::gui
