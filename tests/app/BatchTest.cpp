// vandrel-batch as a user runs it: exit statuses, error lines and reproducible exports.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "app/BatchRun.h"

namespace {

using vandrel::test::copyExample;
using vandrel::test::readFile;
using vandrel::test::runBatch;
using vandrel::test::TempDir;

using Result = vandrel::test::CommandResult;

// Status 2 is kept for a command line that cannot be accepted, as against 1 for a run that starts
// and then fails. The first case has no arguments at all; the others name a good project, so that
// the option alone is the reason for the refusal. The wording is left open here: some error text
// is enough.
TEST(Batch, UsageErrorsExitWithTwo) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // The first element is spelled as a std::string because the others are strings made by
    // concatenation; a bare literal beside them would leave the list without one element type to
    // deduce.
    for (const std::string& arguments :
         {std::string(""), "--no-such-option " + project, "--seed 0 " + project,
          "--seed 161803399 " + project, "--until nowhere " + project, "--demog-sims 0 " + project}) {
        const Result r = runBatch(arguments, dir);
        EXPECT_EQ(r.status, 2) << arguments << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << arguments;
    }
}

// Values the operations would have to squeeze into a count are refused where they are read, and a
// seed written as a real is named as no integer rather than as out of range.
TEST(Batch, NumbersThatAreNoCountsAreUsageErrors) {
    TempDir dir;
    const std::string project = copyExample(dir);
    struct Case {
        const char* arguments;
        const char* message;
    };
    // Each message starts with the option that was refused, so a case also shows that the value
    // was tied to the right option. 1e300 and 99999999999 fail differently for --trim: the first
    // is not accepted as an integer at all, the second is one but lies above 2147483647.
    const Case cases[] = {
        {"--seed 1e3", "--seed: Value 1e3 is not an integer"},
        {"--seed 12.5", "--seed: Value 12.5 is not an integer"},
        {"--trim 1e300", "--trim: Value 1e300 is not an integer"},
        {"--trim 99999999999", "--trim: Value 99999999999 does not fit a 32-bit integer"},
        {"--delete-segment nan", "--delete-segment: Value nan is not an integer"},
        {"--smallest 2.5", "--smallest: Value 2.5 is not an integer"},
        {"--trim -1", "--trim: Value -1"},
        {"--smallest -1", "--smallest: Value -1"},
        {"--cut 1e300", "--cut: Value 1e300 is not a finite length"},
        {"--cut nan", "--cut: Value nan is not a finite length"},
    };
    // The project goes last, after the option's value. It is a valid one, so nothing but the
    // number can cause the status 2.
    for (const Case& c : cases) {
        const Result r = runBatch(std::string(c.arguments) + " " + project, dir);
        EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A genetic output that cannot be created, or loses what is written to it, fails the run and is
// named; the files that were finished are still listed, the lost one never.
TEST(Batch, AnOutputThatCannotBeWrittenFailsTheRun) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // folder() is joined without a separator and so has to end in one. The base name is made of
    // the project's name, the sample file's name and the data type, and the outputs differ only in
    // what follows it.
    const std::string base = dir.folder() + "GeneticOutput/example_GeneSamples_DNA";
    std::filesystem::create_directories(dir.file("GeneticOutput"));
    // Opening /dev/full works and writing to it fails for lack of space, so this reaches the loss
    // of written data, not a failure to open. The folder has to exist before the link can be put
    // in it.
    std::filesystem::create_symlink("/dev/full", base + ".tmrca");  // a full disk
    const Result full = runBatch("--seed 3 " + project, dir);
    EXPECT_EQ(full.status, 1) << full.out;
    EXPECT_EQ(full.err, "ERROR: File '" + base + ".tmrca' could not be written!\n");
    EXPECT_NE(full.out.find("Output files written"), std::string::npos);
    EXPECT_NE(full.out.find("example_GeneSamples_DNA.coal"), std::string::npos);
    // The line end is part of the search because a listed file closes its line with its name; a
    // mention inside a sentence of the log would not count as being listed.
    EXPECT_EQ(full.out.find(".tmrca\n"), std::string::npos);

    // Both names are cleared for the second half: the link, so that .tmrca can be written again,
    // and the regular .coal file of the first run, because a folder cannot be created where a file
    // has the name. Removing the link leaves /dev/full itself alone.
    std::filesystem::remove(base + ".tmrca");
    std::filesystem::remove(base + ".coal");
    std::filesystem::create_directories(base + ".coal");  // a name that cannot become a file
    const Result unopened = runBatch("--seed 3 " + project, dir);
    EXPECT_EQ(unopened.status, 1) << unopened.out;
    EXPECT_EQ(unopened.err, "ERROR: File '" + base + ".coal' could not be written!\n");
    // A file that could not be opened is reported twice, as a warning in the log and as the error
    // line checked above. Both have to give the full path.
    EXPECT_NE(unopened.out.find("WARNING: output files that could not be created:\n\t\t" + base + ".coal"),
              std::string::npos)
        << unopened.out;
}

// A rate that puts more mutations on a branch than a count holds stops the run, naming the setting,
// instead of overflowing the count.
TEST(Batch, AMutationRateBeyondAnyMarkerFailsTheRun) {
    TempDir dir;
    const std::string project = copyExample(dir);
    std::string text = readFile(project);
    // The tab and the start of the line's comment belong to the search text, so that another
    // 0.0005 in the project cannot be hit by mistake.
    const std::string rate = "0.0005\t// mutation rate";
    // The check has to stop the test: with npos as position, the replace below would throw instead
    // of saying that the example has changed.
    ASSERT_NE(text.find(rate), std::string::npos);
    // Only the six characters of 0.0005 are replaced; the tab and the comment stay as they were.
    text.replace(text.find(rate), 6, "1e30");
    dir.write("example.txt", text);
    const Result r = runBatch("--seed 3 " + project, dir);
    EXPECT_EQ(r.status, 1) << r.out;
    // rfind() with position 0 can match only at the very start, so this is a test for a prefix.
    // The count that follows in the message is left unchecked.
    EXPECT_EQ(r.err.rfind("ERROR: Setting 'mutationRate' cannot be used: it puts ", 0), 0u) << r.err;
}

// A setting no model can use is named as the project file holds it: its line and that line's comment.
TEST(Batch, ASettingThatCannotBeUsedNamesItsProjectLine) {
    TempDir dir;
    const std::string project = copyExample(dir);
    std::string text = readFile(project);
    const std::string rate = "0.5\t// migration rate for un-colonized";
    ASSERT_NE(text.find(rate), std::string::npos);
    // 1.5 lies just outside the accepted range of 0 to 1. The edit stays within one line, so the
    // line number and the comment quoted in the expected error are still those of the example.
    text.replace(text.find(rate), 3, "1.5");
    dir.write("example.txt", text);
    const Result r = runBatch("--seed 3 " + project, dir);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.err,
              "ERROR: Setting 'migrCol' = 1.5 cannot be used: a migration rate lies between 0 and 1!\n"
              "\tproject file '" +
                  project + "', line 37: // migration rate for un-colonized segments (migrCol: 0-1)\n");
}

