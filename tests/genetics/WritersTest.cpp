// Tests of the genetic output writers: whole Tolvane, tree, PAUP, coalescence-time and MRCA files of
// hand-made runs against reference files, written through streams whose locale would spoil them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "WriterFixtures.h"
#include "genetics/CoalescenceTimes.h"
#include "genetics/NexusWriter.h"
#include "genetics/TolvaneWriter.h"
#include "support/Command.h"
#include "support/TestFiles.h"
#include "util/OutputPath.h"

namespace vandrel {
namespace {

using test::HandBuiltRun;
using test::Join;
using test::LogCapture;
using test::readFile;
using test::SampleGenes;
using test::TempDir;

// Decimal comma and grouped thousands: any number a writer leaves to this locale comes out wrong.
struct CommaPunct : std::numpunct<char> {
    // With these three overrides 0.5 prints as 0,5 and 123456 as 123.456, so a reference file
    // written in the classic locale no longer matches if a writer forgets to set its own.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// The new locale takes ownership of the facet, which is created with a reference count of zero and
// deleted with the last locale that holds it. The bare new therefore needs no matching delete.
std::locale hostileLocale() {
    return std::locale(std::locale::classic(), new CommaPunct);
}

// A string stream as a caller might hand it over: in the hostile locale.
struct HostileStream : std::ostringstream {
    // A stream takes the global locale when it is constructed; imbue replaces it for this stream
    // only, so tests that use it leave the global locale alone.
    HostileStream() { imbue(hostileLocale()); }
};

// Makes the hostile locale the global one, so that streams the writers open themselves start in it.
class GlobalLocaleGuard {
public:
    // The call that installs the hostile locale returns the one it replaces, so a single
    // initializer both switches and remembers. Only streams constructed while the guard lives are
    // affected; those that exist already keep their locale.
    GlobalLocaleGuard() : previous_(std::locale::global(hostileLocale())) {}
    ~GlobalLocaleGuard() { std::locale::global(previous_); }
    // A copy would restore the remembered locale a second time, perhaps after another guard had
    // changed it, so copying is ruled out.
    GlobalLocaleGuard(const GlobalLocaleGuard&) = delete;
    GlobalLocaleGuard& operator=(const GlobalLocaleGuard&) = delete;

private:
    std::locale previous_;
};

// Returns the file as it stands, for references that do not mention the project folder; the
// overload with a folder builds on it.
std::string reference(const std::string& name) {
    return readFile(test::testDataDir() + "/writers/" + name);
}

// Reference files name the project folder @FOLDER@.
std::string reference(const std::string& name, const std::string& folder) {
    std::string text = reference(name);
    const std::string mark = "@FOLDER@";
    // The search goes on behind the inserted folder, not at its start. A mark found at 5 and
    // replaced by a folder of 10 characters resumes at 15, so a folder name that itself contained
    // the mark could not keep the loop running forever.
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + folder.size())) {
        text.replace(at, mark.size(), folder);
    }
    return text;
}

// Joins that give every new leaf to everything before it; the Tolvane files do not read the shape.
std::vector<Join> caterpillar(int n) {
    // Node numbers follow creation order, so after join k the top is node n + k. For n = 4 the
    // joins are 0 with 1, 4 with 2 and 5 with 3, at times 1, 2 and 3. With one gene or none the
    // list stays empty.
    std::vector<Join> joins;
    int top = 0;
    for (int k = 0; k < n - 1; ++k) {
        joins.push_back({top, k + 1, k + 1});
        top = n + k;
    }
    return joins;
}

// Builds the state a mutation pass would leave, with one entry in hits for each site in site
// order. Only the fields set here differ from a fresh state, so a writer test can choose its
// numbers without simulating anything.
MutationState mutationsWith(const std::vector<int>& hits, double treeLength = 0, int lowest = 0,
                            int highest = 0) {
    MutationState state;
    for (int h : hits) state.hitsPerSite.add(h);
    state.treeLength = treeLength;
    state.microsatLowest = lowest;
    state.microsatHighest = highest;
    return state;
}

// ---------------------------------------------------------------------------------------------------
// Tolvane project files

struct TolvaneCase {
    // Names the reference file under writers/, and the part before the dot also becomes the name
    // of the test. Two cases must therefore differ before the dot.
    std::string file;
    std::vector<SampleGenes> samples;
    GeneticOutputParameters params;
    std::vector<std::vector<int>> leafAlleles;  // one locus; a leaf beyond the list has no alleles
    std::vector<int> hits;                      // one locus
    std::vector<std::vector<int>> matrix;       // several loci
    int microsatLowest = 0;
    int microsatHighest = 0;
    // The whole text the writer is expected to log. An empty string is a check too: nothing may be
    // logged.
    std::string log;
};

// Replicate 7 of 12 makes the file name end in _1-07, which the file and batch-list tests rely on.
// Several cases start from these values and change some, so a change here reaches their reference
// files as well.
GeneticOutputParameters dnaParams() {
    GeneticOutputParameters p;
    p.dataType = DNA;
    p.mutationRate = 0.0012345f;  // more digits than the precision left by the DNA comment
    p.linkedLoci = 4;
    p.gammaA = 0.5f;
    p.transitionFraction = 0.33f;
    p.replicates = 12;
    p.replicate = 7;
    p.sampledGenes = 5;
    p.baseName = "GeneticOutput/rhone_samples_DNA";
    return p;
}

// Every case is built in a block of its own, so the parameters of one cannot leak into the next.
// The cases are aggregates filled by position: a new field in the middle of TolvaneCase would
// shift the values behind it.
std::vector<TolvaneCase> tolvaneCases() {
    std::vector<TolvaneCase> cases;
    {
        TolvaneCase c{"dna_haplotypic.arp", {{"upper", 3}, {"lower", 2}}, dnaParams(), {}, {}, {}, 0, 0, ""};
        c.leafAlleles = {{0, 1, 2, 3}, {0, 1, 2, 2}, {3, 1, 2, 3}, {0, 0, 2, 3}, {0, 0, 1, 3}};
        c.hits = {1, 2, 0, 1};
        cases.push_back(c);
    }
    {
        GeneticOutputParameters p = dnaParams();
        p.mutationRate = 0.0001f;
        p.linkedLoci = 3;
        p.gammaA = 0;
        p.transitionFraction = 0.5f;
        p.replicates = 2;
        p.replicate = 1;
        // Genotypic output pairs neighbouring genes of a sample. The five genes of "upper" give
        // the pairs 1-2 and 3-4 and leave gene 5 over, which the expected warning names; the two
        // genes of "lower" make a full pair.
        p.genotypic = true;
        p.sampledGenes = 7;
        TolvaneCase c{"dna_genotypic_odd.arp", {{"upper", 5}, {"lower", 2}}, p, {}, {}, {}, 0, 0, ""};
        c.leafAlleles = {{0, 1, 2}, {3, 1, 2}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 3, 0}};
        c.hits = {2, 0, 5};
        c.log =
            "\n\t\tWARNING: sample 'upper' has an odd number of genes; gene 5 is left out of the genotypic "
            "data!";
        cases.push_back(c);
    }
    {
        GeneticOutputParameters p;
        p.dataType = RFLP;
        p.mutationRate = 0.25f;
        p.linkedLoci = 5;
        p.transitionFraction = 0.5f;
        p.replicates = 3;
        p.replicate = 2;
        p.sampledGenes = 11;
        TolvaneCase c{"rflp.arp",
                      {{"a", 1}, {"nothing", 0}, {"c", 10}},
                      p,
                      {{1, 0, 0, 1, 1}},
                      {0, 3, 1, 0, 2},
                      {},
                      0,
                      0,
                      ""};
        // The first four sites are the binary digits of j, lowest first, so the ten genes of "c"
        // all differ. j = 6 gives 0, 1, 1, 0, 1 and j = 9 gives 1, 0, 0, 1, 1, the same alleles as
        // the only gene of "a". One haplotype is thus shared between two samples.
        for (int j = 0; j < 10; ++j)
            c.leafAlleles.push_back({j % 2, (j / 2) % 2, (j / 4) % 2, (j / 8) % 2, 1});
        cases.push_back(c);
    }
    {
        GeneticOutputParameters p;
        p.dataType = MICROSAT;
        p.mutationRate = 0.0005f;
        p.linkedLoci = 3;
        // With a range set, the bounds handed over below count. They are -2 and 2, the lowest and
        // highest alleles in the list.
        p.microsatRange = 5;
        p.replicates = 1;
        p.sampledGenes = 4;
        cases.push_back({"microsat_range.arp",
                         {{"north", 2}, {"south", 2}},
                         p,
                         {{-2, 0, 2}, {1, -1, 0}, {2, 2, -2}, {0, 0, 0}},
                         {4, 0, 1},
                         {},
                         -2,
                         2,
                         ""});
    }
    {
        GeneticOutputParameters p;
        p.dataType = MICROSAT;
        p.mutationRate = 0.0001f;
        p.linkedLoci = 2;
        p.replicates = 5;
        p.replicate = 3;
        // Ten demographic simulations together with five replicates, so this case has more than
        // one of each, unlike the cases that leave the number of simulations at its default.
        p.demographicSimulations = 10;
        p.genotypic = true;
        p.sampledGenes = 4;
        // Bounds left over from an earlier run must not show without a range.
        cases.push_back(
            {"microsat.arp", {{"only", 4}}, p, {{0, 1}, {-1, 0}, {2, -3}, {0, 0}}, {3, 1}, {}, -2, 2, ""});
    }
    {
        GeneticOutputParameters p;
        p.dataType = STANDARD;
        p.mutationRate = 0.00001f;
        p.linkedLoci = 3;
        p.replicates = 1;
        p.sampledGenes = 3;
        // The last gene never went through a mutation pass: a label without alleles.
        cases.push_back(
            {"standard.arp", {{"x", 2}, {"y", 1}}, p, {{0, 12, 3}, {1, 0, 0}}, {1, 12, 3}, {}, 0, 0, ""});
    }
    {
        GeneticOutputParameters p;
        p.dataType = SNP;
        p.mutationRate = 0.001f;
        p.linkedLoci = 4;
        p.snpMinFreq = 0.1f;
        p.snpMinFreqInSample = 0.05f;
        p.replicates = 1;
        p.sampledGenes = 4;
        cases.push_back({"snp.arp",
                         {{"p1", 2}, {"p2", 2}},
                         p,
                         {{0, 1, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 1, 1}},
                         {1, 1, 1, 1},
                         {},
                         0,
                         0,
                         ""});
    }
    {
        GeneticOutputParameters p = dnaParams();
        p.mutationRate = 0.002f;
        p.independentLoci = 3;
        p.replicates = 2;
        p.replicate = 2;
        p.sampledGenes = 3;
        TolvaneCase c{"dna_three_loci.arp", {{"upper", 2}, {"lower", 1}}, p, {}, {}, {}, 0, 0, ""};
        // Row 0 holds the hits and rows 1 to 3 the genes in leaf order. Each row has 3 independent
        // loci times 4 linked sites, 12 columns: columns 0 to 3 belong to the first locus, 4 to 7
        // to the second and 8 to 11 to the third.
        c.matrix = {{1, 0, 2, 0, 0, 0, 1, 1, 3, 0, 0, 0},
                    {0, 1, 2, 3, 1, 1, 2, 0, 3, 3, 3, 3},
                    {0, 0, 0, 0, 1, 2, 3, 0, 2, 2, 1, 1},
                    {3, 2, 1, 0, 0, 1, 2, 3, 0, 0, 0, 1}};
        // Hits of the last pass only: the matrix holds those of every locus.
        c.hits = {9, 9, 9, 9};
        cases.push_back(c);
    }
    {
        GeneticOutputParameters p;
        p.dataType = MICROSAT;
        p.mutationRate = 0.0005f;
        p.linkedLoci = 2;
        p.independentLoci = 2;
        p.replicates = 1;
        p.genotypic = true;
        p.sampledGenes = 5;
        TolvaneCase c{"microsat_two_loci_genotypic.arp", {{"odd", 3}, {"even", 2}}, p, {}, {}, {}, 0, 0, ""};
        // Row 3 is the unpaired gene of "odd"; "even" must still get rows 4 and 5.
        c.matrix = {{2, 1, 0, 3}, {0, 1, -1, 0}, {1, 1, 0, 0}, {5, 5, 5, 5}, {-1, -1, 2, 2}, {0, 0, 0, 1}};
        c.log =
            "\n\t\tWARNING: sample 'odd' has an odd number of genes; gene 3 is left out of the genotypic "
            "data!";
        cases.push_back(c);
    }
    return cases;
}

