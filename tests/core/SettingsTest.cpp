// Tests of the project file: the exact layout written, the reader's tolerance and its failures,
// the project folder, the data type names and the summary in the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/Settings.h"
#include "support/TestFiles.h"
#include "util/OutputPath.h"
#include "util/TException.h"

namespace vandrel {
namespace {

// The record that tests/data/settings_reference.txt holds. Every real has at most six significant
// digits, so it survives a write and a read unchanged.
TSettings referenceSettings() {
    TSettings s;
    s.initialPopFile = "Sources.pop";
    s.sampleFile = "samples/GeneSamples.sam";
    s.nodeFile = "Nodes.txt";
    s.segmentFile = "Segments.txt";
    s.dynamicEnvFile = "Dynamic.txt";
    s.carrCap = 250;
    s.demogModel = 4;
    s.nbGenerations = 300;
    s.generationTime = 25;
    // Negative on purpose, so that the sign goes through the file as well.
    s.realTimeBP = -12000;
    s.growthRate = 0.2f;
    s.densityOverflow = true;
    s.overflowRate = 0.75f;
    s.dynamicEnvironment = false;
    s.nbDemogSims = 1;
    s.nbGeneticSims = 10;
    s.maxCoalGenerations = 100000;
    // Sets the name of the type along with its number; fileFields compares both.
    s.setDataType(SNP);
    s.nbIndepLoci = 5;
    s.nbLinkedLoci = 200;
    s.genotypicData = true;
    s.mutationRate = 0.0005f;
    // Six digits written out instead of one third, whose further digits would be lost in the file.
    s.transitionFraction = 0.333333f;
    // Small enough to be written in scientific notation, so the reference file covers that form
    // too.
    s.gammaA = 1e-05f;
    s.nbRateCategories = 4;
    s.microsatRange = 0;
    s.gsmGeometric = 0.1f;
    s.snpMinFreq = 0.05f;
    s.snpMinFreqInSample = 0;
    s.tolvaneOutput = true;
    s.coalImageOutput = false;
    s.coalTimesOutput = true;
    s.treesOutput = false;
    s.mrcaOutput = true;
    s.divergenceTime = 150;
    s.migrCol = 0.5f;
    s.migrOcc = 0.1f;
    s.migrUpDown = 2.5f;
    // 1234570 has seven digits before the point, one more than the precision, so it is written
    // with an exponent.
    s.segmentLength = 1.23457e+06f;
    return s;
}

// Every field the project file carries, plus the data type's name.
auto fileFields(const TSettings& s) {
    // The tuple holds references, not copies: the record must live as long as the tuple is used.
    // Calls with a temporary record are fine inside one expression, as in the comparisons below.
    // projectFileName is left out because the file does not carry it. A field added to the project
    // file must be added here, or the round trips will not notice its loss.
    return std::tie(s.initialPopFile, s.sampleFile, s.nodeFile, s.segmentFile, s.dynamicEnvFile, s.carrCap,
                    s.demogModel, s.nbGenerations, s.generationTime, s.realTimeBP, s.growthRate,
                    s.densityOverflow, s.overflowRate, s.dynamicEnvironment, s.nbDemogSims, s.nbGeneticSims,
                    s.maxCoalGenerations, s.dataType, s.dataTypeName, s.nbIndepLoci, s.nbLinkedLoci,
                    s.genotypicData, s.mutationRate, s.transitionFraction, s.gammaA, s.nbRateCategories,
                    s.microsatRange, s.gsmGeometric, s.snpMinFreq, s.snpMinFreqInSample, s.tolvaneOutput,
                    s.coalImageOutput, s.coalTimesOutput, s.treesOutput, s.mrcaOutput, s.divergenceTime,
                    s.migrCol, s.migrOcc, s.migrUpDown, s.segmentLength);
}

// Read again on each call, so a test can edit its own copy freely.
std::string referenceText() {
    return test::readFile(test::testDataDir() + "/settings_reference.txt");
}

// The newline is dropped but a carriage return stays in the line. A final newline does not produce
// an extra empty line, and an empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The ending is added after the last line too. Splitting a text that ends in a newline and joining
// it again therefore gives the same text, and no lines give an empty one.
std::string joinLines(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string text;
    for (const auto& line : lines) text += line + end;
    return text;
}

std::string written(const TSettings& settings) {
    std::ostringstream out;
    settings.writeSettings(out);
    return out.str();
}

// A failed read throws out of here and the half-filled record is lost. Tests that look at what was
// read before a failure need their own record.
TSettings readText(const std::string& text) {
    TSettings settings;
    std::istringstream in(text);
    settings.readSettings(in);
    return settings;
}

// A numpunct with a decimal comma and grouped thousands, as many user locales have.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // One character with the value 3: groups of three digits, repeated to the left. 1234.5 comes
    // out as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
};

// Keeps projectFolder as it was before each test.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { savedFolder_ = projectFolder; }
    // GoogleTest calls this after a failed assertion as well, so the folder is restored then too.
    void TearDown() override { projectFolder = savedFolder_; }