// The option takes two names, the nodes file and then the segments file. Both refusals have to
// come before anything is written, since finding the clash after the first file was saved would
// already have cost the user data. They exit with 1, not with the 2 of a usage error.
TEST(Batch, TheDrainageIsNotSavedOverTheProjectOrTwiceOverOneFile) {
    TempDir dir;
    // In the first run below the project's path appears twice: once as the segments file to save
    // and once as the project to read.
    const std::string project = copyExample(dir);
    const Result onProject =
        runBatch("--trim 1 --save-drainage " + dir.file("N.txt") + " " + project + " " + project, dir);
    EXPECT_EQ(onProject.status, 1);
    EXPECT_EQ(onProject.err, "ERROR: --save-drainage '" + project + "' would replace the project file '" +
                                 project + "'; nothing was written!\n");
    const Result oneName = runBatch(
        "--trim 1 --save-drainage " + dir.file("S.txt") + " " + dir.file("S.txt") + " " + project, dir);
    EXPECT_EQ(oneName.status, 1);
    EXPECT_EQ(oneName.err, "ERROR: --save-drainage '" + dir.file("S.txt") + "' and --save-drainage '" +
                               dir.file("S.txt") + "' name one file; nothing was written!\n");
    // The absent file and the comment still found in the project bear out the "nothing was
    // written" of the two messages.
    EXPECT_FALSE(std::filesystem::exists(dir.file("S.txt")));
    EXPECT_NE(readFile(project).find("// pop source file"), std::string::npos);
}

