/*
 * Loads a text file whole and scans it with one position that moves through numbers, words and
 * lines. Numbers and words skip white space first, line feeds included, while the line readers
 * stop at the next line feed, so the two kinds of call can be mixed. Number syntax is checked by
 * hand before std::from_chars converts it, and failures come back as NumberRead values, not
 * exceptions.
 */
#include "util/TextReader.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vandrel {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Stream extraction fails on overflow but takes an underflow as the nearest float (0 or a denormal);
// from_chars reports both alike, so the C library tells the two apart.
NumberRead outOfRange(const char* first, const char* last, float& value) {
    // Made once and kept; with the C locale the decimal point is '.' whatever locale the process
    // uses.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    // strtof_l needs a terminating zero, which the scanned range does not have.
    const std::string token(first, last);
    char* end = nullptr;
    const float parsed = strtof_l(token.c_str(), &end, cLocale);
    if (end != token.c_str() + token.size()) return NumberRead::NotANumber;
    // 1e300 becomes infinity and is refused; 1e-60 becomes 0 and is accepted.
    if (std::isinf(parsed)) return NumberRead::OutOfRange;
    value = parsed;
    return NumberRead::Ok;
}

}  // namespace

std::string loadTextFile(const std::string& fileName) {
    // The system would take the name as ending at the zero byte and look at a different file.
    if (fileName.find('\0') != std::string::npos) throw TextFileError("cannot read " + fileName);
    std::error_code error;
    // Checked before opening, because opening a pipe would wait for a writer.
    if (!std::filesystem::is_regular_file(fileName, error)) throw TextFileError("cannot read " + fileName);
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw TextFileError("cannot open " + fileName);
    std::string content;
    char chunk[1 << 16];
    // The last, short read fails but still delivers bytes, so gcount decides. A file of 70000
    // bytes comes as 65536 and then 4464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets eof and fail, not bad; bad means that the reading itself broke off.
    if (in.bad()) throw TextFileError("cannot read " + fileName);
    // The difference in size is 3 with a mark and 0 without.
    content.erase(0, content.size() - withoutByteOrderMark(content).size());
    return content;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (text.substr(0, mark.size()) == mark) text.remove_prefix(mark.size());
    return text;
}

// Stops quietly at the end of the text when there are fewer lines than `count`.
void NumberScanner::skipLines(int count) {
    for (int i = 0; i < count && pos_ < end_; ++i) {
        const void* lineFeed = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_));
        pos_ = lineFeed ? static_cast<const char*>(lineFeed) + 1 : end_;
    }
}

// Unlike textLine, keeps leading white space and also drops a return at the very end of the text.
// An empty line gives true with empty text; false means that nothing is left. `text` is a view
// into the scanned characters, not a copy.
bool NumberScanner::line(std::string_view& text) {
    if (pos_ >= end_) return false;
    const void* lineFeed = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_));
    const char* stop = lineFeed ? static_cast<const char*>(lineFeed) : end_;
    text = std::string_view(pos_, static_cast<std::size_t>(stop - pos_));
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    pos_ = lineFeed ? stop + 1 : end_;
    return true;
}

my_string NumberScanner::textLine() {
    while (pos_ < end_ && (*pos_ == ' ' || *pos_ == '\t' || *pos_ == '\r')) ++pos_;
    const void* lineFeed = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_));
    const char* stop = lineFeed ? static_cast<const char*>(lineFeed) : end_;
    std::string_view text(pos_, static_cast<std::size_t>(stop - pos_));
    // Only a return right before the line feed belongs to the line end; one at the very end stays.
    if (lineFeed && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    // Moves past the whole line before the text is cut to maxLength, so the cut part is not read
    // as the next line.
    pos_ = lineFeed ? stop + 1 : end_;
    return my_string(std::string(text.substr(0, my_string::maxLength)));
}

// Looks ahead without moving; the end of the text counts as a line end.
bool NumberScanner::lineEndsHere() const {
    for (const char* p = pos_; p < end_ && *p != '\n'; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r') return false;
    }
    return true;
}

