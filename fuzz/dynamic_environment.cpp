// The environment file on any text, with two map files that exist and every other name missing:
// it fails with the program's exception or gives maps in ascending generation.
#include <algorithm>

#include "demography/Dynamic.h"
#include "fuzz/FuzzSupport.h"
#include "network/DynamicMaps.h"
#include "util/TException.h"
#include "util/TextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vandrel;
    static const std::unique_ptr<TSegmentVector> drainage = fuzz::smallDrainage();
    int loads = 0;
    const MapFileLoader maps = [&loads](const std::string& path) -> std::string {
        ++loads;
        if (path == "maps/ice.txt") return "ice // glacier\n0\n1 2 3\n";
        if (path == "maps/thaw.txt") return "thaw\n1 rest ignored\n3\n4 5\n";
        throw TextFileError("cannot read " + path);
    };
    try {
        const auto dynamic = readDynamicEnvironmentText(*drainage, fuzz::textOf(data, size), "maps/", maps);
        fuzz::require(dynamic->count == static_cast<int32_t>(dynamic->maps.size()),
                      "count is the number of maps");
        fuzz::require(loads <= 2, "each map file is read once");
        fuzz::require(
            std::is_sorted(dynamic->maps.begin(), dynamic->maps.end(),
                           [](const TDynamic& a, const TDynamic& b) { return a.generation < b.generation; }),
            "maps stand in ascending generation");
    } catch (const TException&) {
    }
    return 0;
}
