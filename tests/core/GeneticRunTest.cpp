// The genetic driver end to end: with several independent loci every replicate runs one genealogy per
// locus and the outputs carry every locus; with one, the numbers of the tree, PAUP and Tolvane files
// agree with each other for every data type.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SmallProject.h"
#include "core/GeneticRun.h"
#include "core/Settings.h"
#include "genetics/GeneticParameters.h"

namespace vandrel {
namespace {

using GeneticRunTest = test::SmallProject;

TEST_F(GeneticRunTest, SeveralIndependentLociRunEndToEnd) {
    constexpr int replicates = 2, loci = 3, linked = 4;
    TSettings& s = world.settings;
    s.setDataType(MICROSAT);
    s.nbGeneticSims = replicates;
    s.nbIndepLoci = loci;
    s.nbLinkedLoci = linked;
    s.mutationRate = 0.5f;
    s.genotypicData = true;
    s.tolvaneOutput = s.coalTimesOutput = s.mrcaOutput = s.genealogiesOutput = true;
    world.SimulateDemography();
    world.SimulateGeneticData();
    ASSERT_EQ(world.geneticRunError, "");

    const std::string base = "GeneticOutput/" + world.geneticOutputName();
    // One genealogy per replicate and locus, numbered through the whole run.
    for (int tree = 1; tree <= replicates * loci; ++tree) {
        EXPECT_TRUE(std::filesystem::exists(dir.file(base + "Tree_" + std::to_string(tree) + ".tri")))
            << tree;
    }
    const std::string coal = output(".coal"), tmrca = output(".tmrca");
    for (int k = 1; k <= replicates; ++k) {
        for (int locus = 0; locus < loci; ++locus) {
            const std::string id = std::to_string(k) + "_" + std::to_string(locus) + " ";
            EXPECT_NE(coal.find("\nSim_" + id), std::string::npos) << id << coal;
            EXPECT_NE(tmrca.find("\nsim_" + id), std::string::npos) << id << tmrca;
        }
        // Each replicate's Tolvane file holds the sites of every locus for every sample.
        const std::string tolvane = test::readFile(dir.file(base + "_1-" + std::to_string(k) + ".arp"));
        EXPECT_NE(tolvane.find("#Multilocus: yes"), std::string::npos);
        std::istringstream lines(tolvane);
        int siteLines = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("#Sites", 0) != 0) continue;
            ++siteLines;
            EXPECT_EQ(line.substr(line.find_last_not_of(' ') - 1), std::to_string(loci * linked)) << line;
        }
        EXPECT_EQ(siteLines, 2) << "one per sample";
    }
    // The single-locus tree files are not part of a multi-locus run.
    EXPECT_FALSE(std::filesystem::exists(dir.file(base + "_true.trees")));
}

// Asked for, the tree and PAUP files of a multi-locus run are left out with a word in the log.
TEST_F(GeneticRunTest, SeveralIndependentLociSaySkippedOutputs) {
    struct Case {
        bool trees, paup;
        std::string said;  // empty: nothing to say
    };
    const std::vector<Case> cases = {
        {true, true, "the tree files and the PAUP files are"},
        {true, false, "the tree files are"},
        {false, true, "the PAUP files are"},
        {false, false, ""},
    };
    world.SimulateDemography();
    for (const Case& c : cases) {
        TSettings& s = world.settings;
        s.nbGeneticSims = 1;
        s.nbIndepLoci = 2;
        s.treesOutput = c.trees;
        s.paupOutput = c.paup;
        log.clear();
        world.SimulateGeneticData();
        ASSERT_EQ(world.geneticRunError, "");
        const std::string note =
            " not written with 2 independent loci: they hold one genealogy per "
            "replicate, and each locus has its own.";
        if (c.said.empty()) {
            EXPECT_EQ(log.text().find(note), std::string::npos) << log.text();
        } else {
            EXPECT_NE(log.text().find("\n\tWARNING: " + c.said + note), std::string::npos) << log.text();
        }
        EXPECT_FALSE(
            std::filesystem::exists(dir.file("GeneticOutput/" + world.geneticOutputName() + ".paup")));
    }
}

std::vector<double> numbersAfter(const std::string& text, const std::string& pattern) {
    std::vector<double> numbers;
    const std::regex number(pattern);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), number); m != std::sregex_iterator(); ++m)
        numbers.push_back(std::stod((*m)[1]));
    return numbers;
}

// The sum of the branch lengths of every tree of a NEXUS text, in file order.
std::vector<double> treeLengths(const std::string& text) {
    std::vector<double> lengths;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("\ttree ", 0) != 0) continue;
        const std::vector<double> branches = numbersAfter(line, ":([-+.0-9eE]+)");
        lengths.push_back(std::accumulate(branches.begin(), branches.end(), 0.0));
    }
    return lengths;
}

