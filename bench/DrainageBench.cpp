// Reading, writing and building a drainage of 100 000 segments and its 1000-generation database,
// and reading a source population on every one of its segments.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/SyntheticDrainage.h"
#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "support/NullWindow.h"
#include "util/Log.h"
#include "util/OutputPath.h"

namespace vandrel::bench {
namespace {

constexpr int kSegments = 100000;
constexpr int kGenerations = 1000;

// The members are built in this order and destroyed in reverse: the World holds the window's
// address, and the folder with the files it reads goes last.
struct Fixture {
    Fixture() : folder("vandrel-bench-drainage"), world(&window, 1) {
        writeBinaryDrainage(folder.path(), kSegments);
        useDrainageIn(world, folder);
        world.settings.nbGenerations = kGenerations;
    }
    ScratchFolder folder;
    NullWindow window;
    World world;
};

Fixture& fixture() {
    // Constructed before f and so destroyed after it, which leaves the log a valid stream while
    // the fixture is torn down.
    static std::ostringstream quiet;
    setLogStream(&quiet);
    static Fixture f;
    return f;
}

void BM_ReadDrainageFiles(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.world.BuildWorld();  // reads both files and builds the neighbour tables
        benchmark::DoNotOptimize(f.world.drainage->size());
    }
    state.counters["segments"] = kSegments;
}
BENCHMARK(BM_ReadDrainageFiles)->Unit(benchmark::kMillisecond);

// Both streams close when the function returns, so the files are complete on disk before a caller
// reads them back.
void writeBothFiles(const Fixture& f, const char* segmentsName, const char* nodesName) {
    std::ofstream segments(f.folder.path() / segmentsName);
    writeSegments(segments, *f.world.drainage);
    std::ofstream nodes(f.folder.path() / nodesName);
    writeNodes(nodes, *f.world.drainage->nodes);
}

void BM_WriteDrainageFiles(benchmark::State& state) {
    Fixture& f = fixture();
    f.world.BuildWorld();
    // Separate output names leave the fixture's input files as they were for the other benchmarks.
    for (auto _ : state) writeBothFiles(f, "out-segments.txt", "out-nodes.txt");
}
BENCHMARK(BM_WriteDrainageFiles)->Unit(benchmark::kMillisecond);

void BM_BuildNeighbourTables(benchmark::State& state) {
    Fixture& f = fixture();
    f.world.BuildWorld();
    for (auto _ : state) f.world.drainage->buildNeighbourTables();
}
BENCHMARK(BM_BuildNeighbourTables)->Unit(benchmark::kMillisecond);

void BM_BuildDatabase(benchmark::State& state) {
    Fixture& f = fixture();
    f.world.BuildWorld();
    for (auto _ : state) {
        // The previous database is dropped first, so two never occupy memory together; from the
        // second iteration on, its release is part of the measured time.
        f.world.stateDB.reset();
        f.world.BuildDB();
    }
    state.counters["MB"] = StateDB::bytesNeeded(*f.world.drainage, kGenerations) / 1e6;
}
BENCHMARK(BM_BuildDatabase)->Unit(benchmark::kMillisecond);

// Everything a "Build network" of this drainage does after writing it: write, read, tables, database.
void BM_WriteReadAndBuildAll(benchmark::State& state) {
    Fixture& f = fixture();
    f.world.BuildWorld();
    for (auto _ : state) {
        // These are the names the settings point at, so the BuildWorld that follows reads what was
        // just written, and so does any benchmark run later on this fixture.
        writeBothFiles(f, "Segments.txt", "Nodes.txt");
        f.world.BuildWorld();
        f.world.BuildDB();
    }
}
BENCHMARK(BM_WriteReadAndBuildAll)->Unit(benchmark::kMillisecond);

// One source population on every segment, placed by SegID.
void BM_ReadSourcePopulations(benchmark::State& state) {
    Fixture& f = fixture();
    f.world.BuildWorld();
    const std::filesystem::path file = f.folder.path() / "Sources.pop";
    std::ofstream sources(file);
    sources << kSegments << "\n0\nName Size SegID Resize Migration";
    // Segment 7 gets the row "S7 1000 7 0 0". Each row starts with its line break, so the file
    // ends without one.
    for (int s = 1; s <= kSegments; ++s) sources << "\nS" << s << " 1000 " << s << " 0 0";
    // The stream outlives the loop, so it must be closed here for its last buffered rows to reach
    // the file.
    sources.close();
    for (auto _ : state) {
        // A fresh collection for each pass keeps populations from piling up across reads.
        PopulationVector collection(f.world.drainage.get());
        benchmark::DoNotOptimize(ReadPopulations(collection, file.string(), PopulationKind::Source));
    }
}
BENCHMARK(BM_ReadSourcePopulations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vandrel::bench
