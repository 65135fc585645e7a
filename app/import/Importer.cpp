// Running an import and writing its result with the drainage writers of the simulator itself.
#include "app/import/Importer.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/import/LineLayer.h"
#include "network/Drainage.h"
#include "network/DrainageSave.h"
#include "util/Log.h"
#include "util/TException.h"

namespace vandrel::gis {

namespace {

// Earlier versions of the node reader dropped a node whose longitude or latitude read back as
// exactly -1, so a real position there is moved by less than a metre to one that every version reads.
float keepReadable(double degrees, std::size_t& moved) {
    // Values within 5e-6 of -1 are pushed away on their own side: -1.000002 becomes -1.00001, and
    // -1 itself becomes -0.99999. `moved` counts coordinates, so one node can add two.
    if (std::abs(degrees + 1.0) >= 5e-6) return static_cast<float>(degrees);
    ++moved;
    return degrees < -1.0 ? -1.00001f : -0.99999f;
}

void checkTargets(const ImportOptions& options) {
    namespace fs = std::filesystem;
    std::error_code error;
    // weakly_canonical also takes paths that do not exist yet, so two spellings of one new file,
    // such as "out/a" and "out/../out/a", are found equal.
    if (fs::weakly_canonical(options.nodeFile, error) == fs::weakly_canonical(options.segmentFile, error)) {
        throw ImportError("The node file and the segment file must be two different files");
    }
    for (const std::string& target : {options.nodeFile, options.segmentFile}) {
        // equivalent compares the files themselves and so sees through links, but it needs both to
        // exist; a target still to be made cannot be the layer.
        if (fs::exists(options.layerFile, error) && fs::exists(target, error) &&
            fs::equivalent(options.layerFile, target, error)) {
            throw ImportError("File '" + target + "' is the layer being read; it will not be overwritten");
        }
    }
}

}  // namespace

// Rebuilds the import as the simulator's own drainage structure, so that saveDrainage can write
// it. Nodes go in first because the segments find theirs by id.
void writeDrainageFiles(const ImportedDrainage& imported, const std::string& nodeFile,
                        const std::string& segmentFile, std::ostream& log) {
    TSegmentVector drainage;
    std::size_t moved = 0;
    for (const ImportedNode& n : imported.nodes) {
        auto node = std::make_unique<TSegNode>(n.id);
        node->lon = keepReadable(n.position.lon, moved);
        node->lat = keepReadable(n.position.lat, moved);
        drainage.nodes->nodes.emplace(n.id, std::move(node));
    }
    for (const ImportedSegment& s : imported.segments) {
        auto segment = std::make_unique<TSegment>(&drainage, s.id);
        // Both ends are used unchecked below: the `upper` and `lower` of every segment must be ids
        // in imported.nodes.
        segment->fNode = drainage.nodes->find(s.upper);
        segment->tNode = drainage.nodes->find(s.lower);
        segment->length = static_cast<float>(s.length);
        segment->lon = static_cast<float>(s.middle.lon);
        segment->lat = static_cast<float>(s.middle.lat);
        // Water leaves the upper node and enters the lower one, hence the two lists. The raw
        // pointers stay valid after the move below, which hands over ownership without moving the
        // segment itself.
        segment->fNode->fromSegments.push_back(segment.get());
        segment->tNode->toSegments.push_back(segment.get());
        drainage.segments.emplace(s.id, std::move(segment));
    }
    if (moved > 0)
        log << "Moved " << moved
            << " node coordinates off exactly -1 degree, which earlier readers skipped\n";
    try {
        saveDrainage(drainage, nodeFile, segmentFile);
    } catch (const TException& e) {
        // Turned into the importer's own error type, which its other failures use as well.
        throw ImportError(e.what());
    }
    log << "Wrote " << imported.nodes.size() << " nodes to '" << nodeFile << "' and "
        << imported.segments.size() << " segments to '" << segmentFile << "'\n";
}

int runImport(const ImportOptions& options, std::ostream& log, std::ostream& errors) {
    try {
        const auto start = std::chrono::steady_clock::now();
        // Checked before the layer is read, so that a bad pair of targets is refused without
        // waiting for a long import.
        checkTargets(options);
        NetworkOptions network;
        network.snapMetres = options.snapMetres;
        network.outlet = options.outlet;
        const ImportedDrainage drainage =
            buildRiverNetwork(readLineLayer(options.layerFile, options.layerName, log), network, log);
        // Writing comes last: a failure while reading or building leaves the existing target files
        // untouched.
        writeDrainageFiles(drainage, options.nodeFile, options.segmentFile, log);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        log << "done. (" << seconds.count() << " s)" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        // Flushed first, so that the progress lines come out before the error when both streams go
        // to one terminal.
        log.flush();
        errors << "ERROR: " << e.what() << std::endl;
        return kImportFailed;
    }
}

}  // namespace vandrel::gis