// Neither option needs a project, although an empty command line is a usage error. The text is
// expected on standard output, where a user can pipe it on.
TEST(Batch, HelpAndVersionExitWithZero) {
    TempDir dir;
    const Result help = runBatch("--help", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--until"), std::string::npos);
    const Result version = runBatch("--version", dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("vandrel-batch"), std::string::npos);
}

// Two depths of failure share one form of message: the project itself is missing, or a file that
// the project names is. The whole of standard error is compared, so a second error line would fail
// the test as well.
TEST(Batch, AFailingCommandPrintsItsErrorAndExitsWithOne) {
    TempDir dir;
    const Result missing = runBatch(dir.file("nothing.txt"), dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "ERROR: File '" + dir.file("nothing.txt") + "' could not be opened!\n");

    const std::string project = copyExample(dir);
    // The project is still readable and names Segments.txt, so the run gets as far as the build
    // before it fails; --until build keeps later steps out of it.
    std::filesystem::remove(dir.file("Segments.txt"));
    const Result noSegments = runBatch("--until build " + project, dir);
    EXPECT_EQ(noSegments.status, 1);
    EXPECT_EQ(noSegments.err, "ERROR: File '" + dir.folder() + "Segments.txt' could not be opened!\n");
}

// The seed is logged negated, 42 as -42, and has to be the first thing in the log. The 11 segments
// and 300 generations are those of the example project.
TEST(Batch, BuildLogsTheSeedAndTheNetwork) {
    TempDir dir;
    const Result r = runBatch("--seed 42 --until build " + copyExample(dir), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Random generator initialized with seed = -42\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("; Segments: 11)"), std::string::npos);
    EXPECT_NE(r.out.find("\nCreate DB for 11 segments and 300 generations ... done."), std::string::npos);
}

TEST(Batch, SameSeedGivesIdenticalExports) {
    TempDir dir;
    const std::string project = copyExample(dir);
    std::string first[2];
    for (int run = 0; run < 2; ++run) {
        // Both runs write to the same paths, so the second replaces the files of the first. That
        // is why the contents are read inside the loop and kept in a string.
        const Result r = runBatch("--seed 7 --until demography --export-sizes " + dir.file("sizes.tsv") +
                                      " --export-segments " + dir.file("segs.tsv") + " " + project,
                                  dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string both = readFile(dir.file("sizes.tsv")) + readFile(dir.file("segs.tsv"));
        if (run == 0)
            first[0] = both;
        else
            EXPECT_EQ(both, first[0]);
    }
    const std::string sizes = readFile(dir.file("sizes.tsv"));
    // The prefix covers the header with its 11 segments and the start of generation 0: 50
    // individuals in segment 1 and none in segment 2, before chance has any say.
    EXPECT_EQ(sizes.rfind("generation\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\n0\t50\t0\t", 0), 0u)
        << sizes.substr(0, 80);
    // 302 line ends are the header and the generations 0 to 300, the starting state included.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), '\n'), 302);
    // The expected row is segment 1, from node 2 to node 1, with a length of 13419.3; the literal
    // is merely split inside that number. It ends after the first arrival at 0, because the final
    // size depends on the random draws.
    EXPECT_EQ(readFile(dir.file("segs.tsv"))
                  .rfind("SegID\tFNode\tTNode\tLength\tLon\tLat\tK\tFirstArrival\tFinalSize\tKeep\n1\t2\t1\t1"
                         "3419.3\t7.55\t47.5\t200\t0\t",
                         0),
              0u);

    // Equal files alone would also come from a program that ignores the seed, so another seed has
    // to give other sizes. `sizes` was read before this run replaced the file.
    const Result other =
        runBatch("--seed 8 --until demography --export-sizes " + dir.file("sizes.tsv") + " " + project, dir);
    ASSERT_EQ(other.status, 0);
    EXPECT_NE(readFile(dir.file("sizes.tsv")), sizes);
}

// With more than one simulation the number goes in front of the extension, so sizes.tsv becomes
// sizes_1.tsv and sizes_2.tsv. The contents have to differ: the second simulation must not begin
// again with the random numbers of the first.
TEST(Batch, SeveralDemographicSimulationsAreNumbered) {
    TempDir dir;
    const Result r = runBatch("--seed 3 --until demography --demog-sims 2 --export-sizes " +
                                  dir.file("sizes.tsv") + " " + copyExample(dir),
                              dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("sizes_1.tsv")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("sizes_2.tsv")));
    EXPECT_NE(readFile(dir.file("sizes_1.tsv")), readFile(dir.file("sizes_2.tsv")));
}

TEST(Batch, NetworkOperationsRunInTheirOrderAndSaveTheDrainage) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // Cutting before trimming is asked for by the order on the command line. The same two
    // operations are given the other way round below.
    const Result cut = runBatch("--cut 3000 --trim 1 --save-drainage " + dir.file("N.txt") + " " +
                                    dir.file("S.txt") + " --distances " + dir.file("D.txt") + " " + project,
                                dir);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.out.find("Demography simulation"), std::string::npos) << "no step runs without --until";
    // Kept in memory because the next run saves over S.txt.
    const std::string cutFirst = readFile(dir.file("S.txt"));
    EXPECT_NE(readFile(dir.file("D.txt")).find("Distances in meter between sample population\n\n"),
              std::string::npos);

    // Trimming first, then cutting, gives another network.
    ASSERT_EQ(runBatch("--trim 1 --cut 3000 --save-drainage " + dir.file("N.txt") + " " + dir.file("S.txt") +
                           " " + project,
                       dir)
                  .status,
              0);
    // The first 60 characters of each file are left out of these comparisons, so only a difference
    // in what follows counts. The files have to be at least that long, as substr() throws for a
    // start beyond the end.
    EXPECT_NE(readFile(dir.file("S.txt")).substr(60), cutFirst.substr(60));

    // The saved drainage builds again into the same network.
    std::string text = readFile(project);
    // The numbers 9 and 12 are the lengths of the two file names being replaced. The new project
    // thus reads the nodes and segments saved by the second run, the one that trimmed first.
    text.replace(text.find("Nodes.txt"), 9, "N.txt");
    text.replace(text.find("Segments.txt"), 12, "S.txt");
    dir.write("saved.txt", text);
    const Result again = runBatch("--until build --save-drainage " + dir.file("N2.txt") + " " +
                                      dir.file("S2.txt") + " " + dir.file("saved.txt"),
                                  dir);
    ASSERT_EQ(again.status, 0) << again.err;
    // A full round trip: what was saved is built and saved again under new names, and has to come
    // out the same apart from the skipped beginning.
    EXPECT_EQ(readFile(dir.file("S2.txt")).substr(60), readFile(dir.file("S.txt")).substr(60));
    EXPECT_EQ(readFile(dir.file("N2.txt")).substr(60), readFile(dir.file("N.txt")).substr(60));
}