    test::TempDir dir_;
    test::LogCapture log_;

private:
    std::string savedFolder_;
};

TEST(SettingsWrite, MatchesTheReferenceFileByteForByte) {
    // Line order, comments and number formats are all part of the comparison. A change to the
    // layout has to go into the reference file as well.
    EXPECT_EQ(written(referenceSettings()), referenceText());
}

TEST(SettingsWrite, IgnoresTheStreamsLocaleAndFormatAndRestoresThem) {
    // The locale takes ownership of the new facet and deletes it with its last copy, so there is
    // no delete here.
    const std::locale comma(std::locale::classic(), new CommaPunct);
    std::ostringstream out;
    out.imbue(comma);
    // If the writer used the caller's state, the growth rate 0.2 would appear as 0,20 and a
    // boolean as a word.
    out << std::fixed << std::setprecision(2) << std::boolalpha;
    referenceSettings().writeSettings(out);
    EXPECT_EQ(out.str(), referenceText());

    // This empties the text but leaves locale and format flags alone, so the next output shows
    // what the writer left behind.
    out.str("");
    out << 1234.5 << ' ' << true;
    EXPECT_EQ(out.str(), "1.234,50 true") << "the caller's own formatting is given back";
}

TEST(SettingsWrite, RealsHaveSixSignificantDigits) {
    TSettings settings = referenceSettings();
    settings.growthRate = 1.0f / 3.0f;
    settings.mutationRate = 1e-7f;
    settings.segmentLength = 1234567.0f;
    // The largest power of ten that six digits still show without an exponent; the segment length
    // above is beyond that point.
    settings.migrUpDown = 100000.0f;
    // The smallest power of ten still written in plain decimals. The mutation rate of 1e-7
    // switches to an exponent.
    settings.gammaA = 0.0001f;
    const std::vector<std::string> lines = splitLines(written(settings));
    EXPECT_EQ(lines[11], "0.333333\t// growth rate");
    // The tab belongs to the comparison, so further digits after the expected ones would be
    // noticed.
    EXPECT_EQ(lines[22].substr(0, 6), "1e-07\t");
    EXPECT_EQ(lines[24].substr(0, 7), "0.0001\t");
    EXPECT_EQ(lines[38].substr(0, 7), "100000\t");
    EXPECT_EQ(lines[39].substr(0, 12), "1.23457e+06\t");
}

TEST(SettingsRead, ReadsTheReferenceFile) {
    const TSettings settings = readText(referenceText());
    // The record read started from the defaults, so a line that was skipped or assigned to another
    // field shows up as a difference.
    EXPECT_EQ(fileFields(settings), fileFields(referenceSettings()));
}

TEST(SettingsRead, AcceptsCarriageReturnLineFeed) {
    // Each line now ends with a carriage return that getline leaves in place. The file names must
    // come back without it, or they would not match.
    const TSettings settings = readText(joinLines(splitLines(referenceText()), "\r\n"));
    EXPECT_EQ(fileFields(settings), fileFields(referenceSettings()));
}