double mean(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

double meanLine(const std::string& treeFile) {
    const std::vector<double> means = numbersAfter(treeFile, "\nMean length of the trees : (\\S+)");
    return means.size() == 1 ? means[0] : std::nan("");
}

// Written with six significant digits, summed over a few branches.
void expectClose(double written, double computed, const std::string& what) {
    EXPECT_NEAR(written, computed, 1e-4 * std::max(std::fabs(computed), 1e-6)) << what;
}

// The true trees' mean line and the PAUP tree-length comments describe the trees written beside them,
// and the mutation trees hold every mutation of the replicate: as many as the Tolvane files count.
TEST_F(GeneticRunTest, TreeLengthsAndMutationCountsAgreeAcrossFiles) {
    constexpr int replicates = 5, linked = 10;
    world.SimulateDemography();
    for (const int type : {MICROSAT, RFLP, DNA, STANDARD, SNP}) {
        SCOPED_TRACE(type);
        TSettings& s = world.settings;
        s.setDataType(type);
        s.nbGeneticSims = replicates;
        s.nbLinkedLoci = linked;
        s.mutationRate = 0.05f;
        s.snpMinFreq = s.snpMinFreqInSample = 0;
        s.treesOutput = s.paupOutput = s.tolvaneOutput = true;
        world.SimulateGeneticData();
        ASSERT_EQ(world.geneticRunError, "");

        const std::string base = "GeneticOutput/" + world.geneticOutputName();
        const std::string trueTrees = output("_true.trees"), mutTrees = output("_mut.trees");
        const std::vector<double> lengths = treeLengths(trueTrees), mutations = treeLengths(mutTrees);
        ASSERT_EQ(lengths.size(), std::size_t(replicates));
        ASSERT_EQ(mutations.size(), std::size_t(replicates));
        expectClose(meanLine(trueTrees), mean(lengths), "true trees' mean line");
        expectClose(meanLine(mutTrees), mean(mutations), "mutation trees' mean line");
        for (int k = 1; k <= replicates; ++k) {
            const std::string arp = test::readFile(dir.file(base + "_1-" + std::to_string(k) + ".arp"));
            const std::size_t row = arp.find("\n#Hits");
            ASSERT_NE(row, std::string::npos) << k;
            const std::vector<double> hits =
                numbersAfter(arp.substr(row, arp.find('\n', row + 1) - row), " +([0-9]+)");
            ASSERT_EQ(hits.size(), std::size_t(linked));
            const double perReplicate = std::accumulate(hits.begin(), hits.end(), 0.0);
            EXPECT_GT(perReplicate, 0) << k;
            EXPECT_EQ(mutations[std::size_t(k - 1)], perReplicate) << k;

            const std::string pau = test::readFile(dir.file(base + "_" + std::to_string(k + 1) + ".pau"));
            const std::vector<double> comment = numbersAfter(pau, "\\[Tree length = (\\S+)");
            ASSERT_EQ(comment.size(), 1u) << k;
            expectClose(comment[0], lengths[std::size_t(k - 1)], "tree length comment " + std::to_string(k));
        }
    }
}

// The MRCA times cannot show a coalescence before the first simulated generation; the log says which
// values stand for one. Twenty generations are far too few for these samples to coalesce in.
TEST_F(GeneticRunTest, MrcaTimesBeforeTheFirstGenerationAreCalledLowerBounds) {
    TSettings& s = world.settings;
    s.mrcaOutput = true;
    world.SimulateDemography();
    world.SimulateGeneticData();
    ASSERT_EQ(world.geneticRunError, "");

    const std::vector<double> roots = numbersAfter(output(".tmrca"), "\nsim_[0-9]+_-1 ([0-9]+)");
    ASSERT_EQ(roots.size(), 5u);
    for (const double root : roots) EXPECT_EQ(root, test::kGenerations);
    const std::regex warning(
        "\n\tWARNING: ([0-9]+) of 15 TMRCA values lie before the first simulated generation and are "
        "written as 20; they are lower bounds \\(the deepest coalescence lies ([0-9]+) generations "
        "back\\)\\.");
    const std::string text = log.text();
    std::smatch said;
    ASSERT_TRUE(std::regex_search(text, said, warning)) << text;
    EXPECT_GE(std::stoi(said[1]), 5);
    EXPECT_GT(std::stoi(said[2]), test::kGenerations);
}

TEST(OutputParameters, CopiedFromTheSettings) {
    TSettings s;
    s.setDataType(MICROSAT);
    s.mutationRate = 0.003f;
    s.nbLinkedLoci = 6;
    s.nbIndepLoci = 2;
    s.gammaA = 0.5f;
    s.transitionFraction = 0.7f;
    s.microsatRange = 4;
    s.snpMinFreq = 0.2f;
    s.snpMinFreqInSample = 0.1f;
    s.nbGeneticSims = 12;
    s.nbDemogSims = 3;
    s.genotypicData = true;
    const GeneticOutputParameters p = outputParametersFrom(s, "GeneticOutput/B", 9);
    EXPECT_EQ(p.dataType, MICROSAT);
    EXPECT_EQ(p.mutationRate, 0.003f);
    EXPECT_EQ(p.linkedLoci, 6);
    EXPECT_EQ(p.independentLoci, 2);
    EXPECT_EQ(p.gammaA, 0.5f);
    EXPECT_EQ(p.transitionFraction, 0.7f);
    EXPECT_EQ(p.microsatRange, 4);
    EXPECT_EQ(p.snpMinFreq, 0.2f);
    EXPECT_EQ(p.snpMinFreqInSample, 0.1f);
    EXPECT_EQ(p.replicates, 12);
    EXPECT_EQ(p.replicate, 1);
    EXPECT_EQ(p.demographicSimulations, 3);
    EXPECT_EQ(p.demographicSimulation, 1);
    EXPECT_TRUE(p.genotypic);
    EXPECT_EQ(p.sampledGenes, 9);
    EXPECT_EQ(p.baseName, "GeneticOutput/B");
    EXPECT_EQ(p.siteRate, 0.003f / 6.0f);
    EXPECT_FALSE(p.gammaFlag);

    const std::vector<std::pair<float, bool>> flags = {
        {0, true}, {1e-8f, true}, {-1e-8f, true}, {1e-6f, false}};
    for (const auto& [alpha, flag] : flags) {
        s.gammaA = alpha;
        EXPECT_EQ(outputParametersFrom(s, "", 0).gammaFlag, flag) << alpha;
    }
    s.nbLinkedLoci = 0;
    EXPECT_EQ(outputParametersFrom(s, "", 0).siteRate, 0.0f);
}

}  // namespace
}  // namespace vandrel
