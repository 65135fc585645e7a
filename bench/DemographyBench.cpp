// The forward simulation: a dendritic drainage of 1000 segments colonised from one source over
// 10 000 generations, under each of the four demographic models.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench/SyntheticDrainage.h"
#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "support/NullWindow.h"
#include "util/Log.h"
#include "util/OutputPath.h"

namespace vandrel::bench {
namespace {

constexpr int kSegments = 1000;
constexpr int kGenerations = 10000;

void BM_Demography(benchmark::State& state) {
    // The stream is static because the log still points at it after this function returns.
    static std::ostringstream quiet;
    setLogStream(&quiet);
    ScratchFolder folder("vandrel-bench-demography");
    NullWindow window;
    World world(&window, 1);
    prepareColonisation(world, folder, kSegments, static_cast<int>(state.range(0)), kGenerations);
    world.BuildWorld();
    world.BuildDB();
    for (auto _ : state) {
        world.SimulateDemography();
        quiet.str("");
    }
    // One iteration covers 1000 x 10 000 = 10 million segment-generations. The inverted rate is
    // the time for one of them: 0.1 s an iteration gives 1e-8 s, or 10 ns.
    state.counters["ns_per_segment_generation"] =
        benchmark::Counter(double(kSegments) * kGenerations,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["db_MB"] = StateDB::bytesNeeded(*world.drainage, kGenerations) / 1e6;
    // Segment 1000 lies nine segments from the source on segment 1, by way of 2, 6, 14, 30, 61,
    // 124, 249 and 499, so its arrival shows how far the colonisation got.
    state.counters["colonised"] = double(firstArrival(*world.drainage->findSegment(kSegments), 1));
}
BENCHMARK(BM_Demography)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