TEST(SettingsRead, IgnoresTheStreamsLocale) {
    std::istringstream in(referenceText());
    // In this locale the point separates thousands and the comma decimals, so a text such as 0.75
    // would not be read as 0.75 if the stream's own locale were used.
    in.imbue(std::locale(std::locale::classic(), new CommaPunct));
    TSettings settings;
    settings.readSettings(in);
    EXPECT_EQ(fileFields(settings), fileFields(referenceSettings()));
}

TEST(SettingsRead, RoundTripKeepsEveryValue) {
    // Starts from the reference and turns most of the booleans round, so that both values of those
    // fields go through a write and a read.
    TSettings original = referenceSettings();
    original.initialPopFile = "pops/start.pop";
    // The lowest 16-bit value; the highest, 32767, is among the variants below.
    original.carrCap = -32768;
    original.demogModel = 1;
    // The largest 32-bit integer, which must survive without overflow.
    original.nbGenerations = 2147483647;
    original.densityOverflow = false;
    original.dynamicEnvironment = true;
    original.setDataType(MICROSAT);
    original.genotypicData = false;
    original.coalImageOutput = true;
    original.treesOutput = true;
    original.mrcaOutput = false;
    // The reader checks the form of a number and not its meaning. A negative divergence time loads
    // here and is refused only later by checkGeneticSettings.
    original.divergenceTime = -1;

    const TSettings copy = readText(written(original));
    EXPECT_EQ(fileFields(copy), fileFields(original));
}

TEST(SettingsRead, RoundTripKeepsRealsToSixDigits) {
    // These values have more digits than the file keeps, so exact equality cannot be asked for.
    TSettings original = referenceSettings();
    original.growthRate = 1.0f / 3.0f;
    original.overflowRate = 0.123456789f;
    original.segmentLength = 1234567.0f;
    original.mutationRate = 2.7182818e-9f;
    const TSettings copy = readText(written(original));
    for (const auto& [read, expected] :
         std::vector<std::pair<float, float>>{{copy.growthRate, original.growthRate},
                                              {copy.overflowRate, original.overflowRate},
                                              {copy.segmentLength, original.segmentLength},
                                              {copy.mutationRate, original.mutationRate}}) {
        // Rounding to six significant digits changes a value by at most five millionths of itself.
        // For 1234567 the file holds 1234570: the difference is 3 and the tolerance about 6.2. The
        // tolerance scales with the expected value, so that value must be positive.
        EXPECT_NEAR(read, expected, 5e-6 * expected);
    }
}

// One change to the reference file and what reading it must give.
struct Variant {
    // Shown in the trace, since all variants run through the same loop.
    const char* what;
    // Works on the lines of the reference file, without their newlines, and may change, insert or
    // remove them.
    std::function<void(std::vector<std::string>&)> edit;
    bool loads;
    // May be null where loading without an exception is all that is asked.
    std::function<void(const TSettings&)> check;  // only for files that load
};

// Lines count from 1, as in the project file, while the insert and erase calls in the variants
// count from 0. The line must exist.
void replaceLine(std::vector<std::string>& lines, int line, const std::string& text) {
    lines[line - 1] = text;
}

