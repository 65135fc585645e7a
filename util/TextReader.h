// The one way the program reads its text files: the whole file loaded at once, then lines, words
// and numbers taken from it the way formatted stream extraction in the C locale takes numbers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vandrel {

// A file that cannot be read as text: missing, not a regular file, or failing while read.
class TextFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file. Only regular files are taken, so that a folder or a device name fails at once
// instead of reading as an empty file or never ending; a name with a NUL would open a shorter one.
std::string loadTextFile(const std::string& fileName);

// How one number came out.
enum class NumberRead { Ok, NotANumber, OutOfRange };

// Whitespace-separated numbers read as formatted stream extraction in the C locale reads them: an
// optional sign, digits, for reals an optional fraction and exponent; a number stops at the first
// character that cannot continue it, and the next one starts there. A real too small for a float
// becomes the nearest float, as stream extraction has it; one too large is out of range.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : pos_(text.data()), end_(text.data() + text.size()) {}

    // A line ends at a line feed; a last line without one ends the text.
    void skipLines(int count);
    // The next line without its line feed (nor a carriage return before it); false at the end.
    bool line(std::string_view& text);
    // The next run of characters other than blanks, tabs and line ends; empty at the end.
    std::string_view word();
    // Whether only white space is left.
    bool atEnd();

    NumberRead scan(int32_t& value) { return scanInteger(value); }
    NumberRead scan(int16_t& value) { return scanInteger(value); }
    NumberRead scan(float& value);
    bool read(int32_t& value) { return scan(value) == NumberRead::Ok; }
    bool read(float& value) { return scan(value) == NumberRead::Ok; }

private:
    template <class Integer>
    NumberRead scanInteger(Integer& value);
    void skipSpace();

    const char* pos_;
    const char* end_;
};

// A whole word that must be one number (a leading '+' allowed), as the population files hold them.
template <class Number>
NumberRead parseWholeNumber(std::string_view word, Number& value) {
    NumberScanner scanner(word);
    const NumberRead result = scanner.scan(value);
    if (result == NumberRead::Ok && !scanner.atEnd()) return NumberRead::NotANumber;
    return result;
}

}  // namespace vandrel
