// Settings no model can use are refused before a run starts, with the field's name and value, instead
// of running to a result that means nothing (or into undefined behaviour).
#pragma once

#include <string>

#include "util/TException.h"

namespace vandrel {

struct SettingsRow;
struct TSettings;

// A field's value that a run refuses: "Setting '<field>' = <value> cannot be used: <reason>!". The row
// lets a front end name the field as its user sees it (the window's caption, the project file's line).
class SettingRefused : public TException {
public:
    SettingRefused(const SettingsRow& row, std::string value, std::string reason);
    const SettingsRow& row() const { return *row_; }
    const std::string& value() const { return value_; }
    const std::string& reason() const { return reason_; }

private:
    const SettingsRow* row_;
    std::string value_;
    std::string reason_;
};

// Both throw SettingRefused for the first field that cannot be used: the rows checked at that run's
// start, in file order, then the rules that join fields.
void checkDemographicSettings(const TSettings& settings);
void checkGeneticSettings(const TSettings& settings);
// Once the samples are read: the tables of the genes and their sites fit in memory.
void checkGeneticTables(const TSettings& settings, int genes);

}  // namespace vandrel
