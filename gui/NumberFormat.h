// How the window shows numbers in its boxes and reads them back: fixed and general forms, strict
// integers and reals, and the lenient reading of the genetic rates.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vandrel::gui {

// A box whose text is not a number of the kind asked for; the message is the one the user sees.
class ConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Four decimals after the value was rounded to `precision` significant digits; a value whose integer
// part needs more digits than that is written in exponent form (0.00002 with 2 digits: "0.0000").
std::string formatFixed(double value, int precision);
// The shortest form with up to 15 significant digits: a float shows its binary rounding
// (0.1f: "0.100000001490116").
std::string formatGeneral(double value);

// One whole number of the kind and nothing else (blanks around it allowed); ConversionError otherwise.
int32_t readInteger(const std::string& text);
int16_t readInteger16(const std::string& text);
double readReal(const std::string& text);
// The longest leading part that forms a decimal number, after leading blanks; 0 when there is none.
double readLenient(const std::string& text);

}  // namespace vandrel::gui
