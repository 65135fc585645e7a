// The numeric project fields that can be named from outside the project file (priors, the columns
// of the summary-statistics table), with the values a simulation can use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/Settings.h"

namespace vandrel {

struct SettingsField {
    const char* name;  // the field's name in TSettings
    std::variant<int16_t TSettings::*, int32_t TSettings::*, float TSettings::*> member;
    double low, high;    // usable values
    bool lowExcluded;    // low itself is not usable (growth rate -1, upstream ratio 0)
    const char* usable;  // the range in words, for error messages

    bool isInteger() const { return !std::holds_alternative<float TSettings::*>(member); }
    // The value as the field would hold it: integers rounded to the nearest, reals made floats.
    double asStored(double value) const;
    bool accepts(double value) const;
    double get(const TSettings& settings) const;
    // Stores asStored(value); the caller has checked that the field accepts it.
    void set(TSettings& settings, double value) const;
    // The value as the table and the log write it: an integer, or the shortest text of the float.
    std::string text(const TSettings& settings) const;
};

// The field of that name, or null when there is none that can be named.
const SettingsField* findSettingsField(std::string_view name);

// The names of every field that can be named, for error messages.
std::string settingsFieldNames();

}  // namespace vandrel
