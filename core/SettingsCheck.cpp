#include "core/SettingsCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>

#include "core/Settings.h"
#include "util/MemoryBudget.h"
#include "util/TException.h"

namespace vandrel {

namespace {

template <class Value>
[[noreturn]] void refuse(const char* field, Value value, const char* reason) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Setting '" << field << "' = " << +value << " cannot be used: " << reason << "!";
    throw TException(text.str());
}

void finite(const char* field, float value) {
    if (!std::isfinite(value)) refuse(field, value, "it must be a finite number");
}

void within(const char* field, float value, float low, float high, const char* reason) {
    finite(field, value);
    if (value < low || value > high) refuse(field, value, reason);
}

void atLeast(const char* field, int32_t value, int32_t minimum, const char* reason) {
    if (value < minimum) refuse(field, value, reason);
}

void atMost(const char* field, int32_t value, int32_t maximum, const char* reason) {
    if (value > maximum) refuse(field, value, reason);
}

// The clock's years before present, realTimeBP - generationTime x generation, must stay a 32-bit
// count over every generation a run visits: forwards to nbGenerations, backwards in the coalescent
// as far again as maxCoalGenerations.
void checkClockYears(const TSettings& s) {
    const int64_t reach = int64_t{std::max(s.nbGenerations, 0)} + std::max(s.maxCoalGenerations, 0);
    const auto fits = [](double years) { return years >= INT32_MIN && years <= INT32_MAX; };
    const double span = std::abs(double(s.generationTime)) * double(reach);
    if (fits(double(s.realTimeBP) - span) && fits(double(s.realTimeBP) + span)) return;
    const char* reason = "the years before present of the run's generations would not fit the clock";
    if (std::abs(double(s.generationTime)) * double(reach) > INT32_MAX)
        refuse("generationTime", s.generationTime, reason);
    refuse("realTimeBP", s.realTimeBP, reason);
}

// A table sized by a setting is refused before it is allocated when it cannot fit: Linux may grant
// a huge allocation and kill the process only when its pages are touched.
void fitsMemory(const char* field, int32_t value, double bytes, const std::string& what) {
    const double budget = memoryBudgetBytes();
    if (bytes <= budget) return;
    refuse(field, value,
           (what + " would need " + megabytes(bytes) + ", more than this computer's memory allows (" +
            megabytes(budget) + ")")
               .c_str());
}

constexpr double bytesPerRateCategory = 3 * sizeof(double) + sizeof(int);

// Beyond these a run would take months; they are mistakes, not experiments.
constexpr int32_t maxDemographicSimulations = 1000000;
constexpr int32_t maxIndependentLoci = 1000000;
constexpr double maxCoalescentsPerRun = 1e9;

}  // namespace

void checkDemographicSettings(const TSettings& s) {
    atLeast("carrCap", s.carrCap, 0, "a carrying capacity cannot be negative");
    atLeast("nbGenerations", s.nbGenerations, 0, "the number of generations cannot be negative");
    finite("growthRate", s.growthRate);
    // Beyond -1 the growth step no longer describes a population at all.
    if (s.growthRate <= -1) refuse("growthRate", s.growthRate, "the growth rate must be greater than -1");
    within("migrCol", s.migrCol, 0, 1, "a migration rate lies between 0 and 1");
    within("migrOcc", s.migrOcc, 0, 1, "a migration rate lies between 0 and 1");
    finite("migrUpDown", s.migrUpDown);
    if (!(s.migrUpDown > 0))
        refuse("migrUpDown", s.migrUpDown, "the upstream migration ratio must be greater than 0");
    atMost("nbDemogSims", s.nbDemogSims, maxDemographicSimulations,
           "more than a million demographic simulations would run for months");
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
    atLeast("nbGeneticSims", s.nbGeneticSims, 0, "the number of genetic simulations cannot be negative");
    atMost("nbIndepLoci", s.nbIndepLoci, maxIndependentLoci,
           "more than a million independent loci would run for months");
    if (double(s.nbGeneticSims) * std::max(s.nbIndepLoci, 1) > maxCoalescentsPerRun) {
        refuse("nbGeneticSims", s.nbGeneticSims,
               "with nbIndepLoci it asks for more than a billion coalescent simulations");
    }
    checkClockYears(s);
    atLeast("maxCoalGenerations", s.maxCoalGenerations, 0, "the number of generations cannot be negative");
    atLeast("divergenceTime", s.divergenceTime, 0, "a divergence time cannot be negative");
    finite("mutationRate", s.mutationRate);
    within("transitionFraction", s.transitionFraction, 0, 1, "a fraction lies between 0 and 1");
    finite("gammaA", s.gammaA);
    if (s.gammaA < 0) refuse("gammaA", s.gammaA, "the gamma shape cannot be negative");
    if (s.gammaA != 0 && s.dataType == DNA) {
        atLeast("nbRateCategories", s.nbRateCategories, 1, "rate variation needs at least one category");
        // Each category has its frequency, rate, cumulative probability and count.
        fitsMemory("nbRateCategories", s.nbRateCategories, double(s.nbRateCategories) * bytesPerRateCategory,
                   "its tables");
    }
    checkGeneticTables(s, 0);  // before any file is made; again with the genes once they are known
    within("gsmGeometric", s.gsmGeometric, 0, 1, "a probability lies between 0 and 1");
    // The locus parameters are beta deviates with mean g, which has no beta distribution at 1.
    if (s.dataType == MICROSAT && s.gsmGeometric >= 1) {
        refuse("gsmGeometric", s.gsmGeometric, "the GSM parameter of microsatellites must be below 1");
    }
    within("snpMinFreq", s.snpMinFreq, 0, 1, "a frequency lies between 0 and 1");
    within("snpMinFreqInSample", s.snpMinFreqInSample, 0, 1, "a frequency lies between 0 and 1");
}

}  // namespace vandrel
