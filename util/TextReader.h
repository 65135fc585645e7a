// The one way the program reads its text files: the whole file loaded at once, then lines, words
// and numbers taken from it the way formatted stream extraction in the C locale takes numbers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "util/my_string.h"

namespace vandrel {

// A file that cannot be read as text: missing, not a regular file, or failing while read.
class TextFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file. Only regular files are taken, so that a folder, a pipe or a device name fails at
// once instead of reading as an empty file or never ending; a name with a NUL would open a shorter
// one. A UTF-8 byte-order mark in front, as some editors save one, is no part of the text.
std::string loadTextFile(const std::string& fileName);

// The text without a UTF-8 byte-order mark at its start.
std::string_view withoutByteOrderMark(std::string_view text);

// How one number came out.
enum class NumberRead { Ok, NotANumber, OutOfRange };

// Whitespace-separated numbers read as formatted stream extraction in the C locale reads them: an
// optional sign, digits, for reals an optional fraction and exponent; a number stops at the first
// character that cannot continue it, and the next one starts there. A real too small for a float
// becomes the nearest float, as stream extraction has it; one too large is out of range.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text)
        : begin_(text.data()), pos_(text.data()), end_(text.data() + text.size()), counted_(begin_) {}

    // A line ends at a line feed; a last line without one ends the text.
    void skipLines(int count);
    // The next line without its line feed (nor a carriage return before it); false at the end.
    bool line(std::string_view& text);
    // The next run of characters other than blanks, tabs and line ends; empty at the end.
    std::string_view word();
    // A line as the program's text lines are read: leading blanks, tabs and carriage returns
    // skipped, then up to the line feed (consumed) or the end; a carriage return just before the
    // line feed is no part of it, and beyond my_string's limit the line is cut. Empty at the end.
    my_string textLine();
    // Whether only white space is left.
    bool atEnd();
    // Whether nothing at all is left.
    bool exhausted() const { return pos_ >= end_; }
    // Whether only blanks, tabs and carriage returns stand between here and the next line feed.
    bool lineEndsHere() const;
    // The line, counted from 1, of the next character that is not white space: where a value that
    // fails to read stands.
    int lineNumber() const;
    // The next run of characters other than white space, left unread: the value a message names.
    std::string_view wordAhead() const;

    NumberRead scan(int32_t& value) { return scanInteger(value); }
    NumberRead scan(int16_t& value) { return scanInteger(value); }
    NumberRead scan(int64_t& value) { return scanInteger(value); }
    NumberRead scan(float& value);
    // A number that must fill its whole word, so that "12,5" or "7x" is no number; the word is
    // consumed either way.
    template <class Number>
    NumberRead scanWord(Number& value) {
        const std::string_view whole = wordAhead();
        NumberRead result = scan(value);
        if (result == NumberRead::Ok && pos_ != whole.data() + whole.size()) result = NumberRead::NotANumber;
        if (!whole.empty()) pos_ = whole.data() + whole.size();
        return result;
    }
    bool read(int32_t& value) { return scan(value) == NumberRead::Ok; }
    bool read(int64_t& value) { return scan(value) == NumberRead::Ok; }
    bool read(float& value) { return scan(value) == NumberRead::Ok; }

private:
    template <class Integer>
    NumberRead scanInteger(Integer& value);
    void skipSpace();

    const char* begin_;
    const char* pos_;
    const char* end_;
    mutable const char* counted_;  // lineNumber() has counted the line feeds before this
    mutable int linesBefore_ = 0;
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
