// The genetic driver end to end with several independent loci: every replicate runs one genealogy per
// locus, and the outputs carry every locus.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "SmallProject.h"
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

}  // namespace
}  // namespace vandrel
