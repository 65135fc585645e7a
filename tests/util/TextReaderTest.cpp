/*
 * Pins down how the scanner cuts text into lines, words and numbers, and which files the loader
 * accepts. The scanner tests feed literal strings and follow one position through mixed calls, so
 * an expected value also shows how much the calls before it consumed. The loader tests use a
 * temporary folder and check both the returned bytes and the refusals.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "util/TextReader.h"

namespace vandrel {
namespace {

std::vector<std::string> textLines(NumberScanner& in, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(in.textLine().str());
    return lines;
}

// White space in front of a line is dropped, blanks behind its text stay. The return in "last\r"
// has no line feed after it and stays too.
TEST(TextLines, AcceptLineFeedAndCarriageReturnLineFeed) {
    NumberScanner in(" \t first line \r\n\r\n\t\r second\n\ninner\rreturn\r\nlast\r");
    const std::vector<std::string> expected = {"first line ", "", "second", "", "inner\rreturn", "last\r"};
    EXPECT_EQ(textLines(in, 6), expected);
    EXPECT_TRUE(in.exhausted());
    // Reading past the end gives an empty line, not an error.
    EXPECT_EQ(in.textLine().str(), "");
}

// The 500 characters beyond the limit are dropped; they must not come back as a line of their own.
TEST(TextLines, OverlongLineIsCutAndConsumed) {
    const std::string text = std::string(10500, 'x') + "\nnext\n";
    NumberScanner in(text);
    EXPECT_EQ(in.textLine().length(), 10000);
    EXPECT_EQ(in.textLine().str(), "next");
}

TEST(TextLines, NumbersAndLinesShareOnePosition) {
    NumberScanner in("\n\n  12 rest of line\n3.5\tcomment\r\nnext");
    int32_t whole = 0;
    float real = 0;
    ASSERT_TRUE(in.read(whole));  // empty lines before a number are white space
    EXPECT_EQ(whole, 12);
    EXPECT_EQ(in.textLine().str(), "rest of line");
    ASSERT_TRUE(in.read(real));
    EXPECT_EQ(real, 3.5f);
    EXPECT_EQ(in.textLine().str(), "comment");
    EXPECT_EQ(in.textLine().str(), "next");
}

// A failed word is still consumed whole: "12,5 7" gives NotANumber and leaves 7, not ",5".
TEST(NumberWords, AWordIsOneNumberOrNone) {
    struct Case {
        const char* text;
        NumberRead read;
        const char* after;  // what a second word gives
    };
    const Case cases[] = {
        {"12 7", NumberRead::Ok, "7"},          {"12,5 7", NumberRead::NotANumber, "7"},
        {"7x 8", NumberRead::NotANumber, "8"},  {"nan 1", NumberRead::NotANumber, "1"},
        {"inf 1", NumberRead::NotANumber, "1"}, {"1e300 2", NumberRead::OutOfRange, "2"},
        {"-0.5e-3\t9", NumberRead::Ok, "9"},    {"", NumberRead::NotANumber, ""},
    };
    for (const Case& c : cases) {
        NumberScanner in(c.text);
        float value = 0;
        EXPECT_EQ(in.scanWord(value), c.read) << c.text;
        EXPECT_EQ(std::string(in.word()), c.after) << c.text;
    }
}

TEST(NumberWords, LineNumbersNameWhereTheNextValueStands) {
    NumberScanner in("a\nb\n\n  7 x\r\n\n 8");
    in.skipLines(2);
    EXPECT_EQ(in.lineNumber(), 4);
    int32_t value = 0;
    ASSERT_TRUE(in.read(value));
    EXPECT_EQ(in.lineNumber(), 4);
    EXPECT_FALSE(in.lineEndsHere());
    EXPECT_EQ(std::string(in.wordAhead()), "x");
    EXPECT_EQ(in.word(), "x");
    EXPECT_TRUE(in.lineEndsHere());
    EXPECT_EQ(in.lineNumber(), 6);
}

TEST(TextFiles, AByteOrderMarkIsNoPartOfTheText) {
    const test::TempDir dir;
    EXPECT_EQ(loadTextFile(dir.write("bom.txt",
                                     "\xEF\xBB\xBF"
                                     "12\n")),
              "12\n");
    // Two of the mark's three bytes are ordinary text and stay.
    EXPECT_EQ(loadTextFile(dir.write("plain.txt",
                                     "\xEF\xBB"
                                     "12\n")),
              "\xEF\xBB"
              "12\n");
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBF"), "");
}

// Opening a pipe without a writer blocks and /dev/zero has no end, so a loader that did not check
// the file type first would hang here.
TEST(TextFiles, OnlyRegularFilesAreRead) {
    const test::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {fifo, std::string("/dev/zero"), dir.folder(), dir.file("missing")}) {
        EXPECT_THROW(loadTextFile(name), TextFileError) << name;
    }
}

}  // namespace
}  // namespace vandrel
