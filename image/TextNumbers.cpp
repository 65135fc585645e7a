/*
 * Reads box texts strictly into 32-bit integers and formats doubles with grouped digits, working
 * on the magnitude and applying the sign last.
 */
#include "image/TextNumbers.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vandrel::image {

std::optional<int32_t> readInteger(const std::string& text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps long texts from overflowing value. The limit is one above
        // the int32 maximum so that -2147483648 passes; the test after negation refuses
        // +2147483648.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string groupedNumber(double value, int decimals) {
    if (!std::isfinite(value)) return std::to_string(value);
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::fabs(value) * scale) / scale;  // std::round: halves away from 0
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.*f", decimals, rounded);
    std::string text = digits;
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point);
    // Going from right to left keeps the remaining positions valid: 1234567 becomes 1234,567 and
    // then 1,234,567.
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(std::size_t(at), ",");
    // A value that rounds to zero loses its sign: -0.004 with 2 decimals gives 0.00.
    const bool negative = value < 0 && rounded != 0;
    return (negative ? "-" : "") + whole + fraction;
}

}  // namespace vandrel::image
