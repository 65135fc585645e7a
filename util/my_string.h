// The program's text type: a std::string limited to 10000 characters, with the fixed
// number formats and the scanning and cutting operations the file readers rely on.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace vandrel {

class my_string {
public:
    static constexpr std::size_t maxLength = 10000;

    my_string() = default;
    my_string(const char* text);         // NOLINT(google-explicit-constructor): texts mix freely
    my_string(const std::string& text);  // NOLINT(google-explicit-constructor)

    static my_string fromInt(long value);      // as printf "%d"
    static my_string fromFloat(double value);  // as printf "%f" (6 decimals), in the C locale

    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    int length() const { return static_cast<int>(text_.size()); }
    bool empty() const { return text_.empty(); }
    char operator[](int position) const { return text_[static_cast<std::size_t>(position)]; }
    operator const std::string&() const { return text_; }  // NOLINT(google-explicit-constructor)

    // Appending beyond the limit leaves the text unchanged.
    my_string& operator+=(char c);
    my_string& operator+=(const my_string& other);

    // Concatenation beyond the limit gives an empty text.
    friend my_string operator+(const my_string& a, const my_string& b);
    friend my_string operator+(const my_string& a, const char* b);
    friend my_string operator+(const my_string& a, int value);  // the "%d" text of value

    friend bool operator==(const my_string& a, const my_string& b) { return a.text_ == b.text_; }

    // Positions count from 0; -1 means none.
    int find(const my_string& pattern) const;       // -1 for an empty, too long or absent pattern
    bool contains(const my_string& pattern) const;  // false for an empty pattern
    int findChar(char c, int from = 0) const;
    int findFirst(char c) const;
    int findLast(char c) const;
    bool containsChar(char c) const;

    void erase(int position, int count);  // nothing when position or count <= 0
    my_string removeFirst(const my_string& pattern) const;
    my_string removeBlanks() const;               // every blank and tab removed
    my_string stripComment() const;               // before the first "//", trailing blanks/tabs cut
    my_string prefix(int position) const;         // whole text for -1 or beyond the end
    my_string suffix(int position) const;         // whole text at or beyond the end
    my_string substring(int from, int to) const;  // [from, to); empty when to < from
    long toInt() const;                           // atol; -1 when that is 0 and no "0" occurs
    my_string fileNamePart() const;               // after the last '/' or '\\'
    my_string directoryPart() const;              // up to and including the last '/' or '\\'

private:
    std::string text_;
};

std::ostream& operator<<(std::ostream& out, const my_string& text);

}  // namespace vandrel
