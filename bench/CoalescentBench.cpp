// Genealogies through a stored demography, in three workloads that can be set beside other
// coalescent simulators: W1 one deme, W2 a chain of 100 demes, W3 a chain of 1000 demes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/SyntheticDrainage.h"
#include "core/GeneticRun.h"
#include "core/World.h"
#include "demography/StateDB.h"
#include "genetics/Coalescent.h"
#include "genetics/Mutation.h"
#include "genetics/TDemeCollection.h"
#include "network/Drainage.h"
#include "support/NullWindow.h"
#include "util/Log.h"
#include "util/OutputPath.h"

namespace vandrel::bench {
namespace {

// Times the building of genealogies backward through a population history that was simulated
// forward beforehand. ChainWorld writes the input files of a chain into a scratch folder, runs the
// demography once into the state database and loads the samples; runWorkload then calls replicate
// for the numbers 1 to replicates in each timed iteration. Replicates share the stored history and
// the demes, so each one ends with a reset. The _DNA variants also place mutations on the tree.
struct Workload {
    int segments;
    std::vector<int> sampledSegments;
    int genesPerSample;
    int replicates;
    int storedGenerations;  // long enough for every replicate to end before generation 0
};

const Workload W1{1, {1}, 50, 1000, 20000};
const Workload W2{100, {10, 30, 50, 70, 90}, 10, 100, 4000000};
const Workload W3{1000, {50, 150, 250, 350, 450, 550, 650, 750, 850, 950}, 10, 10, 60000000};

// A chain of segments of size 1000 held constant (one source of 1000 on every segment, model 1,
// migrCol = migrOcc = 0.05, so 50 emigrants a generation), and the samples of the workload.
class ChainWorld {
public:
    explicit ChainWorld(const Workload& w) : folder_("vandrel-bench-coalescent"), world_(&window_, 1) {
        setLogStream(&quiet_);
        std::ofstream nodes(folder_.path() / "Nodes.txt");
        nodes << "Title\nDate\nNodes\nNodeID\tLon\tLat";
        // A chain of n segments needs n + 1 nodes. Segment s runs from node s to s + 1, so 3 joins
        // nodes 3 and 4, 4 joins 4 and 5, and the shared node makes them neighbours.
        for (int k = 1; k <= w.segments + 1; ++k) nodes << "\n" << k << "\t" << 7 + k * 0.001 << "\t" << 46.5;
        std::ofstream segs(folder_.path() / "Segments.txt");
        segs << "Title\nDate\nSegments\nSegID\tFNode\tTNode\tLength\tLon\tLat\t";
        for (int s = 1; s <= w.segments; ++s)
            segs << "\n" << s << "\t" << s << "\t" << s + 1 << "\t1000\t" << 7 + s * 0.001 << "\t46.5";
        // The sources start at the carrying capacity set below, so the history has no colonisation
        // phase.
        std::ofstream sources(folder_.path() / "Sources.pop");
        sources << w.segments << "\n0\nName Size SegID Resize Migration";
        for (int s = 1; s <= w.segments; ++s) sources << "\nS" << s << " 1000 " << s << " 0 0";
        std::ofstream samples(folder_.path() / "Samples.sam");
        samples << w.sampledSegments.size() << "\n0\nName Genes SegID";
        for (int s : w.sampledSegments) samples << "\nP" << s << " " << w.genesPerSample << " " << s;
        // The streams live until the constructor ends, so without closing, the tail of a file
        // could still sit in a buffer when the world reads it.
        nodes.close();
        segs.close();
        sources.close();
        samples.close();

        TSettings& st = world_.settings;
        useDrainageIn(world_, folder_);
        st.initialPopFile = "Sources.pop";
        st.sampleFile = "Samples.sam";
        st.nbGenerations = w.storedGenerations;
        st.maxCoalGenerations = w.storedGenerations;
        st.demogModel = 1;
        st.carrCap = 1000;
        st.growthRate = 0.5f;
        st.migrCol = st.migrOcc = 0.05f;
        st.migrUpDown = 1;
        st.generationTime = 1;
        st.nbIndepLoci = 1;
        world_.BuildWorld();
        world_.BuildDB();
        world_.SimulateDemography();
        if (!readGeneticSamples(world_)) throw std::runtime_error("no samples");
        for (int i = 0; i < world_.demes.sampledDemeCount; ++i)
            sampleSizes_.push_back(world_.demes.sampledDemes[i]->sampleSize);
    }

    // One replicate: genealogy, optionally DNA mutations on 1000 sites, reset.
    void replicate(int k, float mu) {
        buildTree(world_, k);
        if (mu > 0)
            sprinkle_mutations(world_.demes.tree, sampleSizes_,
                               {.dataType = DNA, .sites = 1000, .mu = mu, .kappa = 0.33f}, k, pass_);
        world_.demes.resetReplicate();
    }

    const StateDB& db() const { return *world_.stateDB; }

private:
    // window_ precedes world_ because members are built in this order and world_ receives its
    // address.
    std::ostringstream quiet_;
    ScratchFolder folder_;
    NullWindow window_;
    World world_;
    std::vector<int> sampleSizes_;
    MutationState pass_;
};

// mu per sequence and generation chosen for about 10 segregating sites a replicate.
void runWorkload(benchmark::State& state, const Workload& w, float mu) {
    // Built outside the loop, so the forward simulation is not timed.
    ChainWorld chain(w);
    for (auto _ : state) {
        for (int k = 1; k <= w.replicates; ++k) chain.replicate(k, mu);
    }
    // The library multiplies the count by the iterations and divides by the time: 1000 replicates
    // an iteration at 0.5 s each show as 2000.
    state.counters["replicates_per_s"] =
        benchmark::Counter(double(w.replicates), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["db_stored_MB"] = chain.db().bytesStored() / 1e6;
}

void BM_W1_OneDeme(benchmark::State& state) {
    runWorkload(state, W1, 0);
}
// Ten sites at 0.0011 mutations a generation correspond to a total branch length of about 9100
// generations; W2 and W3 use smaller rates for longer trees, 1e-5 matching about a million.
void BM_W1_OneDeme_DNA(benchmark::State& state) {
    runWorkload(state, W1, 0.0011f);
}
void BM_W2_Chain100(benchmark::State& state) {
    runWorkload(state, W2, 0);
}
void BM_W2_Chain100_DNA(benchmark::State& state) {
    runWorkload(state, W2, 1e-5f);
}
void BM_W3_Chain1000(benchmark::State& state) {
    runWorkload(state, W3, 0);
}
void BM_W3_Chain1000_DNA(benchmark::State& state) {
    runWorkload(state, W3, 5e-7f);
}

BENCHMARK(BM_W1_OneDeme)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_W1_OneDeme_DNA)->Unit(benchmark::kMillisecond);
// Without a fixed count the library may call the function several times to find one, and each call
// would build the chain and its long history anew.
BENCHMARK(BM_W2_Chain100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_W2_Chain100_DNA)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_W3_Chain1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_W3_Chain1000_DNA)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vandrel::bench
