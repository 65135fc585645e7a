// The dynamic environment: reading the environment file and its maps.
#include "demography/Dynamic.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

#include "network/Drainage.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/TException.h"
#include "util/TextReader.h"
#include "util/Timer.h"
#include "util/my_string.h"

namespace vandrel {

namespace {

// One map file: its name on line 1, the present mark at the start of line 2, then segment ids to the end.
TDynamic readMap(const TSegmentVector& drainage, const std::string& path, int32_t generation) {
    TDynamic map;
    map.path = path;
    map.generation = generation;
    std::istringstream in(loadTextFile(path));
    map.name = readLine(in).stripComment().str();

    const std::string presentLine = readLine(in).str();
    int32_t present = 0;
    // Without a 0 or 1 the map takes no segments; its mark stays false, which then changes nothing.
    if (!NumberScanner(presentLine).read(present) || (present != 0 && present != 1)) return map;
    map.present = present == 1;

    // Reading stops at the first word that is not an integer, as it would with stream extraction.
    const std::string rest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    NumberScanner ids(rest);
    int32_t id = 0;
    while (ids.read(id)) {
        if (id != 0 && drainage.findSegment(id)) map.segmentIds.push_back(id);
    }
    std::sort(map.segmentIds.begin(), map.segmentIds.end());
    return map;
}

}  // namespace

std::unique_ptr<TDynamicVector> readDynamicEnvironment(TSegmentVector& drainage, const std::string& fileName,
                                                       const std::string& folder) {
    logStream() << "\n\t\tRead dynamic envionment '" << fileName << "' ... ";
    const myTimer timer;
    auto dynamic = std::make_unique<TDynamicVector>(&drainage);
    auto& maps = dynamic->maps;
    std::string mapName;  // as written in the environment file, for the failure message
    try {
        std::istringstream in(loadTextFile(fileName));
        while (in.good()) {
            const my_string line = readLine(in).stripComment();
            if (line.empty()) continue;
            NumberScanner fields(line.str());
            int32_t generation = 0;
            if (!fields.read(generation)) continue;
            const std::string_view word = fields.word();
            if (word.empty()) continue;
            mapName = std::string(word);
            maps.push_back(readMap(drainage, folder + mapName, generation));
        }
        dynamic->count = static_cast<int32_t>(maps.size());
        std::stable_sort(maps.begin(), maps.end(),
                         [](const TDynamic& a, const TDynamic& b) { return a.generation < b.generation; });
    } catch (...) {
        throw TException("Reading dynamic maps'" + mapName + "'!");
    }
    logStream() << "done. (Duration: " << durationText(timer.elapsed()) << ")" << std::endl;
    return dynamic;
}

}  // namespace vandrel
