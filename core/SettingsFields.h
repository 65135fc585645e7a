// The numeric project fields that can be named from outside the project file (priors, the columns
// of the summary-statistics table): the rows that priors may draw.
#pragma once

#include <string>
#include <string_view>

#include "core/SettingsLayout.h"

namespace vandrel {

using SettingsField = SettingsRow;

// The row of that name that priors may draw, or null when there is none.
const SettingsField* findSettingsField(std::string_view name);

// The names of every field that can be named, for error messages.
std::string settingsFieldNames();

}  // namespace vandrel
