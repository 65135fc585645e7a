// The rows' values as numbers, and the fields that priors may set and the table may show.
#include "core/SettingsFields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace vandrel {

namespace {

// asStored's result for a real beyond the float range; accepts then refuses it, as it is not
// finite.
constexpr double unbounded = std::numeric_limits<double>::infinity();

}  // namespace

// Integers round halves away from zero and are not clamped to the member's type, so a result can
// still lie outside what the member holds.
double SettingsField::asStored(double value) const {
    if (isInteger()) return std::round(value);
    // Beyond the floats a conversion is undefined; such a value is no usable float anyway.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return value > 0 ? unbounded : -unbounded;
    return static_cast<double>(static_cast<float>(value));
}

// The range is tested on the stored form, so the number judged is the one set will write. For
// carrCap 32767.4 becomes 32767 and passes, while 32767.5 becomes 32768 and is refused; a
// growthRate of -1 + 1e-12 becomes the float -1, which is excluded.
bool SettingsField::accepts(double value) const {
    if (!std::isfinite(value)) return false;
    const double stored = asStored(value);
    if (!std::isfinite(stored)) return false;  // beyond the largest float
    return (range.lowExcluded ? stored > range.low : stored >= range.low) && stored <= range.high;
}

double SettingsField::get(const TSettings& settings) const {
    return std::visit(
        [&](auto pointer) -> double {
            if constexpr (std::is_same_v<decltype(pointer), DataTypeLine>) {
                return settings.dataType;
            } else if constexpr (std::is_same_v<decltype(pointer), std::string TSettings::*>) {
                throw std::logic_error(std::string("the field ") + name + " holds no number");
            } else {
                return static_cast<double>(settings.*pointer);
            }
        },
        member);
}

// An integer cast of a double outside the member's type is undefined, hence the need for accepts
// beforehand.
void SettingsField::set(TSettings& settings, double value) const {
    const double stored = asStored(value);
    std::visit(
        [&](auto pointer) {
            if constexpr (std::is_same_v<decltype(pointer), DataTypeLine>) {
                settings.setDataType(static_cast<int>(stored));
            } else if constexpr (std::is_same_v<decltype(pointer), std::string TSettings::*>) {
                throw std::logic_error(std::string("the field ") + name + " holds no number");
            } else {
                using Value = std::remove_reference_t<decltype(settings.*pointer)>;
                settings.*pointer = static_cast<Value>(stored);
            }
        },
        member);
}

// Works for integer and float rows only: std::get throws std::bad_variant_access for the other
// kinds.
std::string SettingsField::text(const TSettings& settings) const {
    char buffer[32];
    std::to_chars_result result;
    if (isInteger()) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(get(settings)));
    } else {
        // The shortest text that reads back to the float, in the style of printf's %g (0.0005, 1e-05).
        result = std::to_chars(buffer, buffer + sizeof buffer, settings.*std::get<float TSettings::*>(member),
                               std::chars_format::general);
    }
    // to_chars writes no terminating zero, so result.ptr marks the end of the text.
    return std::string(buffer, result.ptr);
}

// Compares whole names, case included. refuse in the settings checks dereferences the result
// untested, so the names passed there must match a row.
const SettingsRow* findSettingsRow(std::string_view name) {
    for (const SettingsRow& row : settingsRows) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// A row that exists but is not drawable, such as nbLinkedLoci, also gives null.
const SettingsField* findSettingsField(std::string_view name) {
    const SettingsRow* row = findSettingsRow(name);
    return row && row->drawable ? row : nullptr;
}

// Follows row order, beginning "carrCap, demogModel, nbGenerations".
std::string settingsFieldNames() {
    std::string names;
    for (const SettingsRow& row : settingsRows) {
        if (row.drawable) names += (names.empty() ? "" : ", ") + std::string(row.name);
    }
    return names;
}

}  // namespace vandrel