class TolvaneFiles : public ::testing::TestWithParam<TolvaneCase> {};

// Each case goes through the same steps: build the samples, lay the alleles or the matrix over
// them, write into a comma-decimal stream, and compare the whole text. A byte of difference in
// layout or number format fails the case.
TEST_P(TolvaneFiles, MatchReference) {
    const TolvaneCase& c = GetParam();
    int genes = 0;
    for (const auto& s : c.samples) genes += s.genes;
    HandBuiltRun run(c.samples, caterpillar(genes));
    // Runs over the listed alleles, not over the leaves, so a leaf beyond the list keeps no
    // alleles. Cases with several loci list none and give the matrix instead.
    for (int i = 0; i < static_cast<int>(c.leafAlleles.size()); ++i)
        run.setAlleles(i, c.leafAlleles[static_cast<std::size_t>(i)]);
    run.demes.haplotypeMatrix = c.matrix;
    run.demes.independentLoci = c.params.independentLoci;
    run.demes.linkedLoci = c.params.linkedLoci;
    const MutationState mutations = mutationsWith(c.hits, 0, c.microsatLowest, c.microsatHighest);

    // The capture has to exist before the writer is called, or the warnings of the genotypic cases
    // would be missed.
    LogCapture log;
    HostileStream out;
    writeTolvaneProject(out, c.params, run.demes, mutations);
    EXPECT_EQ(out.str(), reference(c.file));
    EXPECT_EQ(log.text(), c.log);
}

