// Replicates per second of the river example's genetic run when it writes only the summary-statistics
// table (the throughput of an ABC reference table), beside the same run writing its Tolvane files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "bench/SyntheticDrainage.h"
#include "core/SumStatsTable.h"
#include "core/World.h"
#include "support/NullWindow.h"
#include "util/Log.h"

namespace vandrel::bench {
namespace {

constexpr int replicates = 100;

// The river example copied to a scratch folder, its demography simulated once.
class RiverRun {
public:
    RiverRun() : folder_("vandrel-bench-sumstats"), world_(&window_, 1) {
        setLogStream(&quiet_);
        for (const auto& entry : std::filesystem::directory_iterator(VANDREL_EXAMPLES "/river")) {
            std::filesystem::copy(entry.path(), folder_.path() / entry.path().filename());
        }
        world_.LoadSettings(folder_.folder() + "river.txt");
        TSettings& s = world_.settings;
        s.nbGeneticSims = replicates;
        s.coalImageOutput = s.coalTimesOutput = s.treesOutput = s.mrcaOutput = false;
        world_.BuildWorld();
        world_.BuildDB();
        world_.SimulateDemography();
    }
    ~RiverRun() { setLogStream(nullptr); }

    void genetics(bool tolvane, bool table) {
        world_.settings.tolvaneOutput = tolvane;
        world_.sumStatsTable = table ? std::make_unique<SumStatsTable>(folder_.folder() + "table.tsv",
                                                                       std::vector<const SettingsField*>{})
                                     : nullptr;
        world_.SimulateGeneticData();
        // The batch list grows across runs; it would only slow the later ones.
        std::filesystem::remove_all(folder_.path() / "GeneticOutput");
    }

private:
    std::ostringstream quiet_;
    ScratchFolder folder_;
    NullWindow window_;
    World world_;
};

void runGenetics(benchmark::State& state, bool tolvane, bool table) {
    RiverRun river;
    for (auto _ : state) river.genetics(tolvane, table);
    state.counters["replicates_per_s"] =
        benchmark::Counter(double(replicates), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_River_SumStatsAlone(benchmark::State& state) {
    runGenetics(state, false, true);
}
void BM_River_TolvaneFiles(benchmark::State& state) {
    runGenetics(state, true, false);
}
void BM_River_SumStatsAndTolvane(benchmark::State& state) {
    runGenetics(state, true, true);
}
void BM_River_GenealogiesOnly(benchmark::State& state) {
    runGenetics(state, false, false);
}

BENCHMARK(BM_River_SumStatsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_River_TolvaneFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_River_SumStatsAndTolvane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_River_GenealogiesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
