// Priors: project fields drawn anew before every demographic simulation, for Approximate Bayesian
// Computation. A priors file holds one field a line: its name, then "uniform LOW HIGH",
// "loguniform LOW HIGH" or "fixed VALUE"; "#" starts a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/SettingsFields.h"

namespace vandrel {

struct Prior {
    enum class Kind { Uniform, LogUniform, Fixed };
    const SettingsField* field = nullptr;
    Kind kind = Kind::Fixed;
    double low = 0, high = 0;  // a fixed prior has low = high
};

// The priors of a file, in file order. Throws TException naming the file and the line when the file
// cannot be read, a line does not follow the layout, a field is unknown or given twice, or a prior
// reaches values its field cannot take.
std::vector<Prior> readPriors(const std::string& fileName);
// The same from the file's text.
std::vector<Prior> readPriorsText(std::string_view text, const std::string& fileName);

// Sets every field to a value drawn from its prior (integers rounded to the nearest) and logs them.
// Draws one number of the random stream per uniform or log-uniform prior, none for a fixed one.
void drawPriors(const std::vector<Prior>& priors, TSettings& settings);

}  // namespace vandrel