INSTANTIATE_TEST_SUITE_P(Writers, TolvaneFiles, ::testing::ValuesIn(tolvaneCases()),
                         [](const ::testing::TestParamInfo<TolvaneCase>& param) {
                             // GoogleTest builds the test name from this string and accepts only
                             // letters, digits and underscores, while its documentation advises
                             // against underscores. The ending is cut off and each underscore
                             // replaced: dna_haplotypic.arp becomes dnaXhaplotypic.
                             std::string name = param.param.file.substr(0, param.param.file.find('.'));
                             for (char& ch : name) {
                                 if (ch == '_') ch = 'X';
                             }
                             return name;
                         });

// The DNA comment prints the mutation rate with three significant digits, 0.00123. The stream
// belongs to the caller, so the writer has to put the old precision back.
TEST(TolvaneWriter, PrecisionOfTheDnaCommentEndsWithTheFile) {
    HandBuiltRun run({{"a", 1}}, {});
    std::ostringstream out;
    writeTolvaneProject(out, dnaParams(), run.demes, mutationsWith({}));
    EXPECT_NE(out.str().find("#Mutation rate per generation : 0.00123\n"), std::string::npos);
    // Replaces the text but leaves the precision and flags of the stream, which is what makes the
    // next output a test of them. A precision of 3 left behind would print 0.00123 again.
    out.str("");
    out << 0.0012345f;
    EXPECT_EQ(out.str(), "0.0012345");
}

// Each number is padded with zeros to the width of its total, so names sort in the order of the
// simulations: 7 of 12 becomes 07 and 9 of 1000 becomes 0009. A total of 0 still gives one digit.
TEST(TolvaneWriter, FileNamePadsTheSimulationNumbers) {
    struct Case {
        int d, D, k, K;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1, 1, 7, 12, "GeneticOutput/B_1-07.arp"},  {1, 10, 3, 100, "GeneticOutput/B_01-003.arp"},
        {1, 1, 1, 1, "GeneticOutput/B_1-1.arp"},    {1, 1, 1, 0, "GeneticOutput/B_1-1.arp"},
        {1, 1, 12, 12, "GeneticOutput/B_1-12.arp"}, {1, 1, 9, 1000, "GeneticOutput/B_1-0009.arp"},
    };
    for (const Case& c : cases) {
        GeneticOutputParameters p;
        p.baseName = "GeneticOutput/B";
        p.demographicSimulation = c.d;
        p.demographicSimulations = c.D;
        p.replicate = c.k;
        p.replicates = c.K;
        EXPECT_EQ(tolvaneFileName(p), c.expected) << c.k << " of " << c.K;
    }
}

// A group number counts only when the name starts with a dollar sign, followed by a whole number
// and directly by an underscore. "$2a_b" and "$2" miss the last condition and yield -1, the value
// for no group; a negative number such as -3 is passed on as it is.
TEST(TolvaneWriter, GroupNumbers) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"$2_upper", 2}, {"$12_x_y", 12}, {"$0_a", 0}, {"$-3_a", -3}, {"$x_a", -1}, {"$2a_b", -1},
        {"$_a", -1},     {"$2", -1},      {"$", -1},   {"2_a", -1},   {"", -1},     {"plain", -1},
    };
    for (const auto& [name, group] : cases) EXPECT_EQ(sampleGroupNumber(name), group) << name;
}

struct StructureCase {
    std::vector<SampleGenes> samples;
    std::string expected;  // from "[[Structure]]" to the end of the file
};

// Groups are runs of neighbouring samples with equal group numbers. In the second case the numbers
// 1, 2, 1 give three groups, not two. In the fifth, "$3_none" has no genes, yet it opens a third
// group whose braces stay empty.
TEST(TolvaneWriter, StructureGroupsDollarSamples) {
    const std::string head = "[[Structure]]\n\n\tStructureName=\"Simulated data\"";
    const std::vector<StructureCase> cases = {
        {{{"$2_upper", 1}, {"$2_lower", 1}, {"$3_mouth", 1}},
         "\n\tNbGroups=2\n\tGroup={\n\t   \"$2_upper\"\n\t   \"$2_lower\"\n\t}\n\n\tGroup={\n\t   "
         "\"$3_mouth\"\n\t}\n"},
        // Runs, not sets: a group number that comes back starts a new group.
        {{{"$1_a", 1}, {"$2_b", 1}, {"$1_c", 1}},
         "\n\tNbGroups=3\n\tGroup={\n\t   \"$1_a\"\n\t}\n\n\tGroup={\n\t   \"$2_b\"\n\t}\n\n\tGroup={\n\t   "
         "\"$1_c\"\n\t}\n"},
        // Names without a number share group -1 with their like neighbours.
        {{{"$a", 1}, {"$b_c", 1}, {"$1_d", 1}},
         "\n\tNbGroups=2\n\tGroup={\n\t   \"$a\"\n\t   \"$b_c\"\n\t}\n\n\tGroup={\n\t   \"$1_d\"\n\t}\n"},
        // A later name without "$" is in group -1 too.
        {{{"$1_a", 1}, {"plain", 1}, {"$x", 1}, {"$1_b", 1}},
         "\n\tNbGroups=3\n\tGroup={\n\t   \"$1_a\"\n\t}\n\n\tGroup={\n\t   \"plain\"\n\t   "
         "\"$x\"\n\t}\n\n\tGroup={\n\t   "
         "\"$1_b\"\n\t}\n"},
        // Empty samples count for the runs but are not listed.
        {{{"$1_a", 2}, {"$1_empty", 0}, {"$2_b", 1}, {"$3_none", 0}},
         "\n\tNbGroups=3\n\tGroup={\n\t   \"$1_a\"\n\t}\n\n\tGroup={\n\t   "
         "\"$2_b\"\n\t}\n\n\tGroup={\n\t}\n"},
        // Only the first name decides whether there are groups at all.
        {{{"plain", 1}, {"$1_a", 1}, {"$2_b", 0}},
         "\n\tNbGroups=1\n\tGroup={\n\t   \"plain\"\n\t   \"$1_a\"\n\t}\n"},
        {{{"$5_only", 3}}, "\n\tNbGroups=1\n\tGroup={\n\t   \"$5_only\"\n\t}\n"},
    };
    for (const StructureCase& c : cases) {
        int genes = 0;
        for (const auto& s : c.samples) genes += s.genes;
        HandBuiltRun run(c.samples, caterpillar(genes));
        GeneticOutputParameters p;
        // No alleles are set on any leaf; only the structure section at the end of the file is
        // compared, and that depends on the sample names and sizes.
        p.dataType = RFLP;
        std::ostringstream out;
        writeTolvaneProject(out, p, run.demes, mutationsWith({}));
        const std::string text = out.str();
        const std::size_t at = text.find("[[Structure]]");
        // This one must stop the test: with npos the substr below would throw instead of reporting
        // a readable failure.
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(text.substr(at), head + c.expected) << c.samples.front().name;
    }
}

