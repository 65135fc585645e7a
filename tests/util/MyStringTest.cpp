// Tests of the program's text type: number formats, the length limit, searching, cutting and
// reading lines and words from streams.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <locale>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "util/my_string.h"

namespace vandrel {
namespace {

// The limits of int are included because INT_MIN has no positive counterpart in int, which breaks
// conversions that negate first.
TEST(MyStringNumbers, IntegerTextIsPrintfD) {
    const std::vector<std::pair<long, std::string>> cases = {{0, "0"},
                                                             {7, "7"},
                                                             {-42, "-42"},
                                                             {1234567, "1234567"},
                                                             {INT_MAX, "2147483647"},
                                                             {INT_MIN, "-2147483648"}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(my_string::fromInt(value).str(), expected) << value;
    }
}

// Six decimals are written at all sizes, without an exponent, and negative zero keeps its sign.
TEST(MyStringNumbers, FloatTextIsPrintfF) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {1.5, "1.500000"},
        {-0.25, "-0.250000"},
        {1e-7, "0.000000"},
        {0.0000005, "0.000000"},  // the double just below 5e-7 rounds down
        {0.0000015, "0.000002"},  // and the one just above 1.5e-6 rounds up
        {123456789.125, "123456789.125000"},
        {1e20, "100000000000000000000.000000"},
        {static_cast<double>(0.1f), "0.100000"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(my_string::fromFloat(value).str(), expected) << value;
    }
}

TEST(MyStringNumbers, FloatTextOfLargestDoubleIsComplete) {
    const std::string text = my_string::fromFloat(1.7976931348623157e308).str();
    // The largest double has 309 digits before the point; the point and six decimals add 7, making
    // 316 characters. A shorter conversion buffer would cut the text.
    EXPECT_EQ(text.size(), 309u + 7u);
    EXPECT_EQ(text.substr(0, 6), "179769");
    EXPECT_EQ(text.substr(text.size() - 7), ".000000");
}

// A numpunct that writes a decimal comma and groups thousands, as many user locales do.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte value 3, not the digit, which means groups of three: a stream
    // using this locale writes 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

TEST(MyStringNumbers, NumberTextsIgnoreTheProcessLocale) {
    // The locale object owns the facet and deletes it, so there is no delete here.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    // Also switch the C library's locale when a decimal-comma locale is installed here.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    // The first installed name wins. If none is installed, the C locale stays as it was and the
    // test still covers the C++ one.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) break;
    }
    // Texts are made under the changed locales but compared after both are restored, so the checks
    // and their failure output are not affected.
    const std::string floatText = my_string::fromFloat(1234.5).str();
    const std::string intText = my_string::fromInt(1234567).str();
    const std::string joined = (my_string("n=") + 1234567).str();
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);

    EXPECT_EQ(floatText, "1234.500000");
    EXPECT_EQ(intText, "1234567");
    EXPECT_EQ(joined, "n=1234567");
}

TEST(MyStringLimit, AppendingBeyondTheLimitLeavesTheTextUnchanged) {
    // One character short of the limit, so the next append fills it exactly and the one after is
    // refused.
    my_string full(std::string(my_string::maxLength - 1, 'a'));
    full += 'b';
    ASSERT_EQ(full.length(), 10000);
    EXPECT_EQ(full[9999], 'b');
    full += 'c';
    EXPECT_EQ(full.length(), 10000);
    EXPECT_EQ(full[9999], 'b');

    my_string almost(std::string(9998, 'a'));
    // An append is all or nothing: 9998 + 3 would be 10001, so not even the first two characters
    // are taken, while 9998 + 2 fits.
    almost += my_string("xyz");
    EXPECT_EQ(almost.length(), 9998);
    almost += my_string("xy");
    EXPECT_EQ(almost.length(), 10000);
}

