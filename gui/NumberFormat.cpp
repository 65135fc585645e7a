#include "gui/NumberFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vandrel::gui {

namespace {

// Length of the decimal number at the start of `text` (sign, digits with an optional point, an
// exponent only when digits follow it); 0 when there is none. Hexadecimal, "inf" and "nan" are no
// numbers here, whatever the C library would accept.
std::size_t numberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" are numbers, while "." or a
    // lone sign is none.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // `j` looks ahead and `i` follows only if exponent digits were found: "12e+3" has length
        // 5, but "12e+" has length 2.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t expStart = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j > expStart) i = j;
    }
    return i;
}

double toDouble(std::string_view number) {
    // `from_chars` accepts a leading minus but no plus.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // `from_chars` leaves `value` untouched in this case, so infinity serves as the mark for it.
    // Both callers test for it: `readReal` throws and `readLenient` returns 0.
    if (result.ec == std::errc::result_out_of_range) {
        return number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    }
    return value;
}

// The result is a view into the caller's text and is valid only as long as that text lives. The
// casts are needed because `isspace` is undefined for negative char values.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string integerMessage(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// A decimal number 0.d1d2d3... x 10^exponent with the 17 significant digits that carry a double.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Needs a finite value, which `formatFixed` ensures. 1234.5 prints as 1.2345000000000000e+03 and
// becomes the digits 12345000000000000 with exponent 4: one more than printf's, because here the
// point stands before the first digit.
Decimal toDecimal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.16e", value);
    Decimal d;
    const char* p = buffer;
    if (*p == '-') d.negative = true, ++p;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.') d.digits += *p;
    }
    d.exponent = std::atoi(p + 1) + 1;
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero as people round decimals (1234.5 -> 1235).
void roundTo(Decimal& d, int keep) {
    // `formatFixed` can ask for no digits or fewer when a value is far below one. With `keep` at 0
    // the first digit decides: 0.00004 vanishes, while 0.00006 becomes a single 1 one place higher
    // and shows as 0.0001.
    if (keep < 0 || (keep == 0 && d.digits[0] < '5')) {
        d.digits = "0";
        return;
    }
    // Looked up before the resize below cuts off the deciding digit.
    const bool up = keep < static_cast<int>(d.digits.size()) && d.digits[std::size_t(keep)] >= '5';
    if (keep == 0) {
        d.digits = "1";
        ++d.exponent;
        return;
    }
    d.digits.resize(std::min(d.digits.size(), std::size_t(keep)));
    if (!up) return;
    int i = static_cast<int>(d.digits.size()) - 1;
    // Carries through trailing nines. 999.96 kept to four digits is 9999 and rounds up to 0000;
    // the leading 1 is then put in front, one zero dropped and the exponent raised from 3 to 4,
    // which gives 1000.
    for (; i >= 0 && d.digits[std::size_t(i)] == '9'; --i) d.digits[std::size_t(i)] = '0';
    if (i >= 0) {
        ++d.digits[std::size_t(i)];
    } else {
        d.digits.insert(0, "1");
        d.digits.pop_back();
        ++d.exponent;
    }
}

bool isZero(const Decimal& d) {
    return d.digits.find_first_not_of('0') == std::string::npos;
}

// "1.235E+05": the mantissa with `precision` digits, the exponent with its sign and at least two digits.
std::string exponentForm(const Decimal& d, int precision) {
    std::string mantissa = d.digits;
    mantissa.resize(std::size_t(precision), '0');
    std::string text = d.negative ? "-" : "";
    text += mantissa.substr(0, 1);
    if (precision > 1) text += "." + mantissa.substr(1);
    char exponent[16];
    // Less one, because the mantissa is written with one digit before the point. 123456 at
    // precision 4 has the digits 1235 and exponent 6, hence "1.235E+05".
    std::snprintf(exponent, sizeof exponent, "E%+03d", d.exponent - 1);
    return text + exponent;
}

std::string fourDecimals(const Decimal& d) {
    // Positions outside the stored digits read as 0, which supplies the zeros behind the point as
    // well as those at the end. Digits 125 with exponent 2 give 12.5000; digit 5 with exponent -1
    // gives 0.0500.
    const auto digit = [&](int i) {
        return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[std::size_t(i)] : '0';
    };
    // A negative value rounded away to nothing loses its minus sign.
    std::string text = d.negative && !isZero(d) ? "-" : "";
    if (d.exponent <= 0) {
        text += "0";
    } else {
        for (int i = 0; i < d.exponent; ++i) text += digit(i);
    }
    text += '.';
    for (int i = d.exponent; i < d.exponent + 4; ++i) text += digit(i);
    return text;
}

}  // namespace

// `precision` counts significant digits, not decimals; it also sets how many digits may stand
// before the point until the exponent form takes over.
std::string formatFixed(double value, int precision) {
    if (!std::isfinite(value)) return value != value ? "NAN" : (value > 0 ? "INF" : "-INF");
    if (value == 0) return "0.0000";
    Decimal d = toDecimal(value);
    roundTo(d, precision);
    if (isZero(d)) return "0.0000";
    // Tested after rounding, since rounding can add a place: 9999.6 at precision 4 becomes 1000
    // with exponent 5 and is shown as "1.000E+04".
    if (d.exponent > precision) return exponentForm(d, precision);
    // Keeps the digits before the point and four behind it; for small values this count can be
    // zero or negative.
    roundTo(d, d.exponent + 4);
    return fourDecimals(d);
}

std::string formatGeneral(double value) {
    if (!std::isfinite(value)) return value != value ? "NAN" : (value > 0 ? "INF" : "-INF");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text = buffer;
    // "1E-05" -> "1E-5", "1E+20" -> "1E20": the exponent without plus sign or leading zeros.
    const auto e = text.find('E');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    exponent.erase(0, 1);
    // The minimum leaves at least one digit standing, even if all of them were zeros.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "E" + (negative ? "-" : "") + exponent;
}

int32_t readInteger(const std::string& text) {
    std::string_view digits = trimmed(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int32_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool whole = result.ec == std::errc() && result.ptr == digits.data() + digits.size();
    // The last condition refuses "+-5", which would pass as -5 once its plus is removed. Numbers
    // beyond 32 bits fail through `whole` and get the same message.
    if (digits.empty() || !whole || (digits.front() == '-' && trimmed(text).front() == '+')) {
        throw ConversionError(integerMessage(text));
    }
    return value;
}

int16_t readInteger16(const std::string& text) {
    // 40000 gets through here and fails the range check below; text that is no 32-bit integer
    // throws already in this call, with the other message.
    const int32_t value = readInteger(text);
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
        throw ConversionError("'" + text + "' is not within -32768 to 32767");
    }
    return static_cast<int16_t>(value);
}

double readReal(const std::string& text) {
    const std::string_view t = trimmed(text);
    const std::size_t length = numberLength(t);
    // The number has to fill the trimmed text: " 12.5 " is accepted, but "12,5" is refused because
    // the number ends after two characters.
    if (length == 0 || length != t.size()) {
        throw ConversionError("'" + text + "' is not a valid floating point value");
    }
    const double value = toDouble(t);
    if (!std::isfinite(value)) throw ConversionError("'" + text + "' is not a valid floating point value");
    return value;
}

// "12.5 km" gives 12.5, while "abc" and "1e999" give 0, so a caller cannot tell a real zero from
// unreadable text.
double readLenient(const std::string& text) {
    std::string_view t = text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    const std::size_t length = numberLength(t);
    if (length == 0) return 0;
    const double value = toDouble(t.substr(0, length));
    return std::isfinite(value) ? value : 0;
}

}  // namespace vandrel::gui