TEST(TolvaneWriter, WritesTheFileAndAppendsItsNameToTheBatchList) {
    TempDir dir;
    // The folder is a global that the path functions read. Every test that sets it clears it again
    // after writing, or a later test would build its paths in this test's folder.
    projectFolder = dir.folder();
    const std::string path = dir.file("GeneticOutput/rhone_samples_DNA_1-07.arp");
    std::filesystem::create_directories(dir.file("GeneticOutput"));
    // An old file of the same name is replaced, not appended to.
    dir.write("GeneticOutput/rhone_samples_DNA_1-07.arp", std::string(5000, 'x'));

    // Samples, alleles and hits repeat the haplotypic DNA case, so the file on disk can be held
    // against the same reference as the stream output.
    HandBuiltRun run({{"upper", 3}, {"lower", 2}}, caterpillar(5));
    const std::vector<std::vector<int>> alleles = {
        {0, 1, 2, 3}, {0, 1, 2, 2}, {3, 1, 2, 3}, {0, 0, 2, 3}, {0, 0, 1, 3}};
    for (int i = 0; i < 5; ++i) run.setAlleles(i, alleles[static_cast<std::size_t>(i)]);

    LogCapture log;
    HostileStream batch;
    batch << "earlier_1-1.arp\n";
    {
        // The writer opens the project file itself, so the global locale has to be hostile during
        // the call. The inner scope ends the guard before the files are read back and compared.
        GlobalLocaleGuard hostile;
        EXPECT_EQ(writeTolvaneProjectFile(dnaParams(), run.demes, batch, mutationsWith({1, 2, 0, 1})), 1);
    }
    projectFolder.clear();
    EXPECT_EQ(readFile(path), reference("dna_haplotypic.arp"));
    // The name is appended behind the existing line and without the GeneticOutput folder, although
    // the base name contains it.
    EXPECT_EQ(batch.str(), "earlier_1-1.arp\nrhone_samples_DNA_1-07.arp\n");
    EXPECT_EQ(log.text(), "\n\t\tWritting Tolvane oputput ... done!");
}

// Pins down what happens when the project file cannot be opened: the call still returns 1 and the
// name still enters the batch list, while the file that stands in the way keeps its content.
TEST(TolvaneWriter, UnwritableFileStillNamedInTheBatchList) {
    TempDir dir;
    // A plain file where the output folder should be: the folder cannot be made.
    dir.write("GeneticOutput", "in the way");
    projectFolder = dir.folder();
    HandBuiltRun run({{"upper", 1}}, {});
    GeneticOutputParameters p = dnaParams();
    std::ostringstream batch;
    LogCapture log;
    EXPECT_EQ(writeTolvaneProjectFile(p, run.demes, batch, mutationsWith({})), 1);
    projectFolder.clear();
    EXPECT_EQ(batch.str(), "rhone_samples_DNA_1-07.arp\n");
    EXPECT_EQ(readFile(dir.file("GeneticOutput")), "in the way");
}

// ---------------------------------------------------------------------------------------------------
// Tree files and PAUP files

// Tree A: ((1, 2), 3) and (4, 5); tree B: ((1, 4), 5) and (2, 3). Leaves 1-3 are the first sample.
const std::vector<SampleGenes> twoSamples = {{"upper", 3}, {"lower", 2}};
// Each join gives two nodes and a time, with nodes numbered from 0. Here 0 to 4 are the leaves, 5
// is the pair (1, 2), 6 the pair (4, 5), 7 adds leaf 3 to node 5, and 8 is the root at time 12.
const std::vector<Join> treeA = {{0, 1, 3}, {3, 4, 5}, {5, 2, 8}, {7, 6, 12}};
// Leaves 1 and 4, from different samples, join first, so neither sample forms a branch of its own.
// The three genes of "upper" meet only at the root.
const std::vector<Join> treeB = {{0, 3, 2}, {5, 4, 6}, {1, 2, 9}, {6, 7, 10}};

// Counts go by node index, leaves first and then internal nodes in creation order. The lists in
// use have eight entries for nine nodes: the root, last in order, has no branch above it and is
// left as it was.
void setMutationCounts(TTree& tree, const std::vector<int>& counts) {
    for (int i = 0; i < static_cast<int>(counts.size()); ++i)
        tree.node(i).mutationCount = counts[static_cast<std::size_t>(i)];
}

GeneticOutputParameters paupParams() {
    GeneticOutputParameters p;
    p.dataType = DNA;
    p.mutationRate = 0.004f;
    p.linkedLoci = 4;
    p.gammaA = 0.5f;
    p.transitionFraction = 0.33f;
    p.replicates = 3;
    p.replicate = 1;
    p.sampledGenes = 5;
    p.baseName = "GeneticOutput/rhone_samples_DNA";
    // Follows from the values above: a rate of 0.004 over 4 sites is 0.001 per site. The writers
    // take the field as given, so a test that changes the rate or the number of sites must set
    // this one as well.
    p.siteRate = 0.001f;
    p.gammaFlag = false;
    return p;
}

// Follows the order a driver has to keep: headers, one call for the lines of each replicate with
// its number set beforehand, then the finish. The two files differ in what they take as branch
// lengths, time or mutation counts, hence the counts set by hand.
TEST(TreeFiles, TwoReplicatesAndTheirSummaries) {
    HandBuiltRun first(twoSamples, treeA);
    setMutationCounts(first.demes.tree, {1, 0, 2, 0, 1, 1, 0, 3});
    HandBuiltRun second(twoSamples, treeB);
    setMutationCounts(second.demes.tree, {0, 1, 0, 2, 0, 1, 0, 4});

    GeneticOutputParameters p = paupParams();
    p.replicates = 2;
    HostileStream trueTrees;
    HostileStream mutTrees;
    TreeLengthSums sums;
    writeTreeFileHeader(trueTrees);
    writeTreeFileHeader(mutTrees);
    p.replicate = 1;
    writeTreeFileLines(trueTrees, mutTrees, p, first.demes.tree);
    sums.add(0.046, 8);
    p.replicate = 2;
    writeTreeFileLines(trueTrees, mutTrees, p, second.demes.tree);
    sums.add(0.03, 5);
    // The closing summary gets only the sums and the parameters, not the trees, so the lengths
    // added above decide the means by themselves.
    finishTreeFiles(trueTrees, mutTrees, p, sums);

    EXPECT_EQ(trueTrees.str(), reference("dna_true.trees"));
    EXPECT_EQ(mutTrees.str(), reference("dna_mut.trees"));
}