// Unlike +=, which keeps the old text, operator + gives an empty result when the sum is too long.
// Exactly 10000 characters still fit.
TEST(MyStringLimit, ConcatenationBeyondTheLimitIsEmpty) {
    const my_string half(std::string(5000, 'a'));
    EXPECT_EQ((half + half).length(), 10000);
    EXPECT_TRUE((half + half + "x").empty());
    EXPECT_TRUE((half + my_string(std::string(5001, 'b'))).empty());
    const my_string nearlyFull(std::string(9998, 'a'));
    // The digits count towards the limit: 123 would make 10001 characters, 12 makes 10000.
    EXPECT_TRUE((nearlyFull + 123).empty());
    EXPECT_EQ((nearlyFull + 12).length(), 10000);
}

// Construction cuts overlong text instead of refusing it, and a null pointer gives an empty text.
TEST(MyStringLimit, OverlongTextKeepsWhatFits) {
    EXPECT_EQ(my_string(std::string(12000, 'z')).length(), 10000);
    EXPECT_EQ(my_string(static_cast<const char*>(nullptr)).length(), 0);
}

TEST(MyStringBuild, ConcatenationForms) {
    // Numbers are appended in decimal with no separator, so -3 brings just its own sign.
    EXPECT_EQ((my_string("run") + my_string("_") + "x" + 12 + -3).str(), "run_x12-3");
    my_string text("a");
    text += 'b';
    text += my_string("cd");
    EXPECT_EQ(text.str(), "abcd");
}

TEST(MyStringSearch, FindAndContains) {
    struct Case {
        const char* text;
        const char* pattern;
        int position;
    };
    // An empty pattern counts as not found, unlike in std::string, where it matches at 0.
    const std::vector<Case> cases = {
        {"abcabc", "bc", 1}, {"abcabc", "abc", 0}, {"abcabc", "cab", 2}, {"abc", "", -1},
        {"abc", "abcd", -1}, {"abc", "x", -1},     {"", "a", -1},        {"a//b//c", "//", 1},
    };
    for (const auto& c : cases) {
        const my_string text(c.text);
        EXPECT_EQ(text.find(c.pattern), c.position) << c.text << " / " << c.pattern;
        EXPECT_EQ(text.contains(c.pattern), c.position != -1) << c.text << " / " << c.pattern;
    }
}

TEST(MyStringSearch, Characters) {
    // The escaped backslash is one character, so the slashes are at 1 and 5 and the last index is
    // 6.
    const my_string text("a/b\\c/d");
    EXPECT_EQ(text.findFirst('/'), 1);
    EXPECT_EQ(text.findLast('/'), 5);
    EXPECT_EQ(text.findChar('/', 2), 5);
    // The start position is itself searched. A start past the end finds nothing, and a negative
    // one searches from the beginning.
    EXPECT_EQ(text.findChar('/', 5), 5);
    EXPECT_EQ(text.findChar('/', 6), -1);
    EXPECT_EQ(text.findChar('/', 100), -1);
    EXPECT_EQ(text.findChar('a', -3), 0);
    EXPECT_EQ(text.findFirst('x'), -1);
    EXPECT_EQ(text.findLast('x'), -1);
    EXPECT_TRUE(text.containsChar('\\'));
    EXPECT_FALSE(text.containsChar('x'));
    EXPECT_EQ(my_string().findLast('a'), -1);
}

TEST(MyStringCut, Erase) {
    struct Case {
        int position;
        int count;
        const char* expected;
    };
    // A count running past the end is clipped, so {4, 10} removes "ef". Positions outside the text
    // and counts below 1 change nothing.
    const std::vector<Case> cases = {
        {0, 2, "abcdef"},  // position 0 is left alone
        {-1, 2, "abcdef"}, {2, 0, "abcdef"}, {2, -1, "abcdef"}, {2, 2, "abef"},
        {4, 10, "abcd"},   {5, 1, "abcde"},  {6, 1, "abcdef"},  {99, 1, "abcdef"},
    };
    for (const auto& c : cases) {
        my_string text("abcdef");
        text.erase(c.position, c.count);
        EXPECT_EQ(text.str(), c.expected) << c.position << "," << c.count;
    }
}

