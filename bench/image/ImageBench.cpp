// One frame of the drainage image for drainages of about 100 000 segments, in the modes the runs
// draw:
// - the Elbe example cut into segments of 25 m (101 000 segments along real rivers, most of them
//   shorter than a pixel), the look of a real drainage;
// - the binary drainage of the other benchmarks, whose segments run from node s + 1 to node
//   (s + 1) / 2 and so cross up to half the map: about 140 million pixels a frame, a bound on the
//   cost of drawing over and over the same pixels.
// Beside them, the demography of one refresh interval (10 generations) of the same drainage after
// 10 generations of colonisation, for scale; see the report for a fully colonised drainage.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "bench/SyntheticDrainage.h"
#include "core/World.h"
#include "image/NetworkImage.h"
#include "network/Drainage.h"
#include "support/NullWindow.h"
#include "util/Clock.h"
#include "util/Log.h"

namespace vandrel::bench {
namespace {

enum Drainage { ElbeCut = 0, Binary = 1 };

constexpr int kGenerations = 10;  // the window's default refresh interval

void copyElbe(const std::filesystem::path& to) {
    const std::filesystem::path from = std::filesystem::path(VANDREL_EXAMPLES) / "river";
    for (const char* name : {"Nodes.txt", "Segments.txt", "Sources.pop"}) {
        std::filesystem::copy_file(from / name, to / name, std::filesystem::copy_options::overwrite_existing);
    }
}

// A drainage after kGenerations of model 4 from its source, built once.
class LargeWorld {
public:
    explicit LargeWorld(Drainage kind) : folder_("vandrel-bench-image"), world_(&window_, 1) {
        setLogStream(&quiet_);
        if (kind == ElbeCut) {
            copyElbe(folder_.path());
            world_.settings.segmentLength = 25;
        } else {
            writeBinaryDrainage(folder_.path(), 100000);
            std::ofstream(folder_.path() / "Sources.pop")
                << "1\n0\nName Size SegID Resize Migration\nSource 50 1 0 0\n";
        }
        useDrainageIn(world_, folder_);
        useColonisationSettings(world_, 4, 300, kGenerations);
        world_.BuildWorld();
        world_.BuildDB();
        simulate();
    }
    void simulate() {
        world_.SimulateDemography();
        quiet_.str("");
    }
    World& world() { return world_; }

private:
    std::ostringstream quiet_;
    ScratchFolder folder_;
    NullWindow window_;
    World world_;
};

LargeWorld& largeWorld(Drainage kind) {
    static std::unique_ptr<LargeWorld> worlds[2];
    if (!worlds[kind]) worlds[kind] = std::make_unique<LargeWorld>(kind);
    return *worlds[kind];
}

void BM_DrawFrame(benchmark::State& state) {
    World& world = largeWorld(static_cast<Drainage>(state.range(0))).world();
    image::ImageState shown;
    shown.frame = image::mapFrameOf(*world.drainage->nodes);
    shown.displayTime = currentGeneration;
    shown.sliderKnobVisible = true;
    const auto mode = static_cast<DisplayMode>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(image::drawImage(mode, shown, world, currentGeneration));
    }
    state.counters["segments"] = world.drainage->size();
    state.counters["ns_per_segment"] = benchmark::Counter(
        world.drainage->size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawFrame)
    ->ArgNames({"drainage", "mode"})
    ->ArgsProduct({{ElbeCut, Binary}, {Density, Occupation, ArrivalTime}})
    ->Unit(benchmark::kMillisecond);

void BM_RefreshIntervalOfDemography(benchmark::State& state) {
    LargeWorld& large = largeWorld(static_cast<Drainage>(state.range(0)));
    for (auto _ : state) large.simulate();
    state.counters["generations"] = kGenerations;
}
BENCHMARK(BM_RefreshIntervalOfDemography)
    ->ArgName("drainage")
    ->Arg(ElbeCut)
    ->Arg(Binary)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the legend's font needs the GUI layer, not a display
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
