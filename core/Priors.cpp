// Reading a priors file and drawing the fields from it.
#include "core/Priors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>

#include "demography/Random.h"
#include "util/Log.h"
#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel {

namespace {

// Builds the file and line prefix once, so that the parsing helpers pass only the fault itself.
// The call operator never returns, which is why kindOf and generatorOf can end in a call to it
// without a return statement.
class LineError {
public:
    LineError(const std::string& fileName, int line)
        : prefix_("Priors file '" + fileName + "', line " + std::to_string(line) + ": ") {}
    [[noreturn]] void operator()(const std::string& text) const { throw TException(prefix_ + text + "!"); }

private:
    std::string prefix_;
};

// Without a '#', find gives npos and substr keeps the whole line; a line that is blank or only a
// comment gives an empty list. The words are views into the caller's text, so that text must
// outlive them.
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
    // The float reading comes first for every field: it rejects words that are not numbers, and
    // infinities and NaN, before an integer field gets its second, exact reading.
    float value = 0;
    if (parseWholeNumber(word, value) != NumberRead::Ok || !std::isfinite(value)) {
        fail("'" + std::string(word) + "' is not a number");
    }
    if (!field.isInteger()) return value;
    // from_chars does not accept a leading plus sign, so it is skipped here. The word is never
    // empty, because wordsOf stops at the first empty one.
    const std::string_view digits = word.substr(word.front() == '+' ? 1 : 0);
    double exact = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exact);
    // The whole word must be consumed and have no fractional part: "1e3" gives exactly 1000, while
    // "2.5" falls back to the float value.
    const bool whole =
        error == std::errc() && end == digits.data() + digits.size() && std::trunc(exact) == exact;
    return whole ? exact : value;
}

// For error messages only. The classic locale keeps the decimal point whatever the global locale
// is, and the default precision shows six significant digits, so 16777217 appears as 1.67772e+07.
std::string numberText(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// The match is exact and case-sensitive, so "Uniform" is refused.
Prior::Kind kindOf(std::string_view word, const LineError& fail) {
    if (word == "uniform") return Prior::Kind::Uniform;
    if (word == "loguniform") return Prior::Kind::LogUniform;
    if (word == "fixed") return Prior::Kind::Fixed;
    fail("unknown distribution '" + std::string(word) + "' (uniform, loguniform or fixed)");
}

// The values of a source population: counts, a size in 16 bits and a resize value in 32 (0: none).
const SettingsField sourceSize{
    .name = "size", .member = &TSettings::carrCap, .range = {0, 32767, false, "0 to 32767"}};
// These two descriptors only lend their limits to parseLine. A source prior keeps a null field, so
// drawPriors never writes to the settings members named here.
const SettingsField sourceResize{.name = "resize",
                                 .member = &TSettings::nbGenerations,
                                 .range = {0, std::numeric_limits<int32_t>::max(), false, "0 or more"}};

// "size(NAME)" or "resize(NAME)": names hold no blanks, so the name is all that the brackets enclose.
bool parseSourceName(std::string_view word, Prior& prior) {
    // A name of at least one character is required: "size()" has 6 characters and fails the test 6
    // > 5 + 1, while "size(A)" has 7 and yields "A". On failure the prior is left untouched.
    for (const bool resize : {false, true}) {
        const std::string_view head = resize ? "resize(" : "size(";
        if (word.size() > head.size() + 1 && word.substr(0, head.size()) == head && word.back() == ')') {
            prior.source = std::string(word.substr(head.size(), word.size() - head.size() - 1));
            prior.resize = resize;
            return true;
        }
    }
    return false;
}

// Checks run from the name to the distribution, the number of values and then the values, so the
// first fault met is the one reported. A returned prior has either a field or a source name, with
// low not above high.
Prior parseLine(const std::vector<std::string_view>& words, const LineError& fail) {
    Prior prior;
    prior.field = findSettingsField(words[0]);
    // A settings field takes precedence; the source form is tried only when no field has that
    // name, and it fills in source and resize.
    const bool source = !prior.field && parseSourceName(words[0], prior);
    if (!prior.field && !source) {
        fail("'" + std::string(words[0]) + "' is no field that can be drawn (" + settingsFieldNames() +
             ", size(SOURCE), resize(SOURCE))");
    }
    const SettingsField& limits = source ? (prior.resize ? sourceResize : sourceSize) : *prior.field;
    if (words.size() < 2) fail("a distribution must follow the field's name");
    prior.kind = kindOf(words[1], fail);
    // The name and the distribution take two words, so a fixed line has three words and the others
    // four.
    const std::size_t values = prior.kind == Prior::Kind::Fixed ? 1 : 2;
    if (words.size() != 2 + values) {
        fail(std::string(words[1]) + (values == 1 ? " takes one value" : " takes two bounds"));
    }
    prior.low = number(words[2], limits, fail);
    prior.high = values == 1 ? prior.low : number(words[3], limits, fail);
    if (prior.low > prior.high) {
        fail("the lower bound " + numberText(prior.low) + " is above the upper bound " +
             numberText(prior.high));
    }
    // Testing the lower bound is enough, since the upper one is already known not to be below it.
    // A zero would make the logarithm in drawPriors infinite.
    if (prior.kind == Prior::Kind::LogUniform && !(prior.low > 0))
        fail("loguniform bounds must be greater than 0");
    for (double bound : {prior.low, prior.high}) {
        if (!limits.accepts(bound)) {
            fail(prior.name() + " takes values " + limits.range.usable + ", the prior reaches " +
                 numberText(bound));
        }
    }
    return prior;
}

// The run's generator from a line "generator NAME".
Generator generatorOf(const std::vector<std::string_view>& words, const LineError& fail) {
    if (words.size() != 2) fail("generator takes one name (exact or fast)");
    if (words[1] == "exact") return Generator::Exact;
    if (words[1] == "fast") return Generator::Fast;
    fail("unknown generator '" + std::string(words[1]) + "' (exact or fast)");
}

}  // namespace

