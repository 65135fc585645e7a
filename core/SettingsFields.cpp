// The project fields that priors may set and the table may show.
#include "core/SettingsFields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace vandrel {

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();
constexpr double int32Max = std::numeric_limits<int32_t>::max();

// Parameters of the models only: file names, switches and counts of runs or loci change what a
// run is, not the history it simulates.
const SettingsField fields[] = {
    {"carrCap", &TSettings::carrCap, 0, 32767, false, "0 to 32767"},
    {"nbGenerations", &TSettings::nbGenerations, 0, int32Max, false, "0 or more"},
    {"growthRate", &TSettings::growthRate, -1, unbounded, true, "greater than -1"},
    {"overflowRate", &TSettings::overflowRate, 0, 1, false, "0 to 1"},
    {"migrCol", &TSettings::migrCol, 0, 1, false, "0 to 1"},
    {"migrOcc", &TSettings::migrOcc, 0, 1, false, "0 to 1"},
    {"migrUpDown", &TSettings::migrUpDown, 0, unbounded, true, "greater than 0"},
    {"divergenceTime", &TSettings::divergenceTime, 0, int32Max, false, "0 or more"},
    {"mutationRate", &TSettings::mutationRate, 0, unbounded, false, "0 or more"},
    {"transitionFraction", &TSettings::transitionFraction, 0, 1, false, "0 to 1"},
    {"gammaA", &TSettings::gammaA, 0, unbounded, false, "0 or more"},
    {"gsmGeometric", &TSettings::gsmGeometric, 0, 1, false, "0 to 1"},
    {"microsatRange", &TSettings::microsatRange, 0, int32Max, false, "0 or more"},
    {"snpMinFreq", &TSettings::snpMinFreq, 0, 1, false, "0 to 1"},
    {"snpMinFreqInSample", &TSettings::snpMinFreqInSample, 0, 1, false, "0 to 1"},
};

}  // namespace

double SettingsField::asStored(double value) const {
    if (isInteger()) return std::round(value);
    // Beyond the floats a conversion is undefined; such a value is no usable float anyway.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return value > 0 ? unbounded : -unbounded;
    return static_cast<double>(static_cast<float>(value));
}

bool SettingsField::accepts(double value) const {
    if (!std::isfinite(value)) return false;
    const double stored = asStored(value);
    if (!std::isfinite(stored)) return false;  // beyond the largest float
    return (lowExcluded ? stored > low : stored >= low) && stored <= high;
}

double SettingsField::get(const TSettings& settings) const {
    return std::visit([&](auto pointer) { return static_cast<double>(settings.*pointer); }, member);
}

void SettingsField::set(TSettings& settings, double value) const {
    const double stored = asStored(value);
    std::visit(
        [&](auto pointer) {
            using Value = std::remove_reference_t<decltype(settings.*pointer)>;
            settings.*pointer = static_cast<Value>(stored);
        },
        member);
}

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
    return std::string(buffer, result.ptr);
}

const SettingsField* findSettingsField(std::string_view name) {
    for (const SettingsField& field : fields) {
        if (name == field.name) return &field;
    }
    return nullptr;
}

std::string settingsFieldNames() {
    std::string names;
    for (const SettingsField& field : fields) names += (names.empty() ? "" : ", ") + std::string(field.name);
    return names;
}

}  // namespace vandrel
