// Reading source populations and genetic samples from their files and placing each on its
// segment, by SegID or by the segment nearest to a position.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "network/Drainage.h"
#include "network/Geography.h"
#include "network/Population.h"
#include "util/Log.h"
#include "util/TException.h"
#include "util/TextReader.h"
#include "util/Timer.h"

namespace vandrel {

namespace {

// Numbers in messages and in the log are written in the C locale, whatever the process uses.
template <class... Parts>
std::string cText(const Parts&... parts) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    (text << ... << parts);
    return text.str();
}

// The whole word must be the number; infinities and NaN are not positions or rates.
template <class Number>
NumberRead parseNumber(std::string_view word, Number& value) {
    return parseWholeNumber(word, value);
}

// The leading integer of a header line; whatever follows it on the line is ignored.
bool leadingInteger(std::string_view line, int32_t& value) {
    return NumberScanner(line).read(value);
}

[[noreturn]] void headerFault(const std::string& fileName, int lineNumber, const std::string& what) {
    throw TException(cText("Population file '", fileName, "', line ", lineNumber, ": ", what, "!"));
}

// A header line's leading integer, or a fault that names the line and says what stands there instead.
template <class NextLine>
void readHeaderLine(const std::string& fileName, int lineNumber, const char* what, NextLine& nextLine,
                    int32_t& value) {
    std::string line;
    if (!nextLine(line)) headerFault(fileName, lineNumber, cText(what, " is missing"));
    if (leadingInteger(line, value)) return;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) headerFault(fileName, lineNumber, cText(what, " is missing"));
    const std::string word = line.substr(start, line.find_first_of(" \t", start) - start);
    int32_t ignored = 0;
    const bool tooLarge = parseNumber(word, ignored) == NumberRead::OutOfRange;
    headerFault(fileName, lineNumber,
                cText(what, " '", word, tooLarge ? "' is out of range" : "' is not a whole number"));
}

// One population line split into its name and its values, taken one after the other. Every fault
// names the file and the line.
class PopulationLine {
public:
    PopulationLine(const std::string& fileName, int lineNumber, const std::string& text)
        : fileName_(fileName), lineNumber_(lineNumber) {
        // The name runs from the very first character up to the first blank or tab.
        const std::size_t nameEnd = text.find_first_of(" \t");
        name_ = text.substr(0, nameEnd);
        if (name_.empty()) {
            fail(text.find_first_not_of(" \t") == std::string::npos
                     ? "the line holds no population"
                     : "the line begins with a blank, but the name must begin at its first character");
        }
        std::size_t pos = nameEnd;
        while (pos != std::string::npos) {
            const std::size_t start = text.find_first_not_of(" \t", pos);
            if (start == std::string::npos) break;
            pos = text.find_first_of(" \t", start);
            words_.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        }
    }

    const std::string& name() const { return name_; }

    template <class Number>
    Number next(const char* column) {
        if (next_ >= words_.size()) fail(cText(column, " is missing"));
        const std::string& word = words_[next_++];
        Number value{};
        switch (parseNumber(word, value)) {
            case NumberRead::Ok:
                return value;
            case NumberRead::OutOfRange:
                fail(cText(column, " '", word, "' is out of range"));
            case NumberRead::NotANumber:
                break;
        }
        fail(cText(column, " '", word, "' is not a number"));
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw TException(cText("Population file '", fileName_, "', line ", lineNumber_, ": ", what, "!"));
    }

private:
    const std::string& fileName_;
    int lineNumber_;
    std::string name_;
    std::vector<std::string> words_;
    std::size_t next_ = 0;
};

void placeAt(PopulationSource& pop, TSegment& segment) {
    pop.segment = &segment;
    pop.segId = segment.id;
    pop.precision = placementPrecision(segment, {pop.lon, pop.lat});
}

std::string placementLine(int32_t index, const PopulationSource& pop, const std::string& note) {
    return cText("\n\t\t", index + 1, ": ", pop.name, "\tSeg: ", pop.segId, note);
}

std::string precisionNote(const PopulationSource& pop) {
    return cText("\t(precision: ", pop.precision, " m)");
}

// The population that stands on each segment, among those read so far: a lookup per population
// keeps a file of many populations from costing the square of their number.
using Holders = std::unordered_map<const TSegment*, const PopulationSource*>;

const PopulationSource* holderOf(const Holders& holders, const TSegment* segment) {
    const auto found = holders.find(segment);
    return found == holders.end() ? nullptr : found->second;
}

