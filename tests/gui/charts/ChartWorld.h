// A small run for the chart tests: a fork where segment 7 gets water from 5 and splits into 9 and 11,
//
//    5 --> 7 --< 9
//              \ 11
//
// so 7's neighbour table is FT (5), TF (9), TF (11); one source on 7, the deterministic model.
#pragma once

#include <cstdint>
#include <memory>

#include "core/World.h"
#include "network/Drainage.h"
#include "support/FakeWindow.h"
#include "support/TestFiles.h"

namespace vandrel::test {

class ChartWorld {
public:
    // Builds the drainage and its database; with `generations` above 0 also runs the demography.
    explicit ChartWorld(int32_t generations);

    TSegment& segment(int32_t id) const { return *world.drainage->findSegment(id); }

    LogCapture log;
    TempDir dir;
    FakeWindow window;
    World world{&window, 3};
};

}  // namespace vandrel::test
