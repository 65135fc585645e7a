/*
 * Gathers the files a batch run would read and write as role-and-path entries, and compares them
 * before the run touches the disk. Inputs are indexed by device, inode and name; each output is
 * looked up in that index and then among the outputs before it. Genetic outputs are matched by
 * folder and name prefix instead, because only the start of their names is known. The checks
 * return text for the refusal and stop at the first clash they find.
 */
#include "app/batch/RunFiles.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>

#include "app/batch/FileNames.h"
#include "app/batch/GeoJsonExport.h"
#include "core/World.h"
#include "network/Drainage.h"
#include "network/DynamicMaps.h"
#include "util/FileIdentity.h"
#include "util/OutputPath.h"

namespace vandrel::batch {

namespace {

using Key = std::tuple<unsigned long long, unsigned long long, std::string>;

// A tuple supplies the ordering that the map and multimap in fileClash need. A path without an
// identity gives no key, and fileClash passes over it.
std::optional<Key> keyOf(const std::string& path) {
    const std::optional<FileIdentity> id = fileIdentity(path);
    if (!id) return std::nullopt;
    return Key{id->device, id->inode, id->name};
}

std::string quoted(const RunFile& file) {
    return file.role + " '" + file.path + "'";
}

}  // namespace

std::vector<RunFile> runInputs(const BatchOptions& options, const World& world) {
    const TSettings& s = world.settings;
    // The roles are compared as well as printed: "the node file" and "the segment file" must match
    // the `replaces` texts in runOutputs letter for letter, or --save-drainage could no longer
    // overwrite its own input.
    std::vector<RunFile> inputs{{"the project file", options.projectFile, ""},
                                {"the node file", projectFolder + s.nodeFile, ""},
                                {"the segment file", projectFolder + s.segmentFile, ""},
                                {"the source population file", projectFolder + s.initialPopFile, ""},
                                {"the genetic sample file", projectFolder + s.sampleFile, ""}};
    if (!options.priors.empty()) inputs.push_back({"the priors file", options.priors, ""});
    if (s.dynamicEnvironment) {
        inputs.push_back({"the dynamic environment file", projectFolder + s.dynamicEnvFile, ""});
        // The maps are taken from inputDrainage when the world holds one, else from drainage.
        const TSegmentVector* read = world.inputDrainage ? world.inputDrainage.get() : world.drainage.get();
        if (read && read->dynamic) {
            for (const TDynamic& map : read->dynamic->maps) inputs.push_back({"the map file", map.path, ""});
        }
    }
    return inputs;
}

std::vector<RunFile> runOutputs(const BatchOptions& options, int simulations) {
    std::vector<RunFile> outputs;
    // An empty path adds nothing, so an option that was not given leaves no entry.
    const auto add = [&outputs](const char* role, const std::string& path, const char* replaces = "") {
        if (!path.empty()) outputs.push_back({role, path, replaces});
    };
    add("--sumstats", options.sumStats);
    // Each of the two files may replace only the input of its own kind: segments written over the
    // node file still clash.
    if (options.saveDrainage.size() == 2) {
        add("--save-drainage", options.saveDrainage[0], "the node file");
        add("--save-drainage", options.saveDrainage[1], "the segment file");
    }
    add("--distances", options.distances);
    for (int d = 1; d <= simulations; ++d) {
        add("--export-sizes", numbered(options.exportSizes, d, simulations));
        add("--export-segments", numbered(options.exportSegments, d, simulations));
        if (!options.exportGeoJson.empty()) {
            const std::string lines = numbered(options.exportGeoJson, d, simulations);
            add("--export-geojson", lines);
            add("--export-geojson", populationsFileName(lines));
        }
    }
    return outputs;
}

std::string fileClash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
    // A multimap, since two inputs may be one file under different roles and an output has to be
    // tested against each role.
    std::multimap<Key, const RunFile*> read;
    for (const RunFile& input : inputs) {
        if (const std::optional<Key> key = keyOf(input.path)) read.emplace(*key, &input);
    }
    std::map<Key, const RunFile*> written;
    for (const RunFile& output : outputs) {
        // A device or a pipe (/dev/null, /dev/stdout) may take several outputs.
        std::error_code error;
        // With an error code, a failed status call does not throw; its type is neither regular nor
        // not_found, so that output is skipped. Missing files stay in the check because two
        // outputs still to be made can name one file.
        const auto type = std::filesystem::status(output.path, error).type();
        if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found)
            continue;
        const std::optional<Key> key = keyOf(output.path);
        if (!key)
            continue;  // a folder that does not exist: refused with its name when the outputs are checked
        const auto [first, last] = read.equal_range(*key);
        for (auto it = first; it != last; ++it) {
            if (it->second->role == output.replaces) continue;
            return quoted(output) + " would replace " + quoted(*it->second) + "; nothing was written!";
        }
        // When the key is already there, emplace keeps the earlier output, which the message then
        // names first.
        const auto [earlier, isNew] = written.emplace(*key, &output);
        if (!isNew) {
            return quoted(*earlier->second) + " and " + quoted(output) +
                   " name one file; nothing was written!";
        }
    }
    return "";
}

std::string geneticOutputClash(const std::vector<RunFile>& inputs, const std::string& folder,
                               const std::string& start) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path outputs = fs::canonical(folder, error);
    if (error) return "";  // made by the run: no input is in it
    for (const RunFile& input : inputs) {
        const fs::path file = fs::canonical(input.path, error);
        // Searching backwards from position 0 tests the prefix alone: "run" matches "run_1.txt"
        // but not "myrun.txt".
        if (error || file.parent_path() != outputs || file.filename().string().rfind(start, 0) != 0) continue;
        return "The genetic outputs '" + (fs::path(folder) / start).string() + "…' would replace " +
               quoted(input) + "; nothing was written!";
    }
    return "";
}

}  // namespace vandrel::batch