// Without replicates the mean cannot be a division by their number. It is written as 0, with
// neither a deviation nor a line break after it, and the trees block is still closed.
TEST(TreeFiles, RunWithoutReplicatesClosesWithAZeroMean) {
    HostileStream trueTrees;
    HostileStream mutTrees;
    writeTreeFileHeader(trueTrees);
    writeTreeFileHeader(mutTrees);
    GeneticOutputParameters p = paupParams();
    p.replicates = 0;
    finishTreeFiles(trueTrees, mutTrees, p, TreeLengthSums{});
    const std::string expected =
        "#NEXUS\nbegin trees;  [Treefile generated by Vandrel ]\n\nend;\n\nMean length of the trees : 0";
    EXPECT_EQ(trueTrees.str(), expected);
    EXPECT_EQ(mutTrees.str(), expected);
}

// Writes a whole run the way the genetic driver does: header, replicates 1 and 2, footer.
TEST(PaupFiles, CombinedFileBatchAndReplicateFile) {
    TempDir dir;
    projectFolder = dir.folder();
    const std::string folder = dir.folder();

    HandBuiltRun first(twoSamples, treeA);
    const std::vector<std::vector<int>> allelesA = {
        {0, 1, 2, 3}, {0, 1, 2, 2}, {3, 1, 2, 3}, {0, 0, 2, 3}, {0, 0, 1, 3}};
    for (int i = 0; i < 5; ++i) first.setAlleles(i, allelesA[static_cast<std::size_t>(i)]);
    HandBuiltRun second(twoSamples, treeB);
    const std::vector<std::vector<int>> allelesB = {
        {3, 3, 0, 0}, {2, 2, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1}, {3, 2, 1, 0}};
    for (int i = 0; i < 5; ++i) second.setAlleles(i, allelesB[static_cast<std::size_t>(i)]);

    GeneticOutputParameters p = paupParams();
    HostileStream paup;
    HostileStream bat;
    LogCapture log;
    {
        // The replicate files are opened inside the writer and would pick up the global locale;
        // the combined file and the batch come in as hostile streams. Both ways in are covered by
        // the one call.
        GlobalLocaleGuard hostile;
        writePaupHeader(paup, p, first.demes);
        p.replicate = 1;
        // File names carry the replicate number plus one: replicate 1 goes to _2.pau and replicate
        // 2 to _3.pau. The expected batch lines below show the same shift.
        EXPECT_EQ(writeReplicatePaupOutput(p, first.demes, paup, bat, mutationsWith({1, 2, 0, 1}, 0.046)), 1);
        p.replicate = 2;
        EXPECT_EQ(writeReplicatePaupOutput(p, second.demes, paup, bat, mutationsWith({0, 0, 2, 1}, 0.03)), 1);
        writePaupFooter(paup);
    }
    projectFolder.clear();

    EXPECT_EQ(paup.str(), reference("dna.paup", folder));
    EXPECT_EQ(bat.str(), "paup " + folder + "GeneticOutput/rhone_samples_DNA_2.pau\npaup " + folder +
                             "GeneticOutput/rhone_samples_DNA_3.pau\n");
    EXPECT_EQ(readFile(dir.file("GeneticOutput/rhone_samples_DNA_2.pau")), reference("dna_2.pau", folder));
    EXPECT_TRUE(std::filesystem::exists(dir.file("GeneticOutput/rhone_samples_DNA_3.pau")));
    EXPECT_EQ(log.text(), "\n\t\tWritting Nexus oputput ... done!\n\t\tWritting Nexus oputput ... done!");
}

// The batch file is run by sh: a name with a blank, a quote or a command substitution in it is one
// plain argument of paup, and nothing else runs. In the NEXUS file the log's name is one word too.
TEST(PaupFiles, BatchFileNamesAreOneWordForTheShell) {
    // In the NEXUS file a word with special characters stands between single quotes and a quote
    // inside it is doubled, so it's becomes it''s. The shell quotes differently, which is why the
    // two expectations are checked apart.
    const std::pair<std::string, std::string> cases[] = {
        {"my samples", "'rhone_my samples_DNA_2.log'"},
        {"S$(touch${IFS}PWNED)", "'rhone_S$(touch${IFS}PWNED)_DNA_2.log'"},
        {"it's`touch PWNED`", "'rhone_it''s`touch PWNED`_DNA_2.log'"},
        {"a;touch PWNED", "'rhone_a;touch PWNED_DNA_2.log'"},
    };
    for (const auto& [sample, logWord] : cases) {
        SCOPED_TRACE(sample);
        TempDir dir;
        projectFolder = dir.folder();
        HandBuiltRun run(twoSamples, treeA);
        GeneticOutputParameters p = paupParams();
        p.baseName = "GeneticOutput/rhone_" + sample + "_DNA";
        std::ostringstream paup;
        std::ostringstream bat;
        LogCapture log;
        writeReplicatePaupOutput(p, run.demes, paup, bat, MutationState{});
        projectFolder.clear();
        dir.write("batch.bat", bat.str());
        // The batch file is read into a shell where paup is a function that prints each of its
        // arguments followed by a bar. A name split at its blank would show two bars instead of
        // one. Reading it with the dot command keeps the function visible to it.
        const test::CommandResult r = test::runCommand(
            "cd '" + dir.folder() + "' && sh -c 'paup() { printf \"%s|\" \"$@\"; }; . ./batch.bat'", dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, dir.folder() + "GeneticOutput/rhone_" + sample + "_DNA_2.pau|") << bat.str();
        // Two of the names contain a command substitution and one a semicolon before a touch
        // command. Had the shell run any of them, this file would exist.
        EXPECT_FALSE(std::filesystem::exists(dir.file("PWNED")));
        std::string word = logWord;
        // The project folder belongs inside the quotes, so it goes in after the opening one, at
        // position 1.
        word.insert(word.front() == '\'' ? 1 : 0, dir.folder());
        EXPECT_NE(readFile(dir.file("GeneticOutput/rhone_" + sample + "_DNA_2.pau"))
                      .find("\tlog start file=" + word + " repl=yes;"),
                  std::string::npos);
    }
}

TEST(PaupFiles, StandardDataReplicateFile) {
    TempDir dir;
    projectFolder = dir.folder();
    HandBuiltRun run({{"x", 2}, {"y", 1}}, {{0, 1, 4}, {3, 2, 6}});
    // Allele 12 has two digits and cannot be a one-character state, so the data block has to give
    // the alleles of this site state symbols of their own.
    run.setAlleles(0, {0, 12, 3});
    run.setAlleles(1, {1, 0, 0});
    run.setAlleles(2, {2, 1, 1});

    GeneticOutputParameters p;
    p.dataType = STANDARD;
    p.mutationRate = 0.003f;
    p.linkedLoci = 3;
    p.gammaA = 0;
    p.gammaFlag = true;
    p.transitionFraction = 1;
    p.replicates = 1;
    p.replicate = 1;
    p.sampledGenes = 3;
    p.baseName = "GeneticOutput/run_STANDARD";
    p.siteRate = 0.001f;
    HostileStream paup;
    HostileStream bat;
    LogCapture log;
    writeReplicatePaupOutput(p, run.demes, paup, bat, mutationsWith({1, 0, 4}, 0.75));
    projectFolder.clear();
    EXPECT_EQ(readFile(dir.file("GeneticOutput/run_STANDARD_2.pau")),
              reference("standard_2.pau", dir.folder()));
}