std::vector<Prior> readPriors(const std::string& fileName, std::optional<Generator>* generator) {
    std::string text;
    try {
        text = loadTextFile(fileName);
    } catch (const TextFileError&) {
        throw TException("File '" + fileName + "' could not be opened!");
    }
    // The text is local to this function, but each prior owns copies of its strings, so the result
    // keeps no view into it.
    return readPriorsText(text, fileName, generator);
}

std::vector<Prior> readPriorsText(std::string_view text, const std::string& fileName,
                                  std::optional<Generator>* generator) {
    std::vector<Prior> priors;
    // Runs parallel to priors: lines[i] is the line that gave priors[i], needed to point at the
    // earlier line when a value is given twice.
    std::vector<int> lines;
    int generatorLine = 0;
    NumberScanner scanner(text);
    std::string_view line;
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // file.
    for (int number = 1; scanner.line(line); ++number) {
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) continue;
        const LineError fail(fileName, number);
        if (words[0] == "generator") {
            // Zero means no generator line yet. A second one is refused even if it names the same
            // generator.
            if (generatorLine != 0)
                fail("the generator is chosen already (line " + std::to_string(generatorLine) + ")");
            const Generator chosen = generatorOf(words, fail);
            // A caller that passes no generator still has the name checked. Without a generator
            // line the caller's value stays as it was.
            if (generator) *generator = chosen;
            generatorLine = number;
            continue;
        }
        Prior prior = parseLine(words, fail);
        prior.origin = "Priors file '" + fileName + "', line " + std::to_string(number);
        // Names are compared in full, so size(A) and resize(A) can both have a prior, but two
        // lines for size(A) cannot.
        for (std::size_t i = 0; i < priors.size(); ++i) {
            if (priors[i].name() == prior.name()) {
                fail(prior.name() + " has a prior already (line " + std::to_string(lines[i]) + ")");
            }
        }
        priors.push_back(prior);
        lines.push_back(number);
    }
    // A generator line does not count as a prior, so a file holding nothing else is refused.
    if (priors.empty()) throw TException("Priors file '" + fileName + "' holds no prior!");
    return priors;
}

std::string Prior::name() const {
    if (field) return field->name;
    return (resize ? "resize(" : "size(") + source + ")";
}

// Priors are drawn in list order from the shared ran3 stream, so reordering the lines of a file
// changes which random number each value gets, even with the same seed.
std::vector<SourceOverride> drawPriors(const std::vector<Prior>& priors, TSettings& settings) {
    std::vector<SourceOverride> sources;
    logStream() << "\nParameters drawn from the priors:";
    for (const Prior& prior : priors) {
        double value = prior.low;
        if (prior.kind == Prior::Kind::Uniform) {
            // With bounds 10 and 20, a random number of 0.25 gives 12.5.
            value = prior.low + ran3(ran3Control) * (prior.high - prior.low);
        } else if (prior.kind == Prior::Kind::LogUniform) {
            // Uniform on the logarithm: with bounds 1 and 100, a random number of 0.5 gives 10,
            // the geometric middle, rather than about 50.
            value = std::exp(std::log(prior.low) +
                             ran3(ran3Control) * (std::log(prior.high) - std::log(prior.low)));
        }
        // Rounding in the arithmetic must not carry a value past its bounds.
        value = std::clamp(value, prior.low, prior.high);
        // A source value is not a setting, so it is rounded here (12.5 becomes 13) and returned
        // with its origin, by which a later error can name the priors line.
        if (!prior.field) {
            const auto count = static_cast<int32_t>(std::round(value));
            sources.push_back({prior.source, prior.resize, count, prior.origin});
            logStream() << "\n\t" << prior.name() << " = " << count;
            continue;
        }
        prior.field->set(settings, value);
        // The text is taken from the settings after the value is set, so the log shows the field's
        // content and not the raw draw.
        logStream() << "\n\t" << prior.field->name << " = " << prior.field->text(settings);
    }
    logStream() << std::endl;
    return sources;
}

}  // namespace vandrel