// Both lengths are finite numbers and so pass the reading of the command line; the operation
// itself refuses them. The status is therefore 1, while "--cut nan" gives 2.
TEST(Batch, ACutOfNoLengthIsRefused) {
    TempDir dir;
    const std::string project = copyExample(dir);
    for (const char* length : {"0", "-500"}) {
        const Result r = runBatch(std::string("--cut ") + length + " " + project, dir);
        EXPECT_EQ(r.status, 1) << length;
        EXPECT_EQ(r.err, "ERROR: The segment length must be greater than 0 meters!\n") << length;
    }
}

TEST(Batch, GeneticRunsThatCannotRunAreFailures) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // Two samples, A on segment 1 and B on segment 3, each with 0 genes: the file is well formed
    // but leaves nothing to trace back, hence "2 of 2" in the error.
    dir.write("GeneSamples.sam", "2\n0\nName Genes SegID\nA 0 1\nB 0 3\n");
    const Result noGenes = runBatch("--seed 3 " + project, dir);
    EXPECT_EQ(noGenes.status, 1);
    EXPECT_EQ(
        noGenes.err,
        "ERROR: SimulateGeneticData(): no sampled gene can be traced back: 2 of 2 genetic samples hold no "
        "gene!\n");
    EXPECT_NE(noGenes.out.find("TDemeCollection::createlineages() : Tree is empty "), std::string::npos);

    // One sample with four genes takes away the first cause of failure, so that the unknown data
    // type is what stops the next run.
    dir.write("GeneSamples.sam", "1\n0\nName Genes SegID\nA 4 1\n");
    std::string text = readFile(project);
    text.replace(text.find("2\t// data type"), 1, "7");
    dir.write("example.txt", text);
    // The first run may have left this folder behind. It has to go, or the check below could not
    // tell that the refused run made none.
    std::filesystem::remove_all(dir.file("GeneticOutput"));
    const Result badType = runBatch("--seed 3 " + project, dir);
    EXPECT_EQ(badType.status, 1);
    EXPECT_EQ(badType.err,
              "ERROR: SimulateGeneticData(): unknown data type 7 (0: MICROSAT, 1: RFLP, 2: DNA, 3: STANDARD, "
              "4: SNP)!\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("GeneticOutput"))) << "no file made for a refused run";

    struct Case {
        const char* line;
        const char* value;
        const char* error;
    };
    // `line` is both what is searched for and where the old value is read from: the text in front
    // of its tab is what gets replaced.
    const Case cases[] = {
        {"200\t// number of linked loci", "-5",
         "ERROR: SimulateGeneticData(): the number of linked loci must not be negative (-5)!\n"},
        {"0.0005\t// mutation rate", "-1",
         "ERROR: SimulateGeneticData(): the mutation rate must not be negative (-1.000000)!\n"},
    };
    for (const Case& c : cases) {
        std::string changed = readFile(dir.file("example.txt"));
        // example.txt still holds the unknown type 7 from above. Each case puts 2 back in its own
        // copy, so that the one negative setting is all that is wrong.
        changed.replace(changed.find("7\t// data type"), 1, "2");
        const std::string line = c.line;
        // The position of the tab is the length of the old value: 3 characters for 200, 6 for
        // 0.0005. The rest of the line stays.
        changed.replace(changed.find(line), line.find('\t'), c.value);
        dir.write("changed.txt", changed);
        const Result r = runBatch("--seed 3 " + dir.file("changed.txt"), dir);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.err, c.error);
    }
}