// A SegID says exactly where a population lives, so a second one on a segment is an error.
void refuseTakenSegment(const PopulationSource& pop, const Holders& holders) {
    if (holderOf(holders, pop.segment)) {
        throw TException(cText("Reading samples: Seg ", pop.segId, " has already a sample!"));
    }
}

std::string segmentList(const std::unordered_set<const TSegment*>& segments) {
    std::vector<int32_t> ids;
    for (const TSegment* s : segments) ids.push_back(s->id);
    std::sort(ids.begin(), ids.end());
    std::string text = ids.size() == 1 ? "Seg " : "Segs ";
    for (std::size_t k = 0; k < ids.size(); ++k) text += (k ? ", " : "") + std::to_string(ids[k]);
    return text;
}

// A position only says roughly where a population was taken, so one that meets an earlier population
// moves to the nearest segment no earlier population holds. Every segment it had to leave stays
// excluded, so that the search ends with a segment of its own (or with no free segment left).
void moveOffTakenSegments(PopulationVector& collection, int32_t i, const Holders& holders,
                          PopulationLine& values, std::ostream& log) {
    PopulationSource& pop = *collection.pops[static_cast<std::size_t>(i)];
    std::unordered_set<const TSegment*> excluded;
    while (const PopulationSource* earlier = holderOf(holders, pop.segment)) {
        log << cText("\n\t\tWARNING: Seg ", pop.segId, " has already the sample '", earlier->name,
                     "'! Searching for a new segment ...");
        excluded.insert(pop.segment);
        TSegment* next = nearestSegment(*collection.drainage, {pop.lon, pop.lat}, excluded);
        if (!next) {
            values.fail(cText("no segment of the drainage other than ", segmentList(excluded), " lies near ",
                              pop.lon, " ", pop.lat));
        }
        placeAt(pop, *next);
        log << placementLine(i, pop, precisionNote(pop));
    }
}

// Placement by position takes the nearest segment however far it is: a position far from it is more
// likely a typing error (or swapped coordinates) than a sample taken away from the river.
void warnIfFarFromSegment(const PopulationSource& pop, std::ostream& log) {
    const double metres = distanceToSegmentLine(*pop.segment, {pop.lon, pop.lat});
    if (metres <= farFromSegmentMetres) return;
    log << cText("\n\t\tWARNING: population '", pop.name, "' lies ", static_cast<int64_t>(metres),
                 " m from the line of its segment ", pop.segId, " (more than ",
                 static_cast<int64_t>(farFromSegmentMetres), " m); check its longitude and latitude!");
}

