// The demes of a genetic run: which samples become demes, the leaves of the genealogy in sample
// order, the questions asked about unusable samples, repeated runs, the replicate reset and the
// haplotype matrix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GeneticWorld.h"
#include "demography/StateDB.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::SampleLine;

// Exercises the step from a simulated demography to the demes and tree nodes that the coalescent
// works on. Each test builds a chain of four segments, runs the demography and only then calls
// readSamples, because whether a sample can be used depends on the sizes the simulation stored.
// Some tests go on to runReplicate, which reports failure as a non-empty string, and then to
// resetReplicate. World, log, window, tree and deme collection are shared through the fixture, so
// settings that affect the demes are changed between the simulation and readSamples.
const char* const notColonisedCaption = "WARNING: Segment(s) not colonised";
const char* const notColonisedText =
    "One or more samples can not be used, as they are not colonized. Do you want to continue?";
const char* const notAccessibleCaption = "WARNING: Segtment(s) not colonised";
const char* const notAccessibleText =
    "One or more samples can not be used, as they are not colonized. . Do you want to continue?";

class DemesTest : public test::GeneticWorld {
protected:
    // Segment 1 holds the source; after one generation only segments 1 and 2 are populated.
    void colonisedUpTo2(const std::vector<SampleLine>& samples) {
        // The single generation carries migrants one segment along the chain, from 1 to 2, which
        // leaves 3 and 4 as uncolonised places for samples.
        prepare(test::chain(4), 1, {{"Src", 100, 1}}, samples);
        build();
        world.SimulateDemography();
        // These check the precondition of the tests. A failed ASSERT returns from this helper
        // only, so the calling test would still go on.
        ASSERT_NE(sizeAt(seg(2), 1), 0);
        ASSERT_EQ(sizeAt(seg(3), 1), 0);
        ASSERT_EQ(sizeAt(seg(4), 1), 0);
        // Messages from building and simulating are dropped, so later searches of the log see only
        // what follows.
        log.clear();
    }
};

TEST_F(DemesTest, LeavesFollowTheSampleOrder) {
    // The samples are listed against the segment order (A on 2, B on 1), so leaves numbered by
    // segment instead of by sample would fail.
    colonisedUpTo2({{"A", 3, 2}, {"B", 2, 1}});
    ASSERT_EQ(readSamples(), 1);

    const TDemeCollection& c = demes();
    EXPECT_EQ(c.totalSampleSize, 5);
    // Five leaves need four coalescences to reach one root: 5 + 4 = 9 nodes. Ids count from 1,
    // indices from 0.
    ASSERT_EQ(tree().nodeCount(), 9);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(tree().node(k).id, k + 1);

    ASSERT_EQ(c.sampledDemeCount, 2);
    EXPECT_EQ(c.sampledDemes[0]->name, "A");
    EXPECT_EQ(c.sampledDemes[1]->name, "B");
    EXPECT_EQ(c.activeCount, 2);
    // A takes nodes 0 to 2 and B nodes 3 and 4, so each firstLeaf is the sum of the genes before
    // it.
    const struct { int deme, segment, firstLeaf, genes; } expected[] = {{0, 2, 0, 3}, {1, 1, 3, 2}};
    for (const auto& e : expected) {
        const TDeme& deme = *c.sampledDemes[static_cast<std::size_t>(e.deme)];
        EXPECT_EQ(deme.collectionIndex, e.deme);
        EXPECT_EQ(deme.segment, &seg(e.segment));
        EXPECT_EQ(c.demeTable[static_cast<std::size_t>(cell(e.segment))].get(), &deme);
        EXPECT_EQ(deme.lineageCount, e.genes);
        // The working lists have room for the genes of all samples, 5, whichever deme they belong
        // to; the list of sampled lineages has room for the deme's own genes only.
        EXPECT_EQ(deme.lineages.capacity, 5);
        EXPECT_EQ(deme.incomingLineages.capacity, 5);
        EXPECT_EQ(deme.sampledLineages.capacity, e.genes);
        for (int g = 0; g < e.genes; ++g) {
            const TNode& leaf = tree().node(e.firstLeaf + g);
            EXPECT_EQ(deme.lineages[g], &leaf);
            EXPECT_EQ(deme.sampledLineages[g], &leaf);
            EXPECT_EQ(leaf.demeIndex, e.deme);
            EXPECT_EQ(leaf.segmentIndex, cell(e.segment));
            ASSERT_NE(leaf.locations, nullptr);
            EXPECT_EQ(leaf.locations->count(), 0);
        }
        for (int slot = e.genes; slot < 5; ++slot) EXPECT_EQ(deme.lineages[slot], nullptr);
    }
    // Nodes 5 to 8 are the inner nodes. They belong to no deme until lineages coalesce, which -1
    // marks.
    for (int k = 5; k < 9; ++k) EXPECT_EQ(tree().node(k).demeIndex, -1);
}