// NEXUS knows DNA and standard data; every other type becomes standard data with its symbols
// declared, and multi-digit alleles become states named by the alleles they stand for.
TEST(PaupFiles, DataBlockOfEveryDataType) {
    struct Case {
        int dataType;
        std::vector<int> alleles;  // two sites of leaf 1; leaf 2 repeats them reversed
        std::string format;
        std::string first, second;
    };
    // Alleles are sorted by value and numbered from 0. Microsatellite alleles are named with 50000
    // added, so -2 and 1 become 49998 and 50001. For the standard alleles 10 and 2, the sorted
    // order is 2, 10; allele 10 is state 1 and the first row reads 10.
    const std::string labels = "\n\tcharstatelabels\n\t\t1 locus_1 / ";
    const std::vector<Case> cases = {
        {MICROSAT,
         {-2, 1},
         "standard symbols=\"01\";" + labels + "49998 50001,\n\t\t2 locus_2 / 49998 50001\n\t;",
         "01",
         "10"},
        {RFLP, {0, 1}, "standard symbols=\"01\";", "01", "10"},
        {DNA, {2, 3}, "dna;", "CT", "TC"},
        {STANDARD,
         {10, 2},
         "standard symbols=\"01\";" + labels + "2 10,\n\t\t2 locus_2 / 2 10\n\t;",
         "10",
         "01"},
        {SNP, {1, 0}, "standard symbols=\"01\";", "10", "01"},
    };
    for (const Case& c : cases) {
        HandBuiltRun run({{"a", 1}, {"b", 1}}, {{0, 1, 5}});
        run.setAlleles(0, c.alleles);
        // The swapped order puts both alleles at both sites, so each site has two states and the
        // second row is the first one mirrored.
        run.setAlleles(1, {c.alleles[1], c.alleles[0]});
        GeneticOutputParameters p;
        p.dataType = c.dataType;
        p.linkedLoci = 2;
        p.sampledGenes = 2;
        p.replicate = 4;
        // Branch lengths are times multiplied by this rate: the join at time 5 gives both leaves
        // 2.5. Taxon names are the gene number and the sample number, so the second gene, alone in
        // the second sample, is 2.2.
        p.siteRate = 0.5f;
        HostileStream out;
        writePaupReplicateBlock(out, p, run.demes);
        EXPECT_EQ(out.str(),
                  "\n[Replicate # 5 ]\n\nbegin data;\n\tdimensions ntax=2 nchar=2;\n\tformat datatype=" +
                      c.format + "\n\tmatrix\n1.1\n" + c.first + "\n2.2\n" + c.second +
                      "\n\t;\n end;\n\nbegin trees;\n\ttree true_tree_5 = [&U] (1.1:2.5, 2.2:2.5);\nend;\n")
            << c.format;
    }
}

// A locus with more alleles than standard data has states keeps the first 32 and writes the rest as
// missing, with a word in the log; the other loci are untouched.
TEST(PaupFiles, AllelesBeyondTheLastStateAreMissing) {
    constexpr int genes = 34;
    std::vector<Join> joins;
    // The same shape as caterpillar: after the first join the top is the node made last, so k = 1
    // joins node 34 with leaf 2.
    for (int k = 0; k < genes - 1; ++k) joins.push_back({k == 0 ? 0 : genes + k - 1, k + 1, k + 1});
    TempDir dir;
    projectFolder = dir.folder();
    HandBuiltRun run({{"a", genes}}, joins);
    // The first site gets 34 different alleles, rising with the leaf from -40 to 59, so leaf index
    // and state number agree. The second site has just 0 and 1 and must come through unchanged.
    for (int i = 0; i < genes; ++i) run.setAlleles(i, {3 * i - 40, i % 2});
    GeneticOutputParameters p;
    p.dataType = MICROSAT;
    p.linkedLoci = 2;
    p.sampledGenes = genes;
    p.replicates = 1;
    p.baseName = "GeneticOutput/many";
    std::ostringstream paup;
    std::ostringstream bat;
    LogCapture log;
    writeReplicatePaupOutput(p, run.demes, paup, bat, MutationState{});
    projectFolder.clear();

    const std::string text = paup.str();
    EXPECT_NE(text.find("symbols=\"0123456789ABCDEFGHIJKLMNOPQRSTUV\";"), std::string::npos);
    EXPECT_NE(text.find(",\n\t\t2 locus_2 / 50000 50001\n\t;"), std::string::npos);
    // State 31 is the last, written V: ten digits and the letters A to V make 32 symbols. Gene 32
    // still gets it, while genes 33 and 34 turn into question marks at the first site and keep
    // their second.
    for (const auto& [taxon, row] : std::vector<std::pair<std::string, std::string>>{
             {"1.1", "00"}, {"2.1", "11"}, {"32.1", "V1"}, {"33.1", "?0"}, {"34.1", "?1"}}) {
        EXPECT_NE(text.find("\n" + taxon + "\n" + row + "\n"), std::string::npos) << taxon;
    }
    // The warning comes after the done message and counts loci, not genes: one of the two is over
    // the limit, though two genes are affected.
    EXPECT_EQ(log.text(),
              "\n\t\tWritting Nexus oputput ... done!\n\t\tWARNING: 1 of 2 loci carry more than 32 "
              "alleles; the PAUP files write the others as missing (?)");
}

// The number of sites written for a sample comes from its first gene. In "a" that gene has three,
// so both rows show three bases, with alleles 0, 1, 2 and 3 written as A, G, C and T.
TEST(PaupFiles, MatrixSkipsGenesWithoutAllelesAndReadsTheFirstGenesSiteCount) {
    HandBuiltRun run({{"a", 2}, {"b", 2}}, caterpillar(4));
    run.setAlleles(0, {0, 1, 2});
    run.setAlleles(1, {3, 3, 3});
    run.leaf(1).siteCount = 3;
    run.setAlleles(3, {1, 1, 1, 1});
    run.leaf(3).siteCount = 4;
    GeneticOutputParameters p;
    p.linkedLoci = 3;
    p.sampledGenes = 4;
    std::ostringstream out;
    writePaupReplicateBlock(out, p, run.demes);
    const std::string text = out.str();
    // Seven is the length of the searched text, line break included, so the slice starts at the
    // first taxon.
    const std::size_t from = text.find("matrix\n") + 7;
    // Leaf 3 has no alleles; in sample "b" the first gene (leaf 3) gives no site count, so none.
    EXPECT_EQ(text.substr(from, text.find("\t;") - from), "1.1\nAGC\n2.1\nTTT\n4.2\n\n");
}