TEST(SettingsRead, ToleratedAndRejectedVariants) {
    const std::vector<Variant> variants = {
        {"line 6 holds a stray value", [](auto& l) { replaceLine(l, 6, "123\t// stray"); }, true,
         [](const TSettings& s) { EXPECT_EQ(s.carrCap, 250); }},
        {"line 6 holds a word", [](auto& l) { replaceLine(l, 6, "leftover words"); }, true,
         [](const TSettings& s) { EXPECT_EQ(s.carrCap, 250); }},
        {"blank lines between numbers",
         [](auto& l) {
             l.insert(l.begin() + 10, "");
             l.insert(l.begin() + 20, " \t");
             l.insert(l.begin() + 21, "\r");
         },
         true,
         [](const TSettings& s) {
             // Fields before the first blank line, directly after it and at the very end: all must
             // still sit in their places.
             EXPECT_EQ(s.generationTime, 25);
             EXPECT_EQ(s.realTimeBP, -12000);
             EXPECT_EQ(s.segmentLength, 1.23457e+06f);
         }},
        {"values without comments", [](auto& l) { replaceLine(l, 9, "301"); }, true,
         [](const TSettings& s) { EXPECT_EQ(s.nbGenerations, 301); }},
        {"comments that differ", [](auto& l) { replaceLine(l, 9, "302 generations, says who?"); }, true,
         [](const TSettings& s) { EXPECT_EQ(s.nbGenerations, 302); }},
        {"blanks before a value", [](auto& l) { replaceLine(l, 12, " \t 0.25\t// r"); }, true,
         [](const TSettings& s) { EXPECT_EQ(s.growthRate, 0.25f); }},
        {"ENDE", [](auto& l) { replaceLine(l, 41, "ENDE"); }, true, nullptr},
        {"END of file", [](auto& l) { replaceLine(l, 41, "END of file"); }, true, nullptr},
        {"indented END", [](auto& l) { replaceLine(l, 41, "  \tEND\t// last line"); }, true, nullptr},
        {"lines after END", [](auto& l) { l.push_back("whatever"); }, true, nullptr},
        {"largest carrying capacity", [](auto& l) { replaceLine(l, 7, "32767\t// K"); }, true,
         [](const TSettings& s) { EXPECT_EQ(s.carrCap, 32767); }},
        {"data type 7", [](auto& l) { replaceLine(l, 19, "7\t// data type"); }, true,
         [](const TSettings& s) {
             // The number is kept as it is; only the name falls back to DNA.
             EXPECT_EQ(s.dataType, 7);
             EXPECT_EQ(s.dataTypeName, "DNA");
         }},
        {"data type 0", [](auto& l) { replaceLine(l, 19, "0"); }, true,
         [](const TSettings& s) { EXPECT_EQ(s.dataTypeName, "MICROSAT"); }},

        {"a numeric line missing", [](auto& l) { l.erase(l.begin() + 11); }, false, nullptr},
        {"a word for a number", [](auto& l) { replaceLine(l, 9, "many\t// generations"); }, false, nullptr},
        {"a boolean 2", [](auto& l) { replaceLine(l, 13, "2\t// overflow"); }, false, nullptr},
        {"a boolean word", [](auto& l) { replaceLine(l, 31, "true\t// Tolvane"); }, false, nullptr},
        {"carrying capacity 40000", [](auto& l) { replaceLine(l, 7, "40000\t// K"); }, false, nullptr},
        {"carrying capacity -40000", [](auto& l) { replaceLine(l, 7, "-40000"); }, false, nullptr},
        {"an integer too large", [](auto& l) { replaceLine(l, 9, "3000000000"); }, false, nullptr},
        {"lower-case end", [](auto& l) { replaceLine(l, 41, "end"); }, false, nullptr},
        {"no END line", [](auto& l) { l.pop_back(); }, false, nullptr},
        {"cut off in the middle", [](auto& l) { l.resize(20); }, false, nullptr},
        {"an extra numeric line", [](auto& l) { l.insert(l.begin() + 39, "7\t// one too many"); }, false,
         nullptr},
        {"empty file", [](auto& l) { l.clear(); }, false, nullptr},
    };
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.what);
        // Each variant edits a fresh copy, so exactly one change is tested at a time.
        std::vector<std::string> lines = splitLines(referenceText());
        variant.edit(lines);
        const std::string text = joinLines(lines);
        if (variant.loads) {
            TSettings settings;
            std::istringstream in(text);
            // An assertion and not an expectation, because the check after it makes sense only for
            // a record that was read completely. A throw here ends the whole test.
            ASSERT_NO_THROW(settings.readSettings(in));
            if (variant.check) variant.check(settings);
        } else {
            try {
                readText(text);
                // Records the failure without leaving the loop, so the remaining variants still
                // run.
                ADD_FAILURE() << "no exception";
            } catch (const TException& e) {
                // One message serves all failures, whether a line is missing, a number does not
                // fit or END is absent.
                EXPECT_EQ(e.message(), "Number of lines in setting file is incorrect!");
            }
        }
    }
}

