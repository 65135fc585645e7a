#include "core/SettingsCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/Settings.h"
#include "core/SettingsLayout.h"
#include "util/MemoryBudget.h"
#include "util/TException.h"

namespace vandrel {

namespace {

template <class Value>
std::string valueText(Value value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << +value;
    return text.str();
}

template <class Value>
[[noreturn]] void refuse(const char* field, Value value, const std::string& reason) {
    throw SettingRefused(*findSettingsRow(field), valueText(value), reason);
}

// The rows that the run starting now checks: a real must be finite, and a number within its range.
void checkRows(const TSettings& s, CheckedAt run) {
    for (const SettingsRow& row : settingsRows) {
        if (row.checkedAt != run) continue;
        std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), float TSettings::*> ||
                              std::is_same_v<decltype(member), int16_t TSettings::*> ||
                              std::is_same_v<decltype(member), int32_t TSettings::*>) {
                    const auto value = s.*member;
                    if (!std::isfinite(double(value))) refuse(row.name, value, "it must be a finite number");
                    const SettingsRange& r = row.range;
                    const double v = value;
                    if (r.reason && ((r.lowExcluded ? !(v > r.low) : v < r.low) || v > r.high))
                        refuse(row.name, value, r.reason);
                }
            },
            row.member);
    }
}

// The clock's years before present, realTimeBP - generationTime x generation, must stay a 32-bit
// count over every generation a run visits: forwards to nbGenerations, backwards in the coalescent
// as far again as maxCoalGenerations. Of a span too long, the larger factor is blamed: the number of
// generations when it is the larger one (1e8 generations of 20 years), else the generation time.
void checkClockYears(const TSettings& s) {
    const int64_t reach = int64_t{std::max(s.nbGenerations, 0)} + std::max(s.maxCoalGenerations, 0);
    const auto fits = [](double years) { return years >= INT32_MIN && years <= INT32_MAX; };
    const double span = std::abs(double(s.generationTime)) * double(reach);
    if (fits(double(s.realTimeBP) - span) && fits(double(s.realTimeBP) + span)) return;
    const char* reason = "the years before present of the run's generations would not fit the clock";
    if (span <= INT32_MAX) refuse("realTimeBP", s.realTimeBP, reason);
    if (std::abs(double(s.generationTime)) >= double(reach))
        refuse("generationTime", s.generationTime, reason);
    if (s.nbGenerations >= s.maxCoalGenerations) refuse("nbGenerations", s.nbGenerations, reason);
    refuse("maxCoalGenerations", s.maxCoalGenerations, reason);
}

// A table sized by a setting is refused before it is allocated when it cannot fit: Linux may grant
// a huge allocation and kill the process only when its pages are touched.
void fitsMemory(const char* field, int32_t value, double bytes, const std::string& what) {
    const double budget = memoryBudgetBytes();
    if (bytes <= budget) return;
    refuse(field, value,
           what + " would need " + megabytes(bytes) + ", more than this computer's memory allows (" +
               megabytes(budget) + ")");
}

constexpr double bytesPerRateCategory = 3 * sizeof(double) + sizeof(int);

void atLeastOneCategory(const TSettings& s) {
    if (s.nbRateCategories < 1)
        refuse("nbRateCategories", s.nbRateCategories, "rate variation needs at least one category");
}

// Beyond this a run would take months; it is a mistake, not an experiment.
constexpr double maxCoalescentsPerRun = 1e9;

}  // namespace

SettingRefused::SettingRefused(const SettingsRow& row, std::string value, std::string reason)
    : TException("Setting '" + std::string(row.name) + "' = " + value + " cannot be used: " + reason + "!"),
      row_(&row),
      value_(std::move(value)),
      reason_(std::move(reason)) {}

void checkDemographicSettings(const TSettings& s) {
    checkRows(s, CheckedAt::Demography);
    checkClockYears(s);
}

void checkGeneticTables(const TSettings& s, int genes) {
    if (s.nbLinkedLoci <= 0) return;
    // Every node of a genealogy of n genes (2n - 1 of them) holds an allele per site, the genes written
    // for the statistics one more each, and the site rates and mutation counts take a few per site.
    const double n = std::max(genes, 1);
    const double perSite = (3 * n - 1) * sizeof(int) + 3 * sizeof(double) + sizeof(int);
    fitsMemory("nbLinkedLoci", s.nbLinkedLoci, double(s.nbLinkedLoci) * perSite,
               genes > 0 ? "with " + std::to_string(genes) + " sampled genes, the tables of its sites"
                         : "the tables of its sites");
}

void checkGeneticSettings(const TSettings& s) {
    checkRows(s, CheckedAt::Genetics);
    if (double(s.nbGeneticSims) * std::max(s.nbIndepLoci, 1) > maxCoalescentsPerRun) {
        refuse("nbGeneticSims", s.nbGeneticSims,
               "with nbIndepLoci it asks for more than a billion coalescent simulations");
    }
    checkClockYears(s);
    if (s.gammaA != 0 && s.dataType == DNA) {
        atLeastOneCategory(s);
        // Each category has its frequency, rate, cumulative probability and count.
        fitsMemory("nbRateCategories", s.nbRateCategories, double(s.nbRateCategories) * bytesPerRateCategory,
                   "its tables");
    }
    checkGeneticTables(s, 0);  // before any file is made; again with the genes once they are known
    // The locus parameters are beta deviates with mean g, which has no beta distribution at 1.
    if (s.dataType == MICROSAT && s.gsmGeometric >= 1) {
        refuse("gsmGeometric", s.gsmGeometric, "the GSM parameter of microsatellites must be below 1");
    }
}

}  // namespace vandrel
