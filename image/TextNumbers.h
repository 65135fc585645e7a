// Number texts of the image and its labels, and the strict integer reading of the window's boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vandrel::image {

// A box's text as one whole 32-bit integer: leading blanks and a sign allowed, nothing after the
// digits. Nothing when the text is anything else.
std::optional<int32_t> readInteger(const std::string& text);

// value rounded to `decimals` places (halves away from zero), with "," between groups of three
// digits and "." before the decimals: 1234567.891 with 2 decimals is "1,234,567.89".
std::string groupedNumber(double value, int decimals);

}  // namespace vandrel::image