TEST_F(DemesTest, UnusableSamplesAreSkippedAfterOneQuestion) {
    // One row per situation. C and D sit on segments 3 and 4 and are uncolonised in every row; the
    // two flags make B unusable as well. With B inaccessible ahead of them, the single question
    // takes the "not accessible" wording, yet the log still names C and D.
    struct Case {
        const char* title;
        bool answerOk;
        bool dropSegmentOfB;  // B's segment was removed from the drainage
        bool clearKeepOfB;    // B's segment is not part of the current network
        int expectedResult;
        const char* caption;
        const char* text;
        std::vector<std::string> logged;   // in this order
        std::vector<std::string> sampled;  // names of the demes made
    };
    const std::vector<Case> cases{
        {"two uncolonised, OK",
         true,
         false,
         false,
         1,
         notColonisedCaption,
         notColonisedText,
         {"\n\t\tWARNING: population 'C' has not been colonised!",
          "\n\t\tWARNING: population 'D' has not been colonised!"},
         {"A", "B"}},
        {"uncolonised, Cancel", false, false, false, 0, notColonisedCaption, notColonisedText, {}, {}},
        {"no segment first, then uncolonised",
         true,
         true,
         false,
         1,
         notAccessibleCaption,
         notAccessibleText,
         {std::string("\n\t\t") + notAccessibleText + "\n",
          "\n\t\tWARNING: {the population 'B' is not accesible!\n",
          "\n\t\tWARNING: population 'C' has not been colonised!",
          "\n\t\tWARNING: population 'D' has not been colonised!"},
         {"A"}},
        {"segment outside the network, Cancel",
         false,
         false,
         true,
         0,
         notAccessibleCaption,
         notAccessibleText,
         {},
         {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.title);
        window.messages.clear();
        window.answerOk = tc.answerOk;
        colonisedUpTo2({{"A", 2, 1}, {"B", 2, 2}, {"C", 1, 3}, {"D", 1, 4}});
        // Index 1 is B, the second sample listed. The change comes after the simulation, so
        // segment 2 is still colonised and only its accessibility differs.
        PopulationSource& b = *world.getSamplePopulations()->pops[1];
        if (tc.dropSegmentOfB) b.segment = nullptr;
        if (tc.clearKeepOfB) seg(2).keep = false;

        EXPECT_EQ(readSamples(), tc.expectedResult);
        // One question covers all the unusable samples, even the three of the third case.
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].first, tc.text);
        EXPECT_EQ(window.messages[0].second, tc.caption);

        // Each search starts where the previous match ended, so the lines must appear in the
        // listed order and not merely be present.
        std::string::size_type at = 0;
        for (const std::string& line : tc.logged) {
            const auto found = log.text().find(line, at);
            ASSERT_NE(found, std::string::npos) << line << "\n--- log:\n" << log.text();
            at = found + line.size();
        }
        if (tc.expectedResult == 1) {
            std::vector<std::string> names;
            for (int d = 0; d < demes().sampledDemeCount; ++d) names.push_back(demes().sampledDemes[d]->name);
            EXPECT_EQ(names, tc.sampled);
        } else {
            // After Cancel no population is named in the log.
            EXPECT_EQ(log.text().find("has not been colonised"), std::string::npos);
            EXPECT_EQ(log.text().find("is not accesible"), std::string::npos);
        }
        seg(2).keep = true;
    }
}

TEST_F(DemesTest, ImmigrantsOfEachUsedSampleAreWritten) {
    colonisedUpTo2({{"A", 2, 2}, {"C", 1, 3}});
    // No replicate is run here, so the file checked below is written while the samples are read.
    // Its number is the segment's id: 2 for A, while C on the uncolonised segment 3 gets none.
    world.settings.immigrantsOutput = true;
    world.outputBaseName = "GeneticOutput/run";
    ASSERT_EQ(readSamples(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("GeneticOutput/run_Immigrants_2.nm")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("GeneticOutput/run_Immigrants_3.nm")));
}

