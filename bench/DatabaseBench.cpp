// The generation database and the forward loop at scale: rows written going forward and read deme
// by deme going backward, the forward cost per segment-generation on 10^3 and 10^5 segments, the
// stored bytes per segment-generation of W2-real's history (a chain colonised from one end) and of
// the river example under model 4 (with the information they carry: bench/HistoryInformation.h),
// and a 10^5-segment drainage over 2·10^4 generations of model 4.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bench/HistoryInformation.h"
#include "bench/SyntheticDrainage.h"
#include "core/World.h"
#include "demography/PackedBlock.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "support/NullWindow.h"
#include "util/Clock.h"
#include "util/Log.h"

namespace vandrel::bench {
namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double perSegmentGeneration(const World& world, int32_t generations) {
    return double(world.drainage->size()) * (double(generations) + 1);
}

void countStorage(benchmark::State& state, const World& world, int32_t generations) {
    state.counters["stored_bytes_per_segment_generation"] =
        world.stateDB->bytesStored() / perSegmentGeneration(world, generations);
    state.counters["stored_MB"] = world.stateDB->bytesStored() / 1e6;
    state.counters["on_disk_MB"] = world.stateDB->bytesOnDisk() / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["process_peak_MB"] = double(usage.ru_maxrss) / 1024;  // of the whole run so far
}

// Notes this thread's CPU time as the run shows its first generation done and its last.
class GenerationClock : public NullWindow {
public:
    int refreshInterval() override { return 1; }
    void setDisplayTime(int32_t generation, bool) override {
        if (generation == 1) first = threadSeconds();
        last = threadSeconds();
    }
    double first = 0, last = 0;
};

// Every segment starts full (one source of 1000 on each), so every segment works every generation.
class FullDrainage {
public:
    FullDrainage(int segments, int model, int generations)
        : folder_("vandrel-bench-database"), world_(&window_, 1) {
        setLogStream(&quiet_);
        writeBinaryDrainage(folder_.path(), segments);
        std::ofstream sources(folder_.path() / "Sources.pop");
        sources << segments << "\n0\nName Size SegID Resize Migration";
        for (int s = 1; s <= segments; ++s) sources << "\nS" << s << " 1000 " << s << " 0 0";
        sources.close();
        useDrainageIn(world_, folder_);
        useColonisationSettings(world_, model, 1000, generations);
        world_.BuildWorld();
        world_.BuildDB();
    }
    World& world() { return world_; }
    // A whole run as a user starts it, which holds the states in the model's flat arrays from the
    // first generation to the last. Timed from the end of generation 1 to the end of the last, in
    // this thread's CPU time (the steadier figure on a shared machine), and scaled to the run's
    // generations: neither the starting conditions (one source a segment, read and placed) nor
    // anything after the loop counts. The benchmarks that call this use manual time.
    void simulateTimed(benchmark::State& state, int32_t generations) {
        if (world_.settings.nbGenerations != generations || generations < 2)
            throw std::logic_error("generations");
        world_.SimulateDemography();
        state.SetIterationTime((window_.last - window_.first) * (double(generations) + 1) /
                               (double(generations) - 1));
        quiet_.str("");
    }

private:
    std::ostringstream quiet_;
    ScratchFolder folder_;
    GenerationClock window_;
    World world_;
};

// range(0) segments, range(1) the model, range(2) the generator (0 exact, 1 fast); as many
// segment-generations on either size, but at least a few blocks of generations, so that the larger drainage
// pays for packing its rows as a real run does, and the first writes to the open rows (256 rows of the whole
// drainage, fresh memory once per run) weigh on its cost per generation about as little as in a real run. Two
// blocks suffice for model 4, whose generations cost some thirty times more.
void BM_ForwardCost(benchmark::State& state) {
    const auto segments = static_cast<int>(state.range(0));
    const int model = static_cast<int>(state.range(1));
    const int32_t blocks = model == 1 ? 8 : 2;
    const int32_t generations = std::max(20000000 / segments, blocks * PackedBlock::kRows + 1);
    FullDrainage drainage(segments, model, generations);
    drainage.world().settings.generator = state.range(2) != 0 ? Generator::Fast : Generator::Exact;
    for (auto _ : state) drainage.simulateTimed(state, generations);
    state.counters["ns_per_segment_generation"] =
        benchmark::Counter(perSegmentGeneration(drainage.world(), generations),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    countStorage(state, drainage.world(), generations);
    countInformation(state, *drainage.world().stateDB, generations);
}
BENCHMARK(BM_ForwardCost)
    ->Args({1000, 1, 0})
    ->Args({100000, 1, 0})
    ->Args({1000, 4, 0})
    ->Args({100000, 4, 0})
    ->Args({1000, 4, 1})
    ->Args({100000, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// Rows as a stochastic history writes them (sizes near K, a few migrants, all jittering), then
// one value of every series read going backward, as the coalescent reads its demes.
void BM_DatabaseRows(benchmark::State& state) {
    const auto segments = static_cast<int>(state.range(0));
    const int32_t generations = 20000000 / segments;
    FullDrainage drainage(segments, 4, generations);
    StateDB& db = *drainage.world().stateDB;
    const std::size_t slots = db.rowLength();
    uint32_t noise = 12345;
    auto jitter = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<int16_t>((noise >> 24) % 8);
    };
    for (auto _ : state) {
        db.reset();
        for (int32_t t = 0; t <= generations; ++t) {
            int16_t* row = db.writableRow(t);
            for (std::size_t slot = 0; slot < slots; ++slot) row[slot] = static_cast<int16_t>(20 + jitter());
            db.finishGeneration(t);
        }
    }
    state.counters["write_ns_per_value"] =
        benchmark::Counter(double(slots) * (double(generations) + 1),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    countStorage(state, drainage.world(), generations);
    int64_t sum = 0;
    const std::size_t step = slots / 64 + 1;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t t = generations; t >= 0; --t) {
        const int32_t row = db.rowId(t);
        for (std::size_t slot = 0; slot < slots; slot += step) sum += db.valueIn(row, slot);
    }
    const double reads = double((slots + step - 1) / step) * (double(generations) + 1);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    state.counters["backward_read_ns_per_value"] = spent.count() / reads;
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DatabaseRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// W2-real's history: a chain of 100 segments of K 1000 colonised from one source of 100 at one end
// over 300 000 generations (model 1, growth 0.1, migrations 0.05).
void BM_W2Real_History(benchmark::State& state) {
    constexpr int kSegments = 100;
    constexpr int32_t kGenerations = 300000;
    std::ostringstream quiet;
    setLogStream(&quiet);
    ScratchFolder folder("vandrel-bench-w2-real");
    std::ofstream nodes(folder.path() / "Nodes.txt");
    nodes << "Title\nDate\nNodes\nNodeID\tLon\tLat";
    for (int k = 1; k <= kSegments + 1; ++k) nodes << "\n" << k << "\t" << 7 + k * 0.001 << "\t46.5";
    std::ofstream segs(folder.path() / "Segments.txt");
    segs << "Title\nDate\nSegments\nSegID\tFNode\tTNode\tLength\tLon\tLat\t";
    for (int s = 1; s <= kSegments; ++s)
        segs << "\n" << s << "\t" << s << "\t" << s + 1 << "\t1000\t" << 7 + s * 0.001 << "\t46.5";
    std::ofstream(folder.path() / "Sources.pop") << "1\n0\nName Size SegID Resize Migration\nS 100 1 0 0\n";
    nodes.close();
    segs.close();
    NullWindow window;
    World world(&window, 1);
    useDrainageIn(world, folder);
    useColonisationSettings(world, 1, 1000, kGenerations);
    world.settings.growthRate = 0.1f;
    world.settings.migrCol = world.settings.migrOcc = 0.05f;
    world.BuildWorld();
    world.BuildDB();
    for (auto _ : state) {
        world.SimulateDemography();
        quiet.str("");
    }
    state.counters["ns_per_segment_generation"] =
        benchmark::Counter(perSegmentGeneration(world, kGenerations),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    countStorage(state, world, kGenerations);
    countInformation(state, *world.stateDB, kGenerations);
}
BENCHMARK(BM_W2Real_History)->Unit(benchmark::kMillisecond)->Iterations(1);

// The river example (the Elbe) under model 4 over 20 000 generations.
void BM_River_Model4_History(benchmark::State& state) {
    constexpr int32_t kGenerations = 20000;
    std::ostringstream quiet;
    setLogStream(&quiet);
    ScratchFolder folder("vandrel-bench-river");
    std::filesystem::copy(VANDREL_EXAMPLES "/river", folder.path(), std::filesystem::copy_options::recursive);
    NullWindow window;
    World world(&window, 1);
    if (!world.settings.loadSettingsFile(folder.folder() + "river.txt"))
        throw std::runtime_error("river.txt");
    useDrainageIn(world, folder);
    world.settings.demogModel = 4;
    world.settings.nbGenerations = kGenerations;
    world.BuildWorld();
    world.BuildDB();
    for (auto _ : state) {
        world.SimulateDemography();
        quiet.str("");
    }
    countStorage(state, world, kGenerations);
    countInformation(state, *world.stateDB, kGenerations);
}
BENCHMARK(BM_River_Model4_History)->Unit(benchmark::kMillisecond)->Iterations(1);

// A drainage of 10^5 segments, every one full from the start, over 2·10^4 generations of model 4.
void BM_LargeDrainage_Model4(benchmark::State& state) {
    constexpr int32_t kGenerations = 20000;
    FullDrainage drainage(100000, 4, kGenerations);
    for (auto _ : state) drainage.simulateTimed(state, kGenerations);
    state.counters["ns_per_segment_generation"] =
        benchmark::Counter(perSegmentGeneration(drainage.world(), kGenerations),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    countStorage(state, drainage.world(), kGenerations);
}
BENCHMARK(BM_LargeDrainage_Model4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same drainage over range(0) generations with at most range(1) MB of packed blocks in memory,
// the rest in the scratch file; then every generation read backward as the coalescent reads it
// (a place a generation, a few demes' sizes from it).
void BM_LargeDrainage_Model4_Spilled(benchmark::State& state) {
    const auto generations = static_cast<int32_t>(state.range(0));
    FullDrainage drainage(100000, 4, generations);
    StateDB& db = *drainage.world().stateDB;
    db.setMemoryLimit(double(state.range(1)) * 1e6);
    for (auto _ : state) drainage.simulateTimed(state, generations);
    countStorage(state, drainage.world(), generations);
    int64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t t = generations; t >= 0; --t) {
        const StateDB::RowPlace row = db.place(db.rowId(t));
        for (std::size_t slot = 0; slot < db.rowLength(); slot += db.rowLength() / 50) sum += row[slot];
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    state.counters["backward_us_per_generation"] = spent.count() / (double(generations) + 1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LargeDrainage_Model4_Spilled)
    ->Args({2000, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
}  // namespace vandrel::bench
