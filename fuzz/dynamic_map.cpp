// One map file on any text: it fails with the program's exception or names ascending ids of
// segments of the drainage.
#include <algorithm>

#include "demography/Dynamic.h"
#include "fuzz/FuzzSupport.h"
#include "network/DynamicMaps.h"
#include "util/TException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vandrel;
    static const std::unique_ptr<TSegmentVector> drainage = fuzz::smallDrainage();
    try {
        const TDynamic map = readDynamicMap(*drainage, fuzz::textOf(data, size), "m.txt", 100);
        fuzz::require(std::is_sorted(map.segmentIds.begin(), map.segmentIds.end()), "ids are ascending");
        for (const int32_t id : map.segmentIds) fuzz::require(drainage->findSegment(id), "ids name segments");
    } catch (const TException&) {
    }
    return 0;
}