// The ratio is kappa divided by 1 - kappa: 0.75 gives 3 and 0.33 gives 0.33 / 0.67 = 0.492537. At
// kappa 1 the divisor is zero and the expected text is inf, not an error.
TEST(PaupFiles, TransitionsLine) {
    const std::vector<std::pair<float, std::string>> cases = {
        {1.0f, "100 (ts/tv=inf)"},      {0.5f, "50 (ts/tv=1)"},  {0.0f, "0 (ts/tv=0)"},
        {0.33f, "33 (ts/tv=0.492537)"}, {0.75f, "75 (ts/tv=3)"},
    };
    for (const auto& [kappa, text] : cases) {
        TempDir dir;
        projectFolder = dir.folder();
        HandBuiltRun run({{"a", 1}}, {});
        GeneticOutputParameters p;
        p.transitionFraction = kappa;
        p.baseName = "GeneticOutput/x";
        HostileStream out;
        writePaupHeader(out, p, run.demes);
        projectFolder.clear();
        EXPECT_NE(out.str().find("\n\t%Transitions  : " + text + "\n]\n\n"), std::string::npos) << out.str();
    }
}

// A true gammaFlag stands for equal rates over the sites; false asks PAUP to estimate the gamma
// shape with eight categories. Only this one line of the block changes between the two.
TEST(PaupFiles, CommandBlockFollowsRateHeterogeneity) {
    const std::string start =
        "\nbegin paup;\n\tset autoclose=yes warnreset=no increase=auto; [turns off user prompts]\n\tset "
        "crit=likelihood;";
    const std::string end = "\n\tlscore;\n\tsavetree brlens=yes maxdec=5 append=yes;\nend;\n";
    const std::vector<std::pair<bool, std::string>> cases = {
        {true, "\n\tlset nst=2 tratio=est base=equal rates=equal;"},
        {false, "\n\tlset nst=2 tratio=est base=equal rates=gamma shape=est ncat=8;"},
    };
    for (const auto& [gammaFlag, line] : cases) {
        GeneticOutputParameters p;
        p.gammaFlag = gammaFlag;
        std::ostringstream out;
        writePaupCommandBlock(out, p);
        EXPECT_EQ(out.str(), start + line + end);
    }
}

// The length is divided by the number of linked sites, so with none the comment is dropped
// altogether. With three, 1234.5 becomes 411.5. Hits count sites, not mutations: 0, 4 and 1000
// make two sites hit.
TEST(PaupFiles, TreeLengthCommentLeftOutWithoutSites) {
    GeneticOutputParameters p;
    p.linkedLoci = 0;
    std::ostringstream none;
    writePaupTreeLengthComment(none, p, mutationsWith({}, 3.0));
    EXPECT_EQ(none.str(), "");

    p.linkedLoci = 3;
    HostileStream some;
    writePaupTreeLengthComment(some, p, mutationsWith({0, 4, 1000}, 1234.5));
    EXPECT_EQ(some.str(), "\n\t[Tree length = 411.5\n\tNumber of sites hit by mutations = 2]\n");
}

// The number is the replicate plus one, padded to the width of the total: 9 of 100 gives 010. The
// .pau file keeps the GeneticOutput part of the base name, while the log loses it and lands
// directly in the project folder.
TEST(PaupFiles, ReplicateLogsGoToTheProjectFolder) {
    TempDir dir;
    projectFolder = dir.folder();
    GeneticOutputParameters p;
    p.baseName = "GeneticOutput/rhone_samples_DNA";
    p.replicate = 9;
    p.replicates = 100;
    EXPECT_EQ(paupReplicatePath(p), dir.folder() + "GeneticOutput/rhone_samples_DNA_010.pau");
    EXPECT_EQ(paupReplicateLogPath(p), dir.folder() + "rhone_samples_DNA_010.log");
    projectFolder.clear();
}

// ---------------------------------------------------------------------------------------------------
// Coalescence times, MRCA times and tree-length summaries

TEST(CoalescenceTimes, TwoReplicatesOfOneLocus) {
    // A sample without genes between two others: the writers have to cope with a deme that has no
    // leaves, and the leaves of "lower" still follow those of "upper" directly.
    const std::vector<SampleGenes> samples = {{"upper", 3}, {"empty", 0}, {"lower", 2}};
    const int G = 100;
    HostileStream coal;
    HostileStream tmrca;
    writeCoalHeader(coal);

    HandBuiltRun run(samples, treeA);
    writeMrcaHeader(tmrca, run.demes);
    writeCoalLineStart(coal, 1);
    // The join times of tree A are 3, 5, 8 and 12; counted back from 100 they give these
    // generations. The nodes must be recorded before either line is finished, because the writers
    // read the generations from the tree.
    run.recordGenerations(G, {97, 95, 92, 88});
    writeCoalLineEnd(coal, run.demes.tree);
    writeMrcaLine(tmrca, run.demes, 1, -1, G);

    // The second replicate needed generations below 0 for its last coalescence.
    writeCoalLineStart(coal, 2);
    run.recordGenerations(G, {60, 99, 30, 0});
    writeCoalLineEnd(coal, run.demes.tree);
    writeMrcaLine(tmrca, run.demes, 2, -1, G);

    EXPECT_EQ(coal.str(), reference("run.coal"));
    EXPECT_EQ(tmrca.str(), reference("run.tmrca"));
}

// Coalescences before the first simulated generation are written as G; the writer counts them, with
// the true depth of the deepest, so that the run can say which values are lower bounds.
TEST(CoalescenceTimes, MrcaTimesCappedAtTheFirstGenerationAreCounted) {
    const int G = 10;
    struct Case {
        std::vector<Join> joins;  // times are coalescent times, counted back from G
        std::string line;
        int capped, deepest;
    };
    const std::vector<Case> cases = {
        {{{0, 1, 4}, {2, 3, 13}, {4, 5, 25}}, "sim_1_-1 10 4 10\n", 2, 25},
        {{{0, 1, 4}, {2, 3, 9}, {4, 5, 10}}, "sim_1_-1 10 4 9\n", 0, 0},  // exactly G is no bound
    };
    for (const Case& c : cases) {
        HandBuiltRun run({{"a", 2}, {"b", 2}}, c.joins);
        std::vector<int> generations;
        // With G = 10, times 4, 13 and 25 become generations 6, 0 and 0. The line then shows 10, 4
        // and 10, and the lost depth of 25 can only come from the join times. In the second case
        // time 10 also lands on 0 but is exact, so nothing is counted as capped.
        for (const Join& j : c.joins) generations.push_back(std::max(G - j.time, 0));
        run.recordGenerations(G, generations);
        std::ostringstream tmrca;
        const CappedMrcaTimes counted = writeMrcaLine(tmrca, run.demes, 1, -1, G);
        EXPECT_EQ(tmrca.str(), c.line);
        // Three values per line: the whole genealogy and then each of the two samples.
        EXPECT_EQ(counted.written, 3);
        EXPECT_EQ(counted.capped, c.capped) << c.line;
        EXPECT_EQ(counted.deepest, c.deepest) << c.line;
    }
}

