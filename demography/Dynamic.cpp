// The dynamic environment: reading the environment file and its maps.
#include "demography/Dynamic.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "network/Drainage.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/TException.h"
#include "util/Timer.h"
#include "util/my_string.h"

namespace vandrel {

namespace {

// Any failure is turned into the one message that names the map being read, so a plain error is enough.
[[noreturn]] void cannotRead(const std::string& fileName) {
    throw std::runtime_error("cannot read " + fileName);
}

// The whole file in memory. Only regular files are taken: a folder would read as an empty file and a
// device such as /dev/zero as one endless line.
std::string loadFile(const std::string& fileName) {
    if (fileName.find('\0') != std::string::npos) cannotRead(fileName);  // would open a shorter name
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) cannotRead(fileName);
    std::ifstream in(fileName, std::ios::binary);
    if (!in) cannotRead(fileName);
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) cannotRead(fileName);
    return content.str();
}

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// Reads one integer the way formatted extraction does: white space skipped, an optional sign, digits.
// Fails without digits or when the value does not fit 32 bits; the whole run of digits is consumed
// either way, so a huge number never comes apart into several smaller ones.
bool readInt(std::istream& in, int32_t& value) {
    using Traits = std::istream::traits_type;
    while (isSpace(in.peek())) in.get();
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') negative = in.get() == '-';
    if (!isDigit(in.peek())) return false;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (int c = in.peek(); c != Traits::eof() && isDigit(c); c = in.peek()) {
        in.get();
        if (magnitude <= limit) magnitude = magnitude * 10 + (c - '0');
    }
    if (magnitude > limit || (!negative && magnitude == limit)) return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// One map file: its name on line 1, the present mark at the start of line 2, then segment ids to the end.
TDynamic readMap(const TSegmentVector& drainage, const std::string& path, int32_t generation) {
    TDynamic map;
    map.path = path;
    map.generation = generation;
    std::istringstream in(loadFile(path));
    map.name = readLine(in).stripComment().str();

    std::istringstream presentLine(readLine(in).str());
    int32_t present = 0;
    // Without a 0 or 1 the map takes no segments; its mark stays false, which then changes nothing.
    if (!readInt(presentLine, present) || (present != 0 && present != 1)) return map;
    map.present = present == 1;

    // Reading stops at the first word that is not an integer, as it would with stream extraction.
    int32_t id = 0;
    while (readInt(in, id)) {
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
        std::istringstream in(loadFile(fileName));
        while (in.good()) {
            const my_string line = readLine(in).stripComment();
            if (line.empty()) continue;
            std::istringstream fields(line.str());
            int32_t generation = 0;
            if (!readInt(fields, generation)) continue;
            const my_string word = readWord(fields);
            if (word.empty()) continue;
            mapName = word.str();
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