TEST_F(DemesTest, NoSampledGeneLeavesTheTreeEmpty) {
    // The only sample is unusable, yet reading still returns 1. The lack of lineages shows up as
    // the message returned by runReplicate.
    colonisedUpTo2({{"C", 3, 3}});
    ASSERT_EQ(readSamples(), 1);
    EXPECT_NE(log.text().find("TDemeCollection::createlineages() : Tree is empty \n"), std::string::npos);
    EXPECT_EQ(demes().activeCount, 0);
    EXPECT_EQ(runReplicate(), "buildTree():Not enough lineages to perform coalescence!");
}

TEST_F(DemesTest, ASecondRunReplacesSampleDemesAndReusesTheOthers) {
    // Two generations populate segments 1 to 3; lineages sampled on 3 pass through 2, whose deme
    // the coalescent makes.
    prepare(test::chain(4), 2, {{"Src", 100, 1}}, {{"A", 2, 3}, {"C", 1, 1}});
    build();
    world.SimulateDemography();
    ASSERT_NE(sizeAt(seg(3), 2), 0);
    ASSERT_EQ(sizeAt(seg(3), 1), 0);
    ASSERT_EQ(readSamples(), 1);
    // No sample lies on segment 2, so it has no deme until the replicate moves lineages back from
    // 3 towards the source.
    ASSERT_EQ(demeOf(2), nullptr);
    ASSERT_EQ(runReplicate(), "");
    demes().resetReplicate();
    TDeme* madeByCoalescent = demeOf(2);
    TDeme* formerSample = demeOf(1);
    ASSERT_NE(madeByCoalescent, nullptr);
    // The capacity is the first run's total, 2 + 1 = 3, too small for the 4 genes sampled next.
    ASSERT_EQ(madeByCoalescent->lineages.capacity, 3);

    // The second run samples more genes, so the lists kept from the first run are too short.
    useSamples({{"B", 4, 3}});
    log.clear();
    ASSERT_EQ(readSamples(), 1);
    // Segment 3 is sampled in both runs, so its deme is replaced with a warning. Segment 1 is not
    // sampled again and must cause none.
    EXPECT_NE(log.text().find("\n\tWARNING addDeme: deme of seg 3 exists already!\n"), std::string::npos);
    EXPECT_EQ(log.text().find("deme of seg 1"), std::string::npos);
    EXPECT_EQ(demes().totalSampleSize, 4);
    ASSERT_EQ(demes().sampledDemeCount, 1);
    EXPECT_EQ(demes().sampledDemes[0], demeOf(3));

    // The old sample deme of segment 1 stays, as an ordinary deme of the coalescent.
    ASSERT_EQ(demeOf(1), formerSample);
    EXPECT_EQ(formerSample->sampleSize, 0);
    EXPECT_EQ(formerSample->lineageCount, 0);
    EXPECT_TRUE(formerSample->name.empty());
    EXPECT_EQ(demeOf(2), madeByCoalescent);
    for (int id = 1; id <= 4; ++id) {
        const TDeme* deme = demeOf(id);
        // A segment that no lineage has visited may have no deme. Those that exist, whether new or
        // kept, must hold all 4 genes.
        if (!deme) continue;
        EXPECT_GE(deme->lineages.capacity, 4) << id;
        EXPECT_GE(deme->incomingLineages.capacity, 4) << id;
    }

    // Repeated replicates, each followed by its reset, would expose lineages or short lists left
    // over from the first run.
    for (int r = 1; r <= 20; ++r) {
        ASSERT_EQ(runReplicate(r), "");
        EXPECT_EQ(tree().root()->locations->count(), 1);
        demes().resetReplicate();
    }
}

TEST_F(DemesTest, ReplicateResetReturnsToTheSample) {
    colonisedUpTo2({{"A", 3, 1}, {"B", 2, 2}});
    ASSERT_EQ(readSamples(), 1);
    ASSERT_EQ(runReplicate(), "");
    int total = 0;
    for (int v : demes().totalCoalescencesPerSegment) total += v;
    // Joining 5 genes into one ancestor takes 4 coalescences, summed over all segments.
    EXPECT_EQ(total, 4);

    demes().resetReplicate();
    const TDemeCollection& c = demes();
    EXPECT_EQ(c.activeCount, 2);
    EXPECT_EQ(c.activeDemes[0], c.sampledDemes[0]);
    EXPECT_EQ(c.activeDemes[1], c.sampledDemes[1]);
    EXPECT_EQ(c.pendingCount, 0);
    // The reset clears the counts of the replicate but keeps the totals, which accumulate across
    // replicates; the sum below must still be 4.
    for (int v : c.coalescencesPerSegment) EXPECT_EQ(v, 0);
    total = 0;
    for (int v : c.totalCoalescencesPerSegment) total += v;
    EXPECT_EQ(total, 4);
    // The leaf index runs on from one deme to the next: 0 to 2 for A, then 3 and 4 for B.
    int leaf = 0;
    for (int d = 0; d < 2; ++d) {
        const TDeme& deme = *c.sampledDemes[static_cast<std::size_t>(d)];
        ASSERT_EQ(deme.lineageCount, deme.sampleSize);
        EXPECT_EQ(deme.incomingCount, 0);
        for (int g = 0; g < deme.sampleSize; ++g) EXPECT_EQ(deme.lineages[g], &tree().node(leaf++));
    }
    for (const auto& deme : c.demeTable) {
        // A sample size of 0 marks a deme without a sample of its own. It may stay in the table
        // after the reset, but must hold no lineage.
        if (deme && deme->sampleSize == 0) {
            EXPECT_EQ(deme->lineageCount, 0);
        }
    }
}