// Standard output of a shell command.
std::string outputOf(const std::string& command) {
    // popen() hands the command to a shell, which is why callers can write 2>&1 and &&. The exit
    // status is dropped, so a caller has to recognise success from the text, for example by an
    // echo that runs only after it.
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    // fread() does not end its data with a null character, so the count it returns decides how
    // much is appended. A count of 0 ends the loop.
    std::array<char, 4096> buffer{};
    while (const size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

TEST(Batch, GeoJsonExportOpensInGdalAndConvertsToShapefiles) {
    TempDir dir;
    const std::string project = copyExample(dir);
    const std::string geojson = dir.file("drainage.geojson");
    // The second file is not named on the command line: its name is derived from the first by
    // adding _populations in front of the extension.
    const std::string points = dir.file("drainage_populations.geojson");
    const Result r = runBatch("--seed 2 --until demography --export-geojson " + geojson + " " + project, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // GDAL's own reader: 11 segments in one file, the source and the five samples in the other.
    const std::string lines = outputOf("ogrinfo -ro -al " + geojson + " 2>&1");
    EXPECT_NE(lines.find("Geometry: Line String"), std::string::npos) << lines.substr(0, 2000);
    EXPECT_NE(lines.find("Feature Count: 11"), std::string::npos);
    // The list is used twice, for the GeoJSON and for the Shapefile made from it, so it shows that
    // neither name nor type changes on the way.
    const char* const fields[] = {"SegID: Integer",    "Length: Real",       "K: Integer",
                                  "FirstArr: Integer", "FinalSize: Integer", "Keep: Integer"};
    for (const char* field : fields) EXPECT_NE(lines.find(field), std::string::npos) << field;
    // Coordinates are longitude first, then latitude, and the point between the two ends of the
    // segment is kept.
    EXPECT_NE(lines.find("LINESTRING (7.5 47.45,7.55 47.5,7.6 47.55)"), std::string::npos);
    const std::string info = outputOf("ogrinfo -ro -al " + points + " 2>&1");
    EXPECT_NE(info.find("Geometry: Point"), std::string::npos) << info.substr(0, 2000);
    EXPECT_NE(info.find("Feature Count: 6"), std::string::npos);
    EXPECT_NE(info.find("POINT (7.55 47.5)"), std::string::npos);
    EXPECT_NE(info.find("name (String) = Refugium"), std::string::npos);

    // One geometry kind per layer is what a Shapefile can hold, and every field name fits its ten
    // characters: the fields come through the conversion unchanged.
    for (const std::string& file : {geojson, points}) {
        const std::string shape = file + ".shp";
        // The echo runs only if the conversion succeeds, and standard error is mixed into the
        // output. Comparing for equality therefore also fails on a mere warning, such as one about
        // a shortened field name.
        EXPECT_EQ(outputOf("ogr2ogr -f 'ESRI Shapefile' " + shape + " " + file + " 2>&1 && echo converted"),
                  "converted\n")
            << file;
        EXPECT_TRUE(std::filesystem::exists(shape)) << file;
    }
    // The summary is enough here, since only the field definitions are compared and not the
    // features.
    const std::string shapeFields = outputOf("ogrinfo -ro -al -so " + geojson + ".shp 2>&1");
    for (const char* field : fields) EXPECT_NE(shapeFields.find(field), std::string::npos) << field;

    // Stopped at the build, the carrying capacity is still known: the project's, for every segment.
    ASSERT_EQ(runBatch("--until build --export-geojson " + geojson + " " + project, dir).status, 0);
    const std::string built = outputOf("ogrinfo -ro -al " + geojson + " 2>&1");
    // Finding 200 proves it for one segment at least; the check after it makes sure that no
    // segment shows -1 instead.
    EXPECT_NE(built.find("K (Integer) = 200"), std::string::npos) << built.substr(0, 3000);
    EXPECT_EQ(built.find("K (Integer) = -1"), std::string::npos);
}

// Every file under a folder, by relative name.
std::map<std::string, std::string> filesUnder(const std::string& folder) {
    // A map compares by name and content together and keeps its own order, so two folders can be
    // compared with == although the order in which a directory is walked is not specified.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Folders have no content to read. Their names still show in the relative paths of the
        // files inside them.
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), folder).string()] = readFile(entry.path().string());
        }
    }
    return files;
}

