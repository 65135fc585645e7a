// The dynamic environment: reading the environment file and its maps.
#include "demography/Dynamic.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "network/Drainage.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/TException.h"
#include "util/TextReader.h"
#include "util/Timer.h"
#include "util/my_string.h"

namespace vandrel {

namespace {

// Ids after line 2 up to the end of the file; a word where an id belongs would silently drop the
// ids after it, so it is an error naming its line.
std::vector<int32_t> readSegmentIds(const TSegmentVector& drainage, NumberScanner& in,
                                    const std::string& path) {
    std::vector<int32_t> ids;
    while (!in.atEnd()) {
        const int line = in.lineNumber();
        const std::string value(in.wordAhead());
        int32_t id = 0;
        const NumberRead read = in.scanWord(id);
        if (read != NumberRead::Ok) {
            throw TException("Map file '" + path + "', line " + std::to_string(line) + ": segment id '" +
                             value +
                             (read == NumberRead::OutOfRange ? "' is out of range!" : "' is not a number!"));
        }
        if (id != 0 && drainage.findSegment(id)) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// One name for every spelling of a file's path ("ice.txt", "./ice.txt", "a/../ice.txt", a link to it),
// so that a map is read once however the environment file names it.
std::string samePathKey(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

}  // namespace

TDynamic readDynamicMap(const TSegmentVector& drainage, std::string_view text, const std::string& path,
                        int32_t generation) {
    TDynamic map;
    map.path = path;
    map.generation = generation;
    NumberScanner in(text);
    map.name = in.textLine().stripComment().str();

    const my_string presentLine = in.textLine();
    int32_t present = 0;
    // Without a 0 or 1 the map takes no segments; its mark stays false, which then changes nothing.
    if (!NumberScanner(presentLine.str()).read(present) || (present != 0 && present != 1)) return map;
    map.present = present == 1;
    map.segmentIds = readSegmentIds(drainage, in, path);
    return map;
}

std::unique_ptr<TDynamicVector> readDynamicEnvironmentText(TSegmentVector& drainage, std::string_view text,
                                                           const std::string& folder,
                                                           const MapFileLoader& loadMap) {
    auto dynamic = std::make_unique<TDynamicVector>(&drainage);
    auto& maps = dynamic->maps;
    std::map<std::string, TDynamic> read;  // by the file's path with links and dots resolved
    std::string mapName;                   // as written in the environment file, for the failure message
    try {
        NumberScanner in(text);
        while (!in.exhausted()) {
            const my_string line = in.textLine().stripComment();
            if (line.empty()) continue;
            NumberScanner fields(line.str());
            int32_t generation = 0;
            if (!fields.read(generation)) continue;
            const std::string_view word = fields.word();
            if (word.empty()) continue;
            mapName = std::string(word);
            const std::string path = folder + mapName;
            const std::string file = samePathKey(path);
            auto known = read.find(file);
            if (known == read.end()) {
                known = read.emplace(file, readDynamicMap(drainage, loadMap(path), path, 0)).first;
            }
            maps.push_back(known->second);
            maps.back().generation = generation;
        }
        dynamic->count = static_cast<int32_t>(maps.size());
        std::stable_sort(maps.begin(), maps.end(),
                         [](const TDynamic& a, const TDynamic& b) { return a.generation < b.generation; });
    } catch (const TException& cause) {
        throw TException("Reading dynamic maps'" + mapName + "'! " + cause.message());
    } catch (...) {
        throw TException("Reading dynamic maps'" + mapName + "'!");
    }
    return dynamic;
}

std::unique_ptr<TDynamicVector> readDynamicEnvironment(TSegmentVector& drainage, const std::string& fileName,
                                                       const std::string& folder) {
    logStream() << "\n\t\tRead dynamic envionment '" << fileName << "' ... ";
    const myTimer timer;
    std::string text;
    try {
        text = loadTextFile(fileName);
    } catch (...) {
        throw TException("Reading dynamic maps''!");
    }
    auto dynamic = readDynamicEnvironmentText(drainage, text, folder, loadTextFile);
    logStream() << "done. (Duration: " << durationText(timer.elapsed()) << ")" << std::endl;
    return dynamic;
}

}  // namespace vandrel