TEST(SettingsRead, NameLinesLoseCommentsAndBlanks) {
    // The results follow two rules: blanks are removed everywhere, even inside a name, and the
    // text is cut at the first // unless the line then starts with it. So a tab followed by a
    // comment is not an empty name but the comment itself, without blanks.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"my data/segs.txt\t// comment", "mydata/segs.txt"},
        {"segs.txt", "segs.txt"},
        {"  a b\tc.txt  ", "abc.txt"},
        {"segs.txt//no blank before the comment", "segs.txt"},
        {"a//b//c", "a"},
        {"// a line that starts with the comment", "//alinethatstartswiththecomment"},
        {"\t// river segment file input", "//riversegmentfileinput"},  // how an empty name comes back
        {"C:\\runs\\segs.txt // Windows", "C:\\runs\\segs.txt"},
        {"segs.txt\t// comment\r", "segs.txt"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases) {
        std::vector<std::string> lines = splitLines(referenceText());
        replaceLine(lines, 4, line);
        EXPECT_EQ(readText(joinLines(lines)).segmentFile, expected) << line;
    }
}

TEST(SettingsDataType, NamesFollowTheStoredValue) {
    // Only the low eight bits are stored: -1 becomes 255, 256 becomes 0 and 259 becomes 3. The
    // name is chosen from the stored number, so 259 is STANDARD, and numbers without a name of
    // their own are called DNA.
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {0, 0, "MICROSAT"}, {1, 1, "RFLP"},       {2, 2, "DNA"},        {3, 3, "STANDARD"},
        {4, 4, "SNP"},      {5, 5, "DNA"},        {7, 7, "DNA"},        {255, 255, "DNA"},
        {-1, 255, "DNA"},   {256, 0, "MICROSAT"}, {259, 3, "STANDARD"},
    };
    for (const auto& [number, stored, name] : cases) {
        TSettings settings;
        settings.setDataType(number);
        EXPECT_EQ(settings.dataType, stored) << number;
        EXPECT_EQ(settings.dataTypeName, name) << number;
    }
}

TEST(SettingsProjectFolder, IsTheDirectoryPartOfTheFileName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"settings_drainage.txt", ""},
        {"C:\\runs\\p1.txt", "C:\\runs\\"},
        {"/runs/p1.txt", "/runs/"},
        {"runs/2024/p1.txt", "runs/2024/"},
        {"a/b\\p1.txt", "a/b\\"},
        {"/p1.txt", ""},  // the only separator is the first character
        {"\\p1.txt", ""},
        {"./p1.txt", "./"},
        {"", ""},
    };
    for (const auto& [fileName, folder] : cases) {
        EXPECT_EQ(projectFolderOf(fileName), folder) << fileName;
    }
}

TEST_F(SettingsFileTest, LoadSetsNamesFolderAndLogsTheSummary) {
    const std::string fileName = dir_.write("project.txt", referenceText());
    TSettings settings;
    EXPECT_TRUE(settings.loadSettingsFile(fileName));
    EXPECT_EQ(settings.projectFileName, fileName);
    EXPECT_EQ(projectFolder, dir_.folder());
    EXPECT_EQ(fileFields(settings), fileFields(referenceSettings()));
    // The counts 1, 10 and 300 come from the reference record. The log is compared whole, so any
    // additional message during loading would fail the test.
    EXPECT_EQ(log_.text(),
              "\n************************\n"
              "*  General Settings:\n"
              "*  1 demographic simulations (entire simulations)\n"
              "*  10 genetic simulations (per demographic simulation)\n"
              "*  300 generations to simulate\n"
              "************************\n\n");
}