TEST_F(DemesTest, HaplotypeMatrixOnlyWithSeveralIndependentLoci) {
    // One locus comes after two, so a matrix left over from the earlier pass would fail the check
    // for emptiness.
    for (int loci : {2, 1, 3}) {
        SCOPED_TRACE(loci);
        colonisedUpTo2({{"A", 3, 1}, {"B", 2, 2}});
        world.settings.nbIndepLoci = loci;
        world.settings.nbLinkedLoci = 4;
        ASSERT_EQ(readSamples(), 1);
        // This is a reference, so the write and the clearing below are seen through it.
        const auto& matrix = demes().haplotypeMatrix;
        if (loci == 1) {
            EXPECT_TRUE(matrix.empty());
            continue;
        }
        // The matrix has one row more than the 5 genes. Each row has loci times linked loci
        // columns: 8 for two loci, 12 for three.
        ASSERT_EQ(matrix.size(), 6u);
        for (const auto& row : matrix)
            EXPECT_EQ(row, std::vector<int>(static_cast<std::size_t>(loci * 4), 0));
        demes().haplotypeMatrix[2][3] = 7;
        // Clearing sets the values to 0 and keeps the dimensions, unlike clear(), which empties
        // the matrix.
        demes().clearHaplotypeMatrix();
        EXPECT_EQ(matrix[2][3], 0);
        EXPECT_EQ(matrix.size(), 6u);
    }
}

// Without its matrix a run with several loci would write replicates of empty genes: a matrix beyond
// the memory stops the run before it starts, naming the settings that ask for it.
TEST_F(DemesTest, AHaplotypeMatrixBeyondTheMemoryStopsTheRun) {
    colonisedUpTo2({{"A", 3, 1}, {"B", 2, 2}});
    // 6 rows of 10^12 values at 4 bytes each make 24 * 10^12 bytes, the 24000000 MB of the
    // message. The column count alone exceeds 32 bits.
    world.settings.nbIndepLoci = 1000000;
    world.settings.nbLinkedLoci = 1000000;
    try {
        readSamples();
        FAIL() << "no exception";
    } catch (const TException& e) {
        // rfind from position 0 matches only at the start of the message. The text after the
        // bracket depends on the computer and is left unchecked.
        EXPECT_EQ(
            e.message().rfind("The haplotype matrix of 5 genes, 1000000 independent loci (nbIndepLoci) and "
                              "1000000 linked loci (nbLinkedLoci) needs 24000000 MB, more than this "
                              "computer's memory allows (",
                              0),
            0u)
            << e.message();
    }
    EXPECT_TRUE(demes().haplotypeMatrix.empty());
}

TEST_F(DemesTest, ClearReturnsToTheEmptyCollection) {
    colonisedUpTo2({{"A", 3, 1}});
    // Two loci give the collection a matrix and a locus count other than the 1 expected after
    // clear(), so both checks below mean something.
    world.settings.nbIndepLoci = 2;
    ASSERT_EQ(readSamples(), 1);
    TDeme* deme = demeOf(1);
    ASSERT_NE(deme, nullptr);
    demes().clear();
    // The lookup must cope with an empty table and return null. The earlier pointer is not used
    // again after clear().
    EXPECT_EQ(demeOf(1), nullptr);
    EXPECT_EQ(demes().segmentCount, 0);
    EXPECT_EQ(demes().independentLoci, 1);
    EXPECT_EQ(demes().linkedLoci, 0);
    EXPECT_TRUE(demes().haplotypeMatrix.empty());
    EXPECT_TRUE(demes().demeTable.empty());
}

}  // namespace
}  // namespace vandrel
