// The time-series page after a 20 000-generation run of 255 segments: filling the charts of one
// segment (the goal: under 100 ms), the same followed by drawing the page, and "Compute".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <sstream>

#include "bench/SyntheticDrainage.h"
#include "charts/TimeSeriesPage.h"
#include "core/World.h"
#include "network/Drainage.h"
#include "support/NullWindow.h"
#include "util/Log.h"

namespace vandrel::bench {
namespace {

constexpr int kSegments = 255;
constexpr int kGenerations = 20000;
constexpr int kSegment = 6;  // two upstream neighbours, one downstream and the other branch of its confluence

// One run for all benchmarks; it takes longer than any of them.
class LongRun {
public:
    LongRun() : folder_("vandrel-bench-charts"), world_(&window_, 1) {
        setLogStream(&quiet_);
        prepareColonisation(world_, folder_, kSegments, 4, kGenerations);
        world_.BuildWorld();
        world_.BuildDB();
        world_.SimulateDemography();
        page.setWorld(&world_, [] { return kGenerations; });
        page.resize(1016, 198);
        page.show();
        QApplication::processEvents();
    }

    const TSegment& segment() const { return *world_.drainage->findSegment(kSegment); }

    TimeSeriesPage page;

private:
    std::ostringstream quiet_;
    ScratchFolder folder_;
    NullWindow window_;
    World world_;
};

LongRun& longRun() {
    static LongRun run;
    return run;
}

void BM_FillSegmentCharts(benchmark::State& state) {
    LongRun& run = longRun();
    for (auto _ : state) run.page.fillSegmentCharts(run.segment());
    state.counters["neighbours"] = run.segment().nbNeighbour;
}
BENCHMARK(BM_FillSegmentCharts)->Unit(benchmark::kMillisecond);

// What the user waits for: the charts filled and the page drawn with them.
void BM_FillAndDrawSegmentCharts(benchmark::State& state) {
    LongRun& run = longRun();
    QImage image(run.page.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        run.page.fillSegmentCharts(run.segment());
        QApplication::processEvents();
        QPainter painter(&image);
        run.page.render(&painter);
    }
}
BENCHMARK(BM_FillAndDrawSegmentCharts)->Unit(benchmark::kMillisecond);

void BM_ComputeCumulative(benchmark::State& state) {
    LongRun& run = longRun();
    for (auto _ : state) run.page.computeCumulative();
}
BENCHMARK(BM_ComputeCumulative)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