TEST_F(SettingsFileTest, UnopenableFileChangesOnlyTheProjectFileName) {
    projectFolder = "before/";
    // A pipe or a device never ends, or blocks until a writer comes: neither is a project file.
    const std::string pipe = dir_.file("pipe.txt");
    // The pipe has no writer, so opening it for reading in the ordinary way would block the test.
    // It has to be recognised before that.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& fileName :
         {dir_.file("missing.txt"), dir_.folder(), pipe, std::string("/dev/zero")}) {
        // Filled with known values first, so that a field reset or overwritten by the failed load
        // is noticed.
        TSettings settings = referenceSettings();
        try {
            settings.loadSettingsFile(fileName);
            ADD_FAILURE() << "no exception for " << fileName;
        } catch (const TException& e) {
            EXPECT_EQ(e.message(), "File '" + fileName + "' could not be opened!");
        }
        // The new name is stored although the load failed, while the folder keeps its earlier
        // value.
        EXPECT_EQ(settings.projectFileName, fileName);
        EXPECT_EQ(projectFolder, "before/");
        settings.projectFileName.clear();
        EXPECT_EQ(fileFields(settings), fileFields(referenceSettings()));
    }
}

TEST_F(SettingsFileTest, AByteOrderMarkInFrontIsNoPartOfTheFirstName) {
    // The three bytes are the UTF-8 byte order mark. If they were not skipped, they would become
    // the beginning of initialPopFile, which is the first line.
    const std::string fileName = dir_.write("bom.txt", "\xEF\xBB\xBF" + referenceText());
    TSettings settings;
    settings.loadSettingsFile(fileName);
    EXPECT_EQ(fileFields(settings), fileFields(referenceSettings()));
}

TEST_F(SettingsFileTest, ReadProblemsBecomeCouldNotBeRead) {
    std::vector<std::string> lines = splitLines(referenceText());
    replaceLine(lines, 7, "40000\t// carrying capacity per segment");
    const std::string fileName = dir_.write("sub/bad.txt", joinLines(lines));
    TSettings settings;
    try {
        settings.loadSettingsFile(fileName);
        ADD_FAILURE() << "no exception";
    } catch (const TException& e) {
        // The reader's own message about the number of lines is replaced by one that names the
        // file.
        EXPECT_EQ(e.message(), "File '" + fileName + "' could not be read!");
    }
    EXPECT_EQ(projectFolder, dir_.folder() + "sub/") << "the folder is set before reading";
    EXPECT_EQ(settings.segmentFile, "Segments.txt") << "lines before the failure are read";
    EXPECT_EQ(log_.text(), "") << "no summary for a file that failed";
}

TEST_F(SettingsFileTest, FileWithoutFolderLeavesTheProjectFolderEmpty) {
    dir_.write("settings_drainage.txt", referenceText());
    // A value left from an earlier project, which must be cleared and not merely left alone.
    projectFolder = "stale/";
    const std::filesystem::path previous = std::filesystem::current_path();
    // The name is given without a folder, so it is found only if the working directory is the one
    // that holds the file.
    std::filesystem::current_path(dir_.path());
    TSettings settings;
    EXPECT_NO_THROW(settings.loadSettingsFile("settings_drainage.txt"));
    // The working directory belongs to the whole process and is put back before the last check.
    // The load above is wrapped in an expectation, so a throw there still reaches this line.
    std::filesystem::current_path(previous);
    EXPECT_EQ(projectFolder, "");
}

TEST_F(SettingsFileTest, ReadingAloneKeepsTheProjectFolder) {
    const std::string fileName = dir_.write("first/project.txt", referenceText());
    TSettings settings;
    settings.loadSettingsFile(fileName);
    // A stream carries no file name, so reading from it has no folder to derive and must leave the
    // one set by the load.
    std::istringstream other(referenceText());
    settings.readSettings(other);
    EXPECT_EQ(projectFolder, dir_.folder() + "first/");
}

TEST_F(SettingsFileTest, WrittenFileLoadsAgain) {
    const std::string fileName = dir_.file("saved.txt");
    {
        // The inner block closes the file, and so flushes it, before it is read back below.
        std::ofstream out(fileName);
        referenceSettings().writeSettings(out);
    }
    EXPECT_EQ(test::readFile(fileName), referenceText());
    TSettings settings;
    settings.loadSettingsFile(fileName);
    EXPECT_EQ(fileFields(settings), fileFields(referenceSettings()));
}

}  // namespace
}  // namespace vandrel
