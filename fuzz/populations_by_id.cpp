// Population files that place by SegID.
#include "fuzz/PopulationTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return vandrel::fuzz::readPopulations(data, size, false);
}