TEST(Batch, SameSeedGivesIdenticalGeneticOutputs) {
    TempDir dir;
    const std::string project = copyExample(dir);
    std::map<std::string, std::string> first;
    for (int run = 0; run < 2; ++run) {
        // Without this, a file that the second run failed to write would still be there from the
        // first and the two would look alike.
        std::filesystem::remove_all(dir.file("GeneticOutput"));
        const Result r = runBatch("--seed 11 --paup --genealogies " + project, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\nGenetic simulation done. (Duration: "), std::string::npos);
        const auto files = filesUnder(dir.file("GeneticOutput"));
        if (run == 0) {
            first = files;
        } else {
            // A missing file, an additional one and a changed one all make the maps differ.
            EXPECT_EQ(files, first);
        }
    }
    // Two runs that wrote nothing would be equal too, so one name of each expected kind is checked
    // by hand.
    for (const char* name : {"example_GeneSamples_DNA_true.trees", "example_GeneSamples_DNA_mut.trees",
                             "example_GeneSamples_DNA.paup", "example_GeneSamples_DNA.arb",
                             "example_GeneSamples_DNA_1-10.arp", "example_GeneSamples_DNA.coal",
                             "example_GeneSamples_DNA.tmrca", "example_GeneSamples_DNATree_10.tri"}) {
        EXPECT_EQ(first.count(name), 1u) << name;
    }
    // The .arb file lists the ten .arp files, one per line. The replicate number is padded to two
    // digits, so each line has the same length and the size is ten times one of them: 10 * 33 =
    // 330 characters.
    EXPECT_EQ(first["example_GeneSamples_DNA.arb"].size(),
              10 * std::string("example_GeneSamples_DNA_1-01.arp\n").size());
}

TEST(Batch, VcfAndGenepopFilesComeBesideTheOthersAndChangeNone) {
    TempDir dir;
    const std::string project = copyExample(dir);
    std::map<std::string, std::string> plain;
    // The run without options has to come first, as it fills `plain`, against which the other two
    // are measured. The spaces at the end separate the options from the project that is appended.
    for (const std::string options : {"", "--vcf --genepop ", "--vcf-gz "}) {
        SCOPED_TRACE(options);
        std::filesystem::remove_all(dir.file("GeneticOutput"));
        const Result r = runBatch("--seed 11 " + options + project, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        auto files = filesUnder(dir.file("GeneticOutput"));
        if (options.empty()) {
            plain = files;
            continue;
        }
        // Three files more per replicate (two and the index with --vcf-gz), every other one the same.
        EXPECT_EQ(files.size(), plain.size() + 30);
        // The first and the last of the ten replicates stand for the rest; their numbers are
        // padded to two digits.
        for (const char* k : {"01", "10"}) {
            const std::string base = std::string("example_GeneSamples_DNA_1-") + k;
            const bool gz = options == "--vcf-gz ";
            // The populations file comes with both sets of options. The other two names are .vcf
            // and .gen for the plain formats, or .vcf.gz and its .tbi index for the compressed
            // one.
            for (const std::string& extra : {base + (gz ? ".vcf.gz" : ".vcf"), base + "_pops.txt",
                                             base + (gz ? ".vcf.gz.tbi" : ".gen")}) {
                EXPECT_EQ(files.count(extra), 1u) << extra;
            }
        }
        // files[name] gives an empty string for a name that is absent, so a lost file shows up as
        // a difference in text. As this also inserts the name, the number of files has to be
        // compared beforehand.
        for (const auto& [name, text] : plain) EXPECT_EQ(files[name], text) << name;
    }
}

TEST(Batch, StrictStopsAtAnUnusableSampleOtherwiseItIsSkipped) {
    TempDir dir;
    const std::string project = copyExample(dir);
    // Two generations are too few for the colonisation to reach every sample.
    std::string text = readFile(project);
    text.replace(text.find("300\t// number of generations"), 3, "2");
    dir.write("example.txt", text);

    // Status 3 sets this stop apart from a failed run (1) and from a usage error (2), so a script
    // can react to it.
    const Result strict = runBatch("--seed 5 --strict " + project, dir);
    EXPECT_EQ(strict.status, 3) << strict.err;
    EXPECT_NE(strict.err.find("ERROR: ReadGeneticSamples() messed up!"), std::string::npos) << strict.err;
    EXPECT_NE(strict.out.find("-> Cancel (--strict)"), std::string::npos);

    // The seed is the same as in the strict run, so --strict is the only difference between the
    // two. The question about continuing is answered in the log itself, without waiting for a
    // user.
    const Result lenient = runBatch("--seed 5 " + project, dir);
    EXPECT_EQ(lenient.status, 0) << lenient.err;
    EXPECT_NE(lenient.out.find(
                  "[WARNING: Segment(s) not colonised] One or more samples can not be used, as they are "
                  "not colonized. Do you want to continue? -> OK"),
              std::string::npos)
        << lenient.out;
    EXPECT_NE(lenient.out.find("has not been colonised!"), std::string::npos);
}

}  // namespace

namespace {

// What stopWith() hands back. Its default value, -1 with no output, is also the answer when no
// pipe could be made.
struct Signalled {
    int status = -1;  // exit status, or -1 when the process did not exit on its own
    std::string out;
};

// Starts vandrel-batch, waits until its demographic loop has started and sends it `signal`.
Signalled stopWith(int signal, const std::string& project, const TempDir& dir) {
    // out[0] is the end for reading and out[1] the end for writing. The child makes the writing
    // end its standard output before it turns into vandrel-batch.
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        // The child's standard error goes to a file, so that the test can look at it after the
        // run. If the program cannot be started, _exit() leaves at once with 127 and does not run
        // the exit handlers inherited from the test process.
        std::freopen(dir.file("stderr.txt").c_str(), "w", stderr);
        ::execl(VANDREL_BATCH, VANDREL_BATCH, "--seed", "5", "--quiet", project.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    Signalled result;
    bool sent = false;
    std::array<char, 4096> buffer{};
    // read() returns 0 only when no writing end is open any more, which is why the parent closes
    // its own copy first. Reading goes on after the signal has been sent: the last lines of the
    // log are needed, and a child facing a full pipe would block.
    for (ssize_t n; (n = ::read(out[0], buffer.data(), buffer.size())) > 0;) {
        result.out.append(buffer.data(), static_cast<std::size_t>(n));
        // The search covers all output so far because the words may be split between two reads.
        // They remain in it from then on, so `sent` keeps the signal from going out again with
        // each further block.
        if (!sent && result.out.find("Demography simulation over") != std::string::npos) {
            ::kill(child, signal);
            sent = true;
        }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by the signal itself did not exit, so the status stays -1 and the test sees
    // that the signal was not handled.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// SIGINT, SIGTERM and SIGHUP (a closed terminal) end the run at the next generation: the log says
// where, and the exit status tells a script which signal it was.
TEST(Batch, StopSignalsEndTheRunAtAGenerationBoundary) {
    // The expected status is 128 plus the signal's number, as shells report it: 2 gives 130, 15
    // gives 143 and 1 gives 129.
    for (const auto& [signal, expected] :
         {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string project = copyExample(dir);
        // Far more generations than the test waits for; the model settles nowhere.
        std::string text = readFile(project);
        text.replace(text.find("300\t// number of generations"), 3, "3000000");
        std::FILE* file = std::fopen(project.c_str(), "w");
        std::fputs(text.c_str(), file);
        std::fclose(file);

        const Signalled r = stopWith(signal, project, dir);
        EXPECT_EQ(r.status, expected) << r.out;
        EXPECT_NE(r.out.find("\nStopped on request after generation "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\nStopped by signal " + std::to_string(signal)), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Genetic simulation"), std::string::npos) << "nothing runs after the stop";
        // A requested stop is no error, so standard error has to stay empty even though the exit
        // status is not 0.
        EXPECT_EQ(readFile(dir.file("stderr.txt")), "");
    }
}

}  // namespace
