/*
 * Turns the state of a World into plain values for the window and passes the window's requests on
 * to the core functions. Queries that read the drainage give an empty, zero or null result when
 * there is none, whereas transform() and the functions that write throw a TException. The two save
 * functions build the whole text in memory first and then replace the file in one step. The
 * project folder is not kept here but in vandrel::projectFolder, which other code can share.
 */
#include "gui/CoreFacade.h"

#include <QSaveFile>
#include <sstream>

#include "core/World.h"
#include "core/WorldOperations.h"
#include "core/WorldView.h"
#include "demography/Dynamic.h"
#include "demography/Random.h"
#include "image/MapFrame.h"
#include "network/Drainage.h"
#include "network/Geography.h"
#include "util/OutputPath.h"

namespace vandrel::gui {

int32_t windowSeed(std::optional<int32_t> seed) {
    // The test is for presence, not value, so a given seed of 0 is used as 0.
    return seed ? *seed : -clockSeed();
}

std::string projectFolder() {
    return vandrel::projectFolder;
}

void setProjectFolderFrom(const std::string& projectFile) {
    vandrel::projectFolder = projectFolderOf(projectFile);
}

int unopenedOutputs(const World& world) {
    int count = 0;
    // Each comparison adds 1 or 0: three records of which one is NotOpened give 1.
    for (const OutputRecord& record : world.outputs.records())
        count += record.outcome == FileOutcome::NotOpened;
    return count;
}

std::vector<int32_t> segmentIds(const World& world) {
    std::vector<int32_t> ids;
    if (!world.drainage) return ids;
    ids.reserve(world.drainage->segments.size());
    for (const auto& entry : world.drainage->segments) ids.push_back(entry.first);
    return ids;
}

int32_t nodeCount(const World& world) {
    if (!world.drainage || !world.drainage->nodes) return 0;
    return static_cast<int32_t>(world.drainage->nodes->nodes.size());
}

image::MapFrame mapFrameOf(const World& world) {
    if (!world.drainage || !world.drainage->nodes || world.drainage->nodes->nodes.empty()) return {};
    return image::mapFrameOf(*world.drainage->nodes);
}

const PopulationVector* samplePopulations(World& world) {
    return world.drainage ? world.getSamplePopulations() : nullptr;
}

const PopulationVector* sourcePopulations(World& world) {
    return world.drainage ? world.getSourcePopulations() : nullptr;
}

SegmentDetails detailsOf(const World& world, const TSegment& s) {
    SegmentDetails d;
    d.id = s.id;
    d.lon = s.lon;
    d.lat = s.lat;
    // A missing end node leaves its id and coordinates at the default 0.
    if (s.fNode) {
        d.upperId = s.fNode->id;
        d.upperLon = s.fNode->lon;
        d.upperLat = s.fNode->lat;
    }
    if (s.tNode) {
        d.lowerId = s.tNode->id;
        d.lowerLon = s.tNode->lon;
        d.lowerLat = s.tNode->lat;
    }
    d.length = s.length;
    d.neighbours = s.nbNeighbour;
    const WorldView view(world);
    d.withDatabase = view.hasHistory(s);
    // Without stored history both fields keep their default of -1.
    if (d.withDatabase) {
        d.firstArrival = view.firstArrival(s);
        d.carryingCapacity = s.state.K;
    }
    return d;
}

std::vector<std::pair<int32_t, std::string>> dynamicMaps(const World& world) {
    std::vector<std::pair<int32_t, std::string>> maps;
    const TDynamicVector* read = WorldView(world).dynamicMaps();
    if (!read) return maps;
    // Pairs in a vector keep the order read, and two maps of the same generation both stay.
    for (const TDynamic& map : read->maps) maps.emplace_back(map.generation, map.name);
    return maps;
}

// RemoveLoops, KeepSampled, LengthsFromGeography and PositionsFromNodes ignore `value`.
void transform(World& world, Transformation transformation, int32_t value) {
    if (!world.drainage) throw TException("The drainage is not yet created!");
    // There is no default case, so a compiler that checks enum switches can point out a new
    // Transformation not handled here.
    switch (transformation) {
        case Transformation::RemoveLoops:
            return resizeByRemovingLoops(world);
        case Transformation::KeepSampled:
            return resizeToDrainageWithSample(world);
        case Transformation::DeleteUpperMost:
            return resizeByDeletingUpperMostSeg(world, value);
        case Transformation::SmallestWithSideSegments:
            return resizeSmallestDrainageWithSideSeg(world, value);
        case Transformation::FixedLength:
            return resizeFixedLengthSegs(world, static_cast<float>(value));
        case Transformation::LengthsFromGeography:
            return lengthsFromGeography(world);
        case Transformation::PositionsFromNodes:
            return positionsFromNodes(world);
    }
}

namespace {

template <class Write>
std::string written(Write write) {
    std::ostringstream out;
    // The classic locale fixes the number format whatever the global locale is: 1234.5 is written
    // with a point and without grouping.
    out.imbue(std::locale::classic());
    write(out);
    return out.str();
}

void replaceWhole(const std::string& name, const std::string& contents) {
    QSaveFile file(QString::fromStdString(name));
    const auto size = static_cast<qint64>(contents.size());
    // The order matters: commit() is reached only after every byte was accepted. On a failure the
    // exception destroys `file` uncommitted, which discards the temporary file and leaves the old
    // one in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents.data(), size) != size || !file.commit()) {
        throw TException("File '" + name + "' could not be written!");
    }
}

}  // namespace

void saveSegmentFile(const World& world, const std::string& segmentFile) {
    if (!world.drainage) throw TException("The drainage is not yet created!");
    // The text is complete before the file is opened, so an exception while writing the segments
    // does not touch it.
    replaceWhole(segmentFile, written([&](std::ostream& out) { writeSegments(out, *world.drainage); }));
}

void saveNodeFile(const World& world, const std::string& nodeFile) {
    if (!world.drainage) throw TException("The drainage is not yet created!");
    replaceWhole(nodeFile, written([&](std::ostream& out) { writeNodes(out, *world.drainage->nodes); }));
}

// This writes to the caller's stream directly, without the classic locale or the whole-file
// replacement of the save functions.
void writeDistances(World& world, std::ostream& out) {
    if (!world.drainage) throw TException("The drainage is not yet created!");
    writeSampleDistances(out, world);
}

}  // namespace vandrel::gui
