// The program's text type: number texts in the C locale whatever the process locale is, the
// 10000-character limit, and the scanning and cutting the file readers are built on.
#include "util/my_string.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace vandrel {

namespace {

// Searches return this int instead of std::string::npos, and prefix() and suffix() both accept it
// as "not found" and give back the whole text.
constexpr int npos = -1;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// A null pointer becomes an empty text, since building a std::string from null is undefined.
my_string::my_string(const char* text) : my_string(std::string(text ? text : "")) {}

// Texts that arrive too long keep what fits; nothing downstream expects more.
my_string::my_string(const std::string& text) : text_(text.substr(0, maxLength)) {}

my_string my_string::fromInt(long value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // to_chars writes no terminating NUL, so the length comes from result.ptr; 32 characters hold
    // even a 64-bit long with its sign.
    return my_string(std::string(buffer.data(), result.ptr));
}

my_string my_string::fromFloat(double value) {
    // Large enough for "%f" of the largest double: 309 integer digits, sign, point and 6 decimals.
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return my_string();
    return my_string(std::string(buffer.data(), result.ptr));
}

my_string& my_string::operator+=(char c) {
    if (text_.size() < maxLength) text_ += c;
    return *this;
}

my_string& my_string::operator+=(const my_string& other) {
    // All or nothing, unlike the constructor, which cuts: 9999 characters plus 2 more stay 9999.
    if (text_.size() + other.text_.size() <= maxLength) text_ += other.text_;
    return *this;
}

my_string operator+(const my_string& a, const my_string& b) {
    if (a.text_.size() + b.text_.size() > my_string::maxLength) return my_string();
    my_string joined;
    joined.text_ = a.text_ + b.text_;
    return joined;
}

my_string operator+(const my_string& a, const char* b) {
    // The conversion cuts b to maxLength before the sum is checked, so an overlong b still gives
    // an empty result unless a is empty.
    return a + my_string(b);
}

my_string operator+(const my_string& a, int value) {
    return a + my_string::fromInt(value);
}

int my_string::find(const my_string& pattern) const {
    // std::string::find would report an empty pattern at position 0; here it counts as absent,
    // which contains() and removeFirst() inherit.
    if (pattern.empty() || pattern.text_.size() > text_.size()) return npos;
    const std::size_t position = text_.find(pattern.text_);
    return position == std::string::npos ? npos : static_cast<int>(position);
}

bool my_string::contains(const my_string& pattern) const {
    return find(pattern) != npos;
}

int my_string::findChar(char c, int from) const {
    if (from < 0) from = 0;
    if (from >= length()) return npos;
    const std::size_t position = text_.find(c, static_cast<std::size_t>(from));
    return position == std::string::npos ? npos : static_cast<int>(position);
}

int my_string::findFirst(char c) const {
    return findChar(c, 0);
}

int my_string::findLast(char c) const {
    const std::size_t position = text_.rfind(c);
    return position == std::string::npos ? npos : static_cast<int>(position);
}

bool my_string::containsChar(char c) const {
    return findFirst(c) != npos;
}

void my_string::erase(int position, int count) {
    // Position 0 is left alone on purpose: the readers count on this old behaviour.
    if (position <= 0 || count <= 0 || position >= length()) return;
    // A count reaching past the end is cut by std::string::erase: erase(4, 10) on "abcdef" leaves
    // "abcd".
    text_.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
}

my_string my_string::removeFirst(const my_string& pattern) const {
    const int position = find(pattern);
    if (position == npos) return *this;
    my_string result = *this;
    // Works on text_ directly because erase() would refuse a match at position 0.
    result.text_.erase(static_cast<std::size_t>(position), pattern.text_.size());
    return result;
}

my_string my_string::removeBlanks() const {
    my_string result;
    for (const char c : text_) {
        if (!isBlank(c)) result.text_ += c;
    }
    return result;
}

my_string my_string::stripComment() const {
    const int position = find("//");
    // Without a "//" the position is -1 and prefix() returns the whole text, so trailing blanks
    // are cut either way: "12 // n" and "12 " both give "12".
    my_string result = prefix(position);
    while (!result.text_.empty() && isBlank(result.text_.back())) result.text_.pop_back();
    return result;
}

my_string my_string::prefix(int position) const {
    if (position < 0 || position >= length()) return *this;
    return substring(0, position);
}

// The character at position is itself dropped: suffix(1) of "a/b" is "b", and the last position
// gives an empty text.
my_string my_string::suffix(int position) const {
    if (position >= length()) return *this;
    if (position < 0) position = -1;
    return substring(position + 1, length());
}

// Both ends are clamped to the text before the subtraction, so the unsigned length cannot wrap.
my_string my_string::substring(int from, int to) const {
    if (from < 0) from = 0;
    if (to > length()) to = length();
    if (to <= from) return my_string();
    my_string result;
    result.text_ = text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    return result;
}

long my_string::toInt() const {
    // strtol instead of atol: same reading, but a value out of range saturates instead of being undefined.
    const long value = std::strtol(text_.c_str(), nullptr, 10);
    // strtol returns 0 both for a real zero and for no digits, so a '0' anywhere decides: "abc"
    // gives -1, but "x0" gives 0. A genuine "-1" looks the same as a failure.
    if (value == 0 && !containsChar('0')) return -1;
    return value;
}

my_string my_string::fileNamePart() const {
    // npos is below every real position, so max picks the later separator of either kind. Without
    // one, suffix(-1) returns the whole name; "dir/" gives an empty one.
    const int position = std::max(findLast('/'), findLast('\\'));
    return suffix(position);
}

my_string my_string::directoryPart() const {
    const int position = std::max(findLast('/'), findLast('\\'));
    if (position == npos) return my_string();
    // The separator is kept, so this part followed by fileNamePart() restores the path:
    // "dir/f.txt" splits into "dir/" and "f.txt".
    return substring(0, position + 1);
}

std::ostream& operator<<(std::ostream& out, const my_string& text) {
    return out << text.str();
}

}  // namespace vandrel
