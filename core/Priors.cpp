// Reading a priors file and drawing the fields from it.
#include "core/Priors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string_view>

#include "demography/Random.h"
#include "util/Log.h"
#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel {

namespace {

class LineError {
public:
    LineError(const std::string& fileName, int line)
        : prefix_("Priors file '" + fileName + "', line " + std::to_string(line) + ": ") {}
    [[noreturn]] void operator()(const std::string& text) const { throw TException(prefix_ + text + "!"); }

private:
    std::string prefix_;
};

std::vector<std::string_view> wordsOf(std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    NumberScanner scanner(line);
    for (std::string_view word = scanner.word(); !word.empty(); word = scanner.word()) words.push_back(word);
    return words;
}

// A bound as its field takes it. Reals are read as the float the field holds; an integer field takes
// a whole number as written, since a float would turn 16777217 generations into 16777216 (a bound
// with a fraction is read as before, so that the draws from it stay the same).
double number(std::string_view word, const SettingsField& field, const LineError& fail) {
    float value = 0;
    if (parseWholeNumber(word, value) != NumberRead::Ok || !std::isfinite(value)) {
        fail("'" + std::string(word) + "' is not a number");
    }
    if (!field.isInteger()) return value;
    const std::string_view digits = word.substr(word.front() == '+' ? 1 : 0);
    double exact = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exact);
    const bool whole =
        error == std::errc() && end == digits.data() + digits.size() && std::trunc(exact) == exact;
    return whole ? exact : value;
}

std::string numberText(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

Prior::Kind kindOf(std::string_view word, const LineError& fail) {
    if (word == "uniform") return Prior::Kind::Uniform;
    if (word == "loguniform") return Prior::Kind::LogUniform;
    if (word == "fixed") return Prior::Kind::Fixed;
    fail("unknown distribution '" + std::string(word) + "' (uniform, loguniform or fixed)");
}

Prior parseLine(const std::vector<std::string_view>& words, const LineError& fail) {
    Prior prior;
    prior.field = findSettingsField(words[0]);
    if (!prior.field) {
        fail("'" + std::string(words[0]) + "' is no field that can be drawn (" + settingsFieldNames() + ")");
    }
    if (words.size() < 2) fail("a distribution must follow the field's name");
    prior.kind = kindOf(words[1], fail);
    const std::size_t values = prior.kind == Prior::Kind::Fixed ? 1 : 2;
    if (words.size() != 2 + values) {
        fail(std::string(words[1]) + (values == 1 ? " takes one value" : " takes two bounds"));
    }
    prior.low = number(words[2], *prior.field, fail);
    prior.high = values == 1 ? prior.low : number(words[3], *prior.field, fail);
    if (prior.low > prior.high) {
        fail("the lower bound " + numberText(prior.low) + " is above the upper bound " +
             numberText(prior.high));
    }
    if (prior.kind == Prior::Kind::LogUniform && !(prior.low > 0))
        fail("loguniform bounds must be greater than 0");
    for (double bound : {prior.low, prior.high}) {
        if (!prior.field->accepts(bound)) {
            fail(std::string(prior.field->name) + " takes values " + prior.field->usable +
                 ", the prior reaches " + numberText(bound));
        }
    }
    return prior;
}

}  // namespace

std::vector<Prior> readPriors(const std::string& fileName) {
    std::string text;
    try {
        text = loadTextFile(fileName);
    } catch (const TextFileError&) {
        throw TException("File '" + fileName + "' could not be opened!");
    }
    return readPriorsText(text, fileName);
}

std::vector<Prior> readPriorsText(std::string_view text, const std::string& fileName) {
    std::vector<Prior> priors;
    std::vector<int> lines;
    NumberScanner scanner(text);
    std::string_view line;
    for (int number = 1; scanner.line(line); ++number) {
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) continue;
        const LineError fail(fileName, number);
        const Prior prior = parseLine(words, fail);
        for (std::size_t i = 0; i < priors.size(); ++i) {
            if (priors[i].field == prior.field) {
                fail(std::string(prior.field->name) + " has a prior already (line " +
                     std::to_string(lines[i]) + ")");
            }
        }
        priors.push_back(prior);
        lines.push_back(number);
    }
    if (priors.empty()) throw TException("Priors file '" + fileName + "' holds no prior!");
    return priors;
}

void drawPriors(const std::vector<Prior>& priors, TSettings& settings) {
    logStream() << "\nParameters drawn from the priors:";
    for (const Prior& prior : priors) {
        double value = prior.low;
        if (prior.kind == Prior::Kind::Uniform) {
            value = prior.low + ran3(ran3Control) * (prior.high - prior.low);
        } else if (prior.kind == Prior::Kind::LogUniform) {
            value = std::exp(std::log(prior.low) +
                             ran3(ran3Control) * (std::log(prior.high) - std::log(prior.low)));
        }
        // Rounding in the arithmetic must not carry a value past its bounds.
        prior.field->set(settings, std::clamp(value, prior.low, prior.high));
        logStream() << "\n\t" << prior.field->name << " = " << prior.field->text(settings);
    }
    logStream() << std::endl;
}

}  // namespace vandrel