TEST(MyStringCut, RemovingAndStripping) {
    // One match is removed, not all of them.
    EXPECT_EQ(my_string("a.txt.txt").removeFirst(".txt").str(), "a.txt");
    EXPECT_EQ(my_string("a.txt").removeFirst(".dat").str(), "a.txt");
    EXPECT_EQ(my_string("a.txt").removeFirst("").str(), "a.txt");
    // Spaces and tabs go from inside the text as well as from its ends; the next check shows that
    // a newline stays.
    EXPECT_EQ(my_string(" my\tdata / segs.txt \t").removeBlanks().str(), "mydata/segs.txt");
    EXPECT_EQ(my_string("a\nb").removeBlanks().str(), "a\nb");

    // The text is cut at the first "//" and blanks before it are dropped. A single slash, as in
    // "a/b", does not start a comment.
    const std::vector<std::pair<std::string, std::string>> comments = {
        {"value \t// comment", "value"}, {"value", "value"},       {"value  \t", "value"},
        {"// all comment", ""},          {"a/b // c // d", "a/b"}, {"", ""},
    };
    for (const auto& [text, expected] : comments) {
        EXPECT_EQ(my_string(text).stripComment().str(), expected) << text;
    }
}

TEST(MyStringCut, PrefixSuffixSubstring) {
    const my_string text("abcdef");
    struct Case {
        int position;
        const char* prefix;
        const char* suffix;
    };
    // The character at the position belongs to neither part: 2 splits "abcdef" into "ab" and
    // "def", losing the 'c'. A position outside the text returns the whole text from both.
    const std::vector<Case> cases = {
        {-1, "abcdef", "abcdef"}, {0, "", "bcdef"},        {2, "ab", "def"},
        {5, "abcde", ""},         {6, "abcdef", "abcdef"}, {40, "abcdef", "abcdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text.prefix(c.position).str(), c.prefix) << c.position;
        EXPECT_EQ(text.suffix(c.position).str(), c.suffix) << c.position;
    }

    // The end is exclusive, so {1, 4} takes indexes 1 to 3. Ends outside the text are clipped, and
    // a start at or after the end gives an empty text.
    const std::vector<std::tuple<int, int, std::string>> substrings = {
        {1, 4, "bcd"}, {0, 6, "abcdef"}, {2, 2, ""}, {4, 1, ""}, {3, 99, "def"}, {-2, 2, "ab"}, {7, 9, ""},
    };
    for (const auto& [from, to, expected] : substrings) {
        EXPECT_EQ(text.substring(from, to).str(), expected) << from << "," << to;
    }
}

TEST(MyStringConvert, ToInt) {
    // Text without a readable number gives -1, while digits followed by other characters give the
    // leading number.
    const std::vector<std::pair<std::string, long>> cases = {
        {"0", 0},    {"42", 42}, {"  -17", -17}, {"12abc", 12},
        {"abc", -1}, {"", -1},   {"x0", 0},  // atol reads nothing, but the text holds a "0"
        {"-", -1},   {"+5", 5},  {"007", 7},     {"2147483647", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(my_string(text).toInt(), expected) << text;
    }
}

TEST(MyStringConvert, FileAndDirectoryParts) {
    struct Case {
        const char* path;
        const char* file;
        const char* directory;
    };
    // Either slash separates, and the last one in the path decides. The directory keeps its
    // separator, so directory plus file gives the path back.
    const std::vector<Case> cases = {
        {"data/segs.txt", "segs.txt", "data/"}, {"C:\\runs\\p1.txt", "p1.txt", "C:\\runs\\"},
        {"a\\b/c.txt", "c.txt", "a\\b/"},       {"a/b\\c.txt", "c.txt", "a/b\\"},
        {"/top.txt", "top.txt", "/"},           {"dir/", "", "dir/"},
        {"plain.txt", "plain.txt", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(my_string(c.path).fileNamePart().str(), c.file) << c.path;
        EXPECT_EQ(my_string(c.path).directoryPart().str(), c.directory) << c.path;
    }
}

// The space inside the text is written as it is, with no quoting.
TEST(MyStringStream, WritesTheText) {
    std::ostringstream out;
    out << my_string("a b") << '|';
    EXPECT_EQ(out.str(), "a b|");
}

}  // namespace
}  // namespace vandrel