// A locus number changes the start of the coalescence line from Simulation3 to Sim_3_0. The
// generations appear as recorded, while the MRCA line shows them counted back from 50: the root 50
// - 46 = 4, "upper" at node 7 with 3 and "lower" at node 6 with 2.
TEST(CoalescenceTimes, LinesOfSeveralLoci) {
    HandBuiltRun run(twoSamples, treeA);
    run.recordGenerations(50, {49, 48, 47, 46});
    HostileStream coal;
    writeCoalLineStart(coal, 3, 0);
    writeCoalLineEnd(coal, run.demes.tree);
    writeCoalLineStart(coal, 3, 1);
    writeCoalLineEnd(coal, run.demes.tree);
    EXPECT_EQ(coal.str(), "Sim_3_0 49 48 47 46\nSim_3_1 49 48 47 46\n");

    HostileStream tmrca;
    writeMrcaLine(tmrca, run.demes, 3, 1, 50);
    EXPECT_EQ(tmrca.str(), "sim_3_1 4 3 2\n");
}

// A lone gene has no common ancestor within its sample, so the writer takes the first coalescence
// above it: here the root, 1000 - 991 = 9. "rest" gets 1000 - 995 = 5, from the recorded
// generation and not from the join time of 4.
TEST(CoalescenceTimes, SingleGeneSampleMeetsItsFirstCoalescence) {
    // Leaf 1 alone joins the root; leaves 2 and 3 first join each other.
    HandBuiltRun run({{"solo", 1}, {"rest", 2}}, {{1, 2, 4}, {0, 3, 9}});
    run.recordGenerations(1000, {995, 991});
    HostileStream tmrca;
    writeMrcaHeader(tmrca, run.demes);
    writeMrcaLine(tmrca, run.demes, 1, -1, 1000);
    EXPECT_EQ(tmrca.str(), "noSimulation TMRCA Pop1 Pop2 \nsim_1_-1 9 9 5\n");
}

// With a single leaf there is no coalescence at all. The coalescence line ends after its label,
// and the MRCA line gives 0 both for the whole tree and for the sample.
TEST(CoalescenceTimes, OneGeneInAll) {
    HandBuiltRun run({{"solo", 1}}, {});
    run.recordGenerations(20, {});
    HostileStream coal;
    writeCoalLineStart(coal, 1);
    writeCoalLineEnd(coal, run.demes.tree);
    EXPECT_EQ(coal.str(), "Simulation1\n");
    HostileStream tmrca;
    writeMrcaLine(tmrca, run.demes, 1, -1, 20);
    EXPECT_EQ(tmrca.str(), "sim_1_-1 0 0\n");
}

// Left to the hostile locale, the replicate number would read 1.000 and the generation 100.000.
// The expected time is 123456 - 100000 = 23456, again without a separator.
TEST(CoalescenceTimes, LargeGenerationsAreNotGrouped) {
    HandBuiltRun run({{"a", 2}}, {{0, 1, 7}});
    run.recordGenerations(123456, {100000});
    HostileStream coal;
    writeCoalLineStart(coal, 1000);
    writeCoalLineEnd(coal, run.demes.tree);
    EXPECT_EQ(coal.str(), "Simulation1000 100000\n");
    HostileStream tmrca;
    writeMrcaLine(tmrca, run.demes, 1000, -1, 123456);
    EXPECT_EQ(tmrca.str(), "sim_1000_-1 23456 23456\n");
}

// The deviation is the root of (squares - sum² / K) / (K - 1). For 13, 89 and 2 that is (89 -
// 84.5) / 1 = 4.5, hence 2.12132. It needs at least two replicates, so K = 1 writes the mean alone
// and K = 0 writes a mean of 0.
TEST(TreeLengthSummary, MeanAndDeviation) {
    struct Case {
        float sum, squares;
        int K;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, "\nMean length of the trees : 0"},
        {3.5f, 12.25f, 1, "\nMean length of the trees : 3.5"},
        {13, 89, 2, "\nMean length of the trees : 6.5 +-    2.12132\n"},
        {6, 12, 3, "\nMean length of the trees : 2 +-    0.00000\n"},
        {1234567, 1e12f, 2, "\nMean length of the trees : 617284 +- 487772.65625\n"},
    };
    for (const Case& c : cases) {
        HostileStream out;
        writeTreeLengthSummary(out, c.sum, c.squares, c.K);
        EXPECT_EQ(out.str(), c.expected) << c.K;
    }
}

// 0.1 has no exact binary form, so after rounding the squares can fall just short of the square of
// the sum over three. The root of that tiny negative number would be NaN; the expected deviation
// is 0.00000.
TEST(TreeLengthSummary, EqualReplicatesGiveZeroDeviationNotNan) {
    TreeLengthSums sums;
    for (int i = 0; i < 3; ++i) sums.add(0.1, 7);
    HostileStream trueTrees;
    HostileStream mutTrees;
    writeTreeLengthSummaries(trueTrees, mutTrees, sums, 3, 1);
    EXPECT_EQ(trueTrees.str(), "\nMean length of the trees : 0.1 +-    0.00000\n");
    EXPECT_EQ(mutTrees.str(), "\nMean length of the trees : 7 +-    0.00000\n");
}

TEST(TreeLengthSummary, PerSiteValuesAndNoSites) {
    // Adding 8 and then 4 keeps the plain sum 12 and the squares 64 + 16 = 80; the mutations 3 and
    // 1 give 4 and 10. Mean and deviation need no more than these, so single replicates are not
    // stored.
    TreeLengthSums sums;
    sums.add(8, 3);
    sums.add(4, 1);
    EXPECT_FLOAT_EQ(sums.length, 12);
    EXPECT_FLOAT_EQ(sums.lengthSquares, 80);
    EXPECT_FLOAT_EQ(sums.mutations, 4);
    EXPECT_FLOAT_EQ(sums.mutationSquares, 10);

    HostileStream trueTrees;
    HostileStream mutTrees;
    writeTreeLengthSummaries(trueTrees, mutTrees, sums, 2, 4);
    // Per site: 2 and 1, deviation sqrt(5 - 4.5) = 0.70711.
    EXPECT_EQ(trueTrees.str(), "\nMean length of the trees : 1.5 +-    0.70711\n");
    // Mutation counts are not divided by the four sites: the mean is (3 + 1) / 2 = 2 and the
    // deviation sqrt(10 - 8) = 1.41421.
    EXPECT_EQ(mutTrees.str(), "\nMean length of the trees : 2 +-    1.41421\n");

    HostileStream noSites;
    HostileStream ignored;
    // With no sites the per-site length is written as 0 instead of being divided by zero. The
    // deviation stays in the line because there are two replicates.
    writeTreeLengthSummaries(noSites, ignored, sums, 2, 0);
    EXPECT_EQ(noSites.str(), "\nMean length of the trees : 0 +-    0.00000\n");
}

}  // namespace
}  // namespace vandrel