// The number is that of the next value, not of the position: blank lines in between are counted.
// The cached count changes even though the method is const.
int NumberScanner::lineNumber() const {
    const char* p = pos_;
    while (p < end_ && isSpace(*p)) ++p;
    // Readers ask before every value, and the scanner only moves forwards: counting on from the last
    // answer keeps a whole file's questions linear in its size.
    if (p < counted_) {
        counted_ = begin_;
        linesBefore_ = 0;
    }
    // Adds the line feeds between the last answer and p, so counted_ and linesBefore_ must change
    // together.
    linesBefore_ += static_cast<int>(std::count(counted_, p, '\n'));
    counted_ = p;
    return 1 + linesBefore_;
}

// Finds the same word as word() but leaves the position alone; empty when just white space is
// left.
std::string_view NumberScanner::wordAhead() const {
    const char* first = pos_;
    while (first < end_ && isSpace(*first)) ++first;
    const char* last = first;
    while (last < end_ && !isSpace(*last)) ++last;
    return std::string_view(first, static_cast<std::size_t>(last - first));
}

std::string_view NumberScanner::word() {
    skipSpace();
    const char* first = pos_;
    while (pos_ < end_ && !isSpace(*pos_)) ++pos_;
    return std::string_view(first, static_cast<std::size_t>(pos_ - first));
}

// Consumes white space, line feeds included, so a textLine() after it does not see the empty lines
// passed here.
bool NumberScanner::atEnd() {
    skipSpace();
    return pos_ == end_;
}

void NumberScanner::skipSpace() {
    while (pos_ < end_ && isSpace(*pos_)) ++pos_;
}

// Reads an optional sign and digits and stops at the first other character: "12,5" gives 12 and
// leaves ",5". Without digits the position stays at the start of the word. For int16_t, 40000 is
// OutOfRange, is consumed whole and leaves `value` unchanged.
template <class Integer>
NumberRead NumberScanner::scanInteger(Integer& value) {
    skipSpace();
    const char* p = pos_;
    if (p < end_ && (*p == '+' || *p == '-')) ++p;
    const char* digits = p;
    while (p < end_ && isDigit(*p)) ++p;
    if (p == digits) return NumberRead::NotANumber;
    // from_chars takes a minus but no plus. The whole run of digits is consumed either way, so a huge
    // number never comes apart into several smaller ones.
    const char* first = *pos_ == '+' ? pos_ + 1 : pos_;
    const auto result = std::from_chars(first, p, value);
    pos_ = p;
    if (result.ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
    return result.ec == std::errc() && result.ptr == p ? NumberRead::Ok : NumberRead::NotANumber;
}

// The template's body is in this source file, so an integer type used elsewhere needs its
// instantiation here.
template NumberRead NumberScanner::scanInteger(int32_t&);
template NumberRead NumberScanner::scanInteger(int16_t&);
template NumberRead NumberScanner::scanInteger(int64_t&);

// Walks over sign, digits, point and exponent first, which keeps out "nan" and "inf", words that
// from_chars would accept. When the syntax fails, the position stays at the start of the number.
NumberRead NumberScanner::scan(float& value) {
    skipSpace();
    const char* p = pos_;
    if (p < end_ && (*p == '+' || *p == '-')) ++p;
    const char* mantissa = p;
    while (p < end_ && isDigit(*p)) ++p;
    std::ptrdiff_t digits = p - mantissa;
    if (p < end_ && *p == '.') {
        const char* fraction = ++p;
        while (p < end_ && isDigit(*p)) ++p;
        // Digits on either side of the point are enough: "5." and ".5" pass, "." alone does not.
        digits += p - fraction;
    }
    if (digits == 0) return NumberRead::NotANumber;
    if (p < end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end_ && (*p == '+' || *p == '-')) ++p;
        const char* exponent = p;
        while (p < end_ && isDigit(*p)) ++p;
        if (p == exponent) return NumberRead::NotANumber;  // "1e" is no number for stream extraction either
    }
    const char* first = *pos_ == '+' ? pos_ + 1 : pos_;
    const auto result = std::from_chars(first, p, value, std::chars_format::general);
    const char* last = p;
    pos_ = p;
    // The position is already past the number, so an overflow is consumed like a good value.
    if (result.ec == std::errc::result_out_of_range) return outOfRange(first, last, value);
    return result.ec == std::errc() && result.ptr == last ? NumberRead::Ok : NumberRead::NotANumber;
}

}  // namespace vandrel