// The file is read from disk unless its text is given.
int32_t readPopulationFile(PopulationVector& collection, const std::string& fileName, PopulationKind kind,
                           const std::string& failure, const std::string* given) {
    std::ostream& log = logStream();
    log << "\n\tRead population file  '" << fileName << "'... ";
    const myTimer timer;

    std::string content;
    try {
        if (!given) content = loadTextFile(fileName);
    } catch (const TextFileError&) {
        throw TException(failure);
    }
    NumberScanner text(given ? *given : content);
    const auto nextLine = [&text](std::string& line) {
        std::string_view next;
        if (!text.line(next)) return false;
        line.assign(next);
        return true;
    };
    std::string line;
    int32_t count = 0;
    int32_t flag = -1;
    readHeaderLine(fileName, 1, "the number of populations", nextLine, count);
    if (count < 0) headerFault(fileName, 1, cText("the number of populations ", count, " is negative"));
    readHeaderLine(fileName, 2, "the placement flag", nextLine, flag);
    if (flag != 0 && flag != 1) {
        headerFault(
            fileName, 2,
            cText("the placement flag ", flag, " is neither 0 (by SegID) nor 1 (by longitude and latitude)"));
    }
    collection.byPosition = flag == 1;
    nextLine(line);  // column heading

    // Only lines that exist become populations, so that a miscounted N cannot claim memory for
    // populations the file does not hold; a short file fails below at its first missing line.
    std::vector<std::string> lines;
    while (static_cast<int32_t>(lines.size()) < count && nextLine(line)) lines.push_back(line);

    // Segments must not keep a link to a source population that is about to go, wherever it spilled.
    if (collection.drainage && !collection.pops.empty()) {
        std::unordered_set<const PopulationSource*> old;
        for (const auto& pop : collection.pops) old.insert(pop.get());
        for (auto& [id, segment] : collection.drainage->segments) {
            if (old.count(segment->sourcePop)) segment->sourcePop = nullptr;
        }
    }
    collection.pops.clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
        collection.pops.push_back(std::make_unique<PopulationSource>());

    if (count > 0 && !collection.drainage) throw std::logic_error("populations need a drainage");
    Holders holders;
    holders.reserve(lines.size());
    for (int32_t i = 0; i < count; ++i) {
        const int lineNumber = i + 4;
        if (i >= static_cast<int32_t>(lines.size())) {
            throw TException(cText("Population file '", fileName, "', line ", lineNumber, ": population ",
                                   i + 1, " of ", count, " is missing!"));
        }
        PopulationLine values(fileName, lineNumber, lines[static_cast<std::size_t>(i)]);
        PopulationSource& pop = *collection.pops[static_cast<std::size_t>(i)];
        const TSegmentVector& drainage = *collection.drainage;

        pop.name = values.name();
        pop.size = values.next<int16_t>("size");
        if (pop.size < 0) values.fail(cText("size ", pop.size, " is negative"));

        std::string note;
        if (collection.byPosition) {
            pop.lon = values.next<float>("longitude");
            pop.lat = values.next<float>("latitude");
            // Swapped or projected coordinates would otherwise be placed, silently, on whatever lies nearest.
            if (!(pop.lon >= -180 && pop.lon <= 360 && pop.lat >= -90 && pop.lat <= 90)) {
                values.fail(
                    cText("position ", pop.lon, " ", pop.lat, " is not a longitude and latitude in degrees"));
            }
            TSegment* nearest = nearestSegment(drainage, {pop.lon, pop.lat});
            if (!nearest) values.fail(cText("no segment of the drainage lies near ", pop.lon, " ", pop.lat));
            placeAt(pop, *nearest);
            note = precisionNote(pop);
        } else {
            pop.segId = values.next<int32_t>("SegID");
            pop.segment = drainage.findSegment(pop.segId);
            if (!pop.segment) {
                // A population that cannot be placed would leave a run that looks complete without it.
                const std::string what = cText("Segment '", pop.segId, "' of population '", pop.name,
                                               "' does not exist in the drainage");
                log << " \nERROR in ReadPopulations(): " << what << "!" << std::endl;
                values.fail(what);
            }
        }
        log << placementLine(i, pop, note);

        if (kind == PopulationKind::Source) {
            pop.resize = values.next<int32_t>("resize");
            // A deme of negative size would never coalesce: the coalescent would run to its limit.
            if (pop.resize < 0) values.fail(cText("resize ", pop.resize, " is negative"));
            pop.migration = values.next<float>("migration");
            log << cText("\t(Resize = ", pop.resize, ", migration = ", pop.migration, ")");
        }

        if (collection.byPosition) {
            moveOffTakenSegments(collection, i, holders, values, log);
            warnIfFarFromSegment(pop, log);
        } else {
            refuseTakenSegment(pop, holders);
        }
        holders.emplace(pop.segment, &pop);
    }

    log << cText("\n\tdone. (#populations: ", count, "; Duration: ", durationText(timer.elapsed()), ")")
        << std::flush;
    return count;
}

}  // namespace

int32_t ReadPopulations(PopulationVector& collection, const std::string& fileName, PopulationKind kind) {
    return ReadPopulationsText(collection, nullptr, fileName, kind);
}

int32_t ReadPopulationsText(PopulationVector& collection, const std::string* text,
                            const std::string& fileName, PopulationKind kind) {
    const std::string failure =
        (kind == PopulationKind::GeneticSample ? "Reading sample file '" : "Reading population file '") +
        fileName + "'!";
    return guarded(failure.c_str(),
                   [&] { return readPopulationFile(collection, fileName, kind, failure, text); });
}

void applySourceOverrides(PopulationVector& sources, const std::vector<SourceOverride>& overrides,
                          const std::string& fileName) {
    for (const SourceOverride& o : overrides) {
        bool found = false;
        for (const auto& pop : sources.pops) {
            if (pop->name != o.name) continue;
            found = true;
            if (o.resize) {
                pop->resize = o.value;
            } else {
                pop->size = static_cast<int16_t>(o.value);
            }
        }
        if (!found) {
            throw TException(o.origin + ": no source population is named '" + o.name + "' in '" + fileName +
                             "'!");
        }
    }
}

}  // namespace vandrel
