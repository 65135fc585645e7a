// Reshaping a drainage of 100 000 segments: the fixed-length cut into 500 m pieces, and the smallest
// network joining 20 genetic samples and a source, with and without side branches.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "bench/SyntheticDrainage.h"
#include "core/World.h"
#include "core/WorldOperations.h"
#include "network/Drainage.h"
#include "network/Transformations.h"
#include "support/NullWindow.h"
#include "util/Log.h"
#include "util/OutputPath.h"

namespace vandrel::bench {
namespace {

constexpr int kSegments = 100000;
constexpr int kSamples = 20;

struct Fixture {
    Fixture() : folder("vandrel-bench-transformations"), world(&window, 1) {
        writeBinaryDrainage(folder.path(), kSegments);
        // Samples spread at random over the drainage, the source on one more segment.
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> segment(1, kSegments);
        std::set<int> ids;
        while (static_cast<int>(ids.size()) < kSamples + 1) ids.insert(segment(random));
        std::ofstream samples(folder.path() / "Samples.txt");
        samples << kSamples << "\n0\nName Genes SegID\n";
        auto it = ids.begin();
        for (int i = 1; i <= kSamples; ++i, ++it) samples << "A" << i << " 10 " << *it << "\n";
        std::ofstream sources(folder.path() / "Sources.txt");
        sources << "1\n0\nName Size SegID Resize Migration\nS 10 " << *it << " 0 0\n";

        useDrainageIn(world, folder);
        world.settings.sampleFile = "Samples.txt";
        world.settings.initialPopFile = "Sources.txt";
    }
    ScratchFolder folder;
    NullWindow window;
    World world;
};

Fixture& fixture() {
    static std::ostringstream quiet;
    setLogStream(&quiet);
    static Fixture f;
    projectFolder = f.folder.folder();  // other benchmarks point it at their own folders
    return f;
}

void BM_CutFixedLength500(benchmark::State& state) {
    Fixture& f = fixture();
    f.world.settings.segmentLength = 0;
    f.world.BuildWorld();
    resizeFixedLengthSegs(f.world, 500);  // keeps the drainage as read as the World's input drainage
    for (auto _ : state) {
        // The previous cut goes outside the timing; the new one starts from the drainage as read.
        state.PauseTiming();
        f.world.drainage.reset();
        state.ResumeTiming();
        resizeFixedLengthSegs(f.world, 500);
    }
    state.counters["input"] = static_cast<double>(f.world.inputDrainage->size());
    state.counters["pieces"] = static_cast<double>(f.world.drainage->size());
}
BENCHMARK(BM_CutFixedLength500)->Unit(benchmark::kMillisecond);

void BM_SmallestDrainageWithSideSeg(benchmark::State& state) {
    Fixture& f = fixture();
    f.world.settings.segmentLength = 0;
    const auto depth = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        f.world.BuildWorld();
        f.world.getSamplePopulations();
        f.world.getSourcePopulations();
        state.ResumeTiming();
        resizeSmallestDrainageWithSideSeg(f.world, depth);
    }
    state.counters["kept"] = static_cast<double>(f.world.drainage->size());
}
BENCHMARK(BM_SmallestDrainageWithSideSeg)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
