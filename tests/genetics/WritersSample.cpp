// Writes a small simulated run of every data type (tree, PAUP, Tolvane and coalescence-time files)
// into a given folder, for the integration test that reads them back with independent NEXUS readers.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "WriterFixtures.h"
#include "demography/Random.h"
#include "genetics/CoalescenceTimes.h"
#include "genetics/Mutation.h"
#include "genetics/NexusWriter.h"
#include "genetics/TolvaneWriter.h"
#include "util/Log.h"
#include "util/OutputPath.h"

namespace vandrel {
namespace {

// Produces five small runs, one for each data type, each with three replicates of nine genes in
// three samples. For every replicate a random genealogy is drawn, wrapped in a hand-built
// collection and mutated, and then the tree, PAUP, Tolvane and coalescence writers take it in
// turn. One random generator passes through all the runs, so a draw added or moved in one changes
// the genealogies of those after it. The project folder has to be set before the first run.
const std::vector<test::SampleGenes> samples = {{"$1_upper", 4}, {"$1_middle", 3}, {"$2_mouth", 2}};
constexpr int lastGeneration = 60;

// A random binary genealogy: any two lineages may join, every join a few generations after the last.
// Times are coalescent times; generations below 0 are recorded as 0, as the coalescent does.
std::vector<test::Join> randomJoins(int n, std::mt19937& rng, std::vector<int>& generations) {
    std::vector<int> lineages(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) lineages[static_cast<std::size_t>(i)] = i;
    std::vector<test::Join> joins;
    int time = 0;
    for (int k = 0; k < n - 1; ++k) {
        // Takes the drawn lineage out of the list, so the second pick cannot return the first
        // again. The plain remainder of the mt19937 output is the same with every standard
        // library, which a distribution object does not promise.
        const auto pick = [&]() {
            const std::size_t at = rng() % lineages.size();
            const int node = lineages[at];
            lineages.erase(lineages.begin() + static_cast<std::ptrdiff_t>(at));
            return node;
        };
        const int left = pick();
        const int right = pick();
        // Steps of 1 to 12 keep the times strictly increasing. Eight joins can pass 60: a time of
        // 65 stays 65 in the join but is recorded as generation 0.
        time += 1 + static_cast<int>(rng() % 12);
        joins.push_back({left, right, time});
        generations.push_back(std::max(lastGeneration - time, 0));
        // Internal nodes are numbered after the leaves in creation order: with nine leaves the
        // first join makes node 9.
        lineages.push_back(n + k);
    }
    return joins;
}

void writeRun(int dataType, const std::string& typeName, float alpha, std::mt19937& rng) {
    int n = 0;
    std::vector<int> sampleSizes;
    for (const auto& s : samples) {
        n += s.genes;
        sampleSizes.push_back(s.genes);
    }
    GeneticOutputParameters p;
    p.dataType = dataType;
    p.mutationRate = 0.02f;
    p.linkedLoci = 12;
    p.gammaA = alpha;
    p.transitionFraction = 0.66f;
    p.replicates = 3;
    p.sampledGenes = n;
    p.baseName = "GeneticOutput/sample_river_" + typeName;
    p.siteRate = p.mutationRate / static_cast<float>(p.linkedLoci);
    p.gammaFlag = std::fabs(alpha) <= 1e-7f;
    MutationState pass;
    // Built once before the loop; the same state then goes through every replicate. Of the runs in
    // main only DNA, with alpha 0.5, gets here.
    if (alpha != 0 && dataType == DNA) pass.siteRates.rebuild(p.linkedLoci, alpha, 4);

    std::ofstream arb(makeOutputPath(p.baseName + ".arb", -1, -1), std::ios::app);
    std::ofstream trueTrees(makeOutputPath(p.baseName + "_true.trees", -1, -1));
    std::ofstream mutTrees(makeOutputPath(p.baseName + "_mut.trees", -1, -1));
    std::ofstream bat(makeOutputPath(p.baseName + ".bat", -1, -1));
    std::ofstream paup(makeOutputPath(p.baseName + ".paup", -1, -1));
    std::ofstream tmrca(makeOutputPath(p.baseName + ".tmrca", -1, -1));
    std::ofstream coal(makeOutputPath(p.baseName + ".coal", -1, -1));
    writeTreeFileHeader(trueTrees);
    writeTreeFileHeader(mutTrees);
    writeCoalHeader(coal);

    TreeLengthSums sums;
    for (int k = 1; k <= p.replicates; ++k) {
        p.replicate = k;
        std::vector<int> generations;
        const std::vector<test::Join> joins = randomJoins(n, rng, generations);
        test::HandBuiltRun run(samples, joins);
        run.recordGenerations(lastGeneration, generations);
        // These headers need a collection, which exists only once the first replicate is built;
        // the samples are the same in all three.
        if (k == 1) {
            writePaupHeader(paup, p, run.demes);
            writeMrcaHeader(tmrca, run.demes);
        }
        writeCoalLineStart(coal, k);
        const int m = sprinkle_mutations(run.demes.tree, sampleSizes,
                                         {.dataType = dataType,
                                          .sites = p.linkedLoci,
                                          .mu = p.mutationRate,
                                          .alpha = alpha,
                                          .kappa = p.transitionFraction},
                                         k, pass);
        // The tree length is read from the state after the mutation pass, so this cannot move
        // above it.
        sums.add(pass.treeLength, m);
        writeTreeFileLines(trueTrees, mutTrees, p, run.demes.tree);
        writeReplicatePaupOutput(p, run.demes, paup, bat, pass);
        writeTolvaneProjectFile(p, run.demes, arb, pass);
        writeMrcaLine(tmrca, run.demes, k, -1, lastGeneration);
        writeCoalLineEnd(coal, run.demes.tree);
    }
    finishTreeFiles(trueTrees, mutTrees, p, sums);
    writePaupFooter(paup);
}

}  // namespace
}  // namespace vandrel

int main(int argc, char** argv) {
    using namespace vandrel;
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::remove_all(folder / "GeneticOutput", error);
    std::filesystem::create_directories(folder, error);
    // Paths are made by plain concatenation, so the folder must end in a slash.
    projectFolder = folder.string() + "/";

    initialize_ran3(-4711);
    std::mt19937 rng(20240611u);
    writeRun(DNA, "DNA", 0.5f, rng);
    writeRun(SNP, "SNP", 0, rng);
    writeRun(MICROSAT, "MICROSAT", 0, rng);
    writeRun(RFLP, "RFLP", 0, rng);
    writeRun(STANDARD, "STANDARD", 0, rng);
    logStream() << std::endl;
    return 0;
}
