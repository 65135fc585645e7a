// Priors: project fields drawn anew before every demographic simulation, for Approximate Bayesian
// Computation. A priors file holds one field a line: its name, then "uniform LOW HIGH",
// "loguniform LOW HIGH" or "fixed VALUE"; "#" starts a comment. A source population's starting size
// and its resize value are named "size(NAME)" and "resize(NAME)", NAME as in the source file. A line
// "generator exact" or "generator fast" chooses the random numbers of the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SettingsFields.h"
#include "demography/FastRandom.h"
#include "network/Population.h"

namespace vandrel {

struct Prior {
    enum class Kind { Uniform, LogUniform, Fixed };
    const SettingsField* field = nullptr;  // null for a source population's value
    std::string source;                    // the source population, when `field` is null
    bool resize = false;                   // its resize value rather than its size
    Kind kind = Kind::Fixed;
    double low = 0, high = 0;  // a fixed prior has low = high
    std::string origin;        // "Priors file 'x', line n", for errors found later

    // The name of the value: the field's, or "size(NAME)" / "resize(NAME)".
    std::string name() const;
};

// The priors of a file, in file order. Throws TException naming the file and the line when the file
// cannot be read, a line does not follow the layout, a field is unknown or given twice, or a prior
// reaches values its field cannot take.
// The file's generator line, if any, goes to `generator`.
std::vector<Prior> readPriors(const std::string& fileName, std::optional<Generator>* generator = nullptr);
// The same from the file's text.
std::vector<Prior> readPriorsText(std::string_view text, const std::string& fileName,
                                  std::optional<Generator>* generator = nullptr);

// Sets every field to a value drawn from its prior (integers rounded to the nearest) and logs them;
// returns the values drawn for source populations, to be set on them once they are read.
// Draws one number of the random stream per uniform or log-uniform prior, none for a fixed one.
std::vector<SourceOverride> drawPriors(const std::vector<Prior>& priors, TSettings& settings);

}  // namespace vandrel
