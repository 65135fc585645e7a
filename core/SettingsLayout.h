// One row per project field: where the project file holds it and what its comment says, the values a
// run can use and why others are refused, whether priors may draw it, and the window's control for it
// with the form in which the control shows it. The file's reader and writer, the priors, the checks at
// run start and the window's transfers all loop over these rows; a new field is one more row here and
// the code that uses the value.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "core/Settings.h"

namespace vandrel {

// The data type line is read as a plain integer and goes through setDataType.
struct DataTypeLine {};

using SettingsMember = std::variant<std::string TSettings::*, int16_t TSettings::*, int32_t TSettings::*,
                                    float TSettings::*, bool TSettings::*, DataTypeLine>;

// The run whose start refuses a value outside the row's range.
enum class CheckedAt : uint8_t { Never, Demography, Genetics };

// How the window shows the value in its control and reads it back.
enum class Shown : uint8_t {
    No,         // the window has no control for it
    Text,       // a file name as it is
    Integer,    // a whole number
    Fixed4,     // four decimals after rounding to 4 significant digits
    Fixed2,     // four decimals after rounding to 2 significant digits
    General,    // the shortest form with up to 15 significant digits
    Box,        // a check box
    ItemPlus1,  // the item of a drop-down, counted from 1
    DataType,   // the item of the data type's drop-down
};

struct SettingsRange {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool lowExcluded = false;      // low itself is not usable (growth rate -1, upstream ratio 0)
    const char* usable = nullptr;  // the range in words, for the errors of priors
    const char* reason = nullptr;  // why a run refuses a value outside it; none: only a real's finiteness
};

struct SettingsRow {
    const char* name;  // the member's name: priors files and the summary table use it
    SettingsMember member;
    int line = 0;                   // line of the project file, 0 when the file does not hold it
    const char* comment = nullptr;  // written behind the value in the project file
    SettingsRange range{};
    CheckedAt checkedAt = CheckedAt::Never;
    bool drawable = false;          // priors may draw it
    const char* control = nullptr;  // objectName of the window's control
    Shown shown = Shown::No;

    bool isInteger() const {
        return std::holds_alternative<int16_t TSettings::*>(member) ||
               std::holds_alternative<int32_t TSettings::*>(member);
    }
    bool isNumber() const { return isInteger() || std::holds_alternative<float TSettings::*>(member); }
    // For the numbers: the value as the field would hold it, integers rounded to the nearest, reals
    // made floats.
    double asStored(double value) const;
    // Within the range and the member's type.
    bool accepts(double value) const;
    double get(const TSettings& settings) const;
    // Stores asStored(value); the caller has checked that the field accepts it.
    void set(TSettings& settings, double value) const;
    // The value as the table and the log write it: an integer, or the shortest text of the float.
    std::string text(const TSettings& settings) const;
};

namespace rows {

constexpr double int32Max = std::numeric_limits<int32_t>::max();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr SettingsRange zeroToOne(const char* reason) {
    return {0, 1, false, "0 to 1", reason};
}
constexpr SettingsRange atLeastZero(const char* reason, double high = int32Max) {
    return {0, high, false, "0 or more", reason};
}

}  // namespace rows

// In file order, then the fields only the window sets.
inline constexpr std::array<SettingsRow, 45> settingsRows = {{
    {.name = "initialPopFile",
     .member = &TSettings::initialPopFile,
     .line = 1,
     .comment = "// pop source file",
     .control = "EditInitialPopFile",
     .shown = Shown::Text},
    {.name = "sampleFile",
     .member = &TSettings::sampleFile,
     .line = 2,
     .comment = "// original genetic sample file",
     .control = "EditInputFileNameCoalSims",
     .shown = Shown::Text},
    {.name = "nodeFile",
     .member = &TSettings::nodeFile,
     .line = 3,
     .comment = "// river segment node file input",
     .control = "EditNodeFile",
     .shown = Shown::Text},
    {.name = "segmentFile",
     .member = &TSettings::segmentFile,
     .line = 4,
     .comment = "// river segment file input",
     .control = "EditSegmentFile",
     .shown = Shown::Text},
    {.name = "dynamicEnvFile",
     .member = &TSettings::dynamicEnvFile,
     .line = 5,
     .comment = "// dynamic environment file",
     .control = "EditDynamicEnvironmentFile",
     .shown = Shown::Text},
    // Line 6 stays empty.
    {.name = "carrCap",
     .member = &TSettings::carrCap,
     .line = 7,
     .comment = "// carrying capacity per segment",
     .range = {0, 32767, false, "0 to 32767", "a carrying capacity cannot be negative"},
     .checkedAt = CheckedAt::Demography,
     .drawable = true,
     .control = "EditCarrCap",
     .shown = Shown::Integer},
    {.name = "demogModel",
     .member = &TSettings::demogModel,
     .line = 8,
     .comment = "// demographic model (1-4)",
     .range = {1, 4, false, "1 to 4"},
     .drawable = true,  // ABC's model choice: the table then says which model made each row
     .control = "SelDemogModel",
     .shown = Shown::ItemPlus1},
    {.name = "nbGenerations",
     .member = &TSettings::nbGenerations,
     .line = 9,
     .comment = "// number of generations",
     .range = rows::atLeastZero("the number of generations cannot be negative"),
     .checkedAt = CheckedAt::Demography,
     .drawable = true,
     .control = "NbGeneration",
     .shown = Shown::Integer},
    {.name = "generationTime",
     .member = &TSettings::generationTime,
     .line = 10,
     .comment = "// generation time",
     .control = "GenerationDuration",
     .shown = Shown::Integer},
    {.name = "realTimeBP",
     .member = &TSettings::realTimeBP,
     .line = 11,
     .comment = "// real time BP of simulation start",
     .control = "RealTimeBP",
     .shown = Shown::Integer},
    {.name = "growthRate",
     .member = &TSettings::growthRate,
     .line = 12,
     .comment = "// growth rate",
     .range = {-1, rows::inf, true, "greater than -1", "the growth rate must be greater than -1"},
     .checkedAt = CheckedAt::Demography,
     .drawable = true,
     .control = "GrowthREdit",
     .shown = Shown::Fixed4},
    {.name = "densityOverflow",
     .member = &TSettings::densityOverflow,
     .line = 13,
     .comment = "// allow initial density overflow? (0/1)",
     .control = "overflowcheck",
     .shown = Shown::Box},
    // Not checked at run start: the starting conditions take 1 for a rate outside 0 to 1.
    {.name = "overflowRate",
     .member = &TSettings::overflowRate,
     .line = 14,
     .comment = "// rate for initial Density overflow (0-1)",
     .range = rows::zeroToOne(nullptr),
     .drawable = true,
     .control = "FillingRateKEdit",
     .shown = Shown::Fixed4},
    {.name = "dynamicEnvironment",
     .member = &TSettings::dynamicEnvironment,
     .line = 15,
     .comment = "// static or dynamic environment? (0/1)",
     .control = "CheckBoxDynamicEnvironment",
     .shown = Shown::Box},
    {.name = "nbDemogSims",
     .member = &TSettings::nbDemogSims,
     .line = 16,
     .comment = "// number of demographic simulations (entire simulations / only console version)",
     .range = {-rows::inf, 1e6, false, nullptr,
               "more than a million demographic simulations would run for months"},
     .checkedAt = CheckedAt::Demography},
    {.name = "nbGeneticSims",
     .member = &TSettings::nbGeneticSims,
     .line = 17,
     .comment = "// number of genetic simulations per demographic simulation",
     .range = rows::atLeastZero("the number of genetic simulations cannot be negative"),
     .checkedAt = CheckedAt::Genetics,
     .control = "EditNumSimulations",
     .shown = Shown::Integer},
    {.name = "maxCoalGenerations",
     .member = &TSettings::maxCoalGenerations,
     .line = 18,
     .comment = "// maximum number of simulated generations",
     .range = rows::atLeastZero("the number of generations cannot be negative"),
     .checkedAt = CheckedAt::Genetics,
     .control = "EditMaxsimGenCoal",
     .shown = Shown::Integer},
    {.name = "dataType",
     .member = DataTypeLine{},
     .line = 19,
     .comment = "// data type (0: MICROSAT, 1: RFLP, 2: DNA, 3: STANDARD, 4: SNP)",
     .control = "ComboBoxDataType",
     .shown = Shown::DataType},
    {.name = "nbIndepLoci",
     .member = &TSettings::nbIndepLoci,
     .line = 20,
     .comment = "// number of independent loci",
     .range = {-rows::inf, 1e6, false, nullptr, "more than a million independent loci would run for months"},
     .checkedAt = CheckedAt::Genetics,
     .control = "EditNoIndepLoci",
     .shown = Shown::Integer},
    {.name = "nbLinkedLoci",
     .member = &TSettings::nbLinkedLoci,
     .line = 21,
     .comment = "// number of linked loci",
     .control = "EditNumLinkedLoci",
     .shown = Shown::Integer},
    {.name = "genotypicData",
     .member = &TSettings::genotypicData,
     .line = 22,
     .comment = "// should the output contain genotypic (1) or haplotypic data (0)?",
     .control = "CheckBoxGenotypicData",
     .shown = Shown::Box},
    {.name = "mutationRate",
     .member = &TSettings::mutationRate,
     .line = 23,
     .comment = "// mutation rate per unlinked locus (per microsat / per sequence)",
     .range = {0, rows::inf, false, "0 or more"},  // a negative rate is refused as the genetic run begins
     .checkedAt = CheckedAt::Genetics,
     .drawable = true,
     .control = "EditTotMutRate",
     .shown = Shown::Fixed2},
    {.name = "transitionFraction",
     .member = &TSettings::transitionFraction,
     .line = 24,
     .comment = "// fraction of substitutions being transitions for DNA",
     .range = rows::zeroToOne("a fraction lies between 0 and 1"),
     .checkedAt = CheckedAt::Genetics,
     .drawable = true,
     .control = "EditTransRate",
     .shown = Shown::Fixed2},
    {.name = "gammaA",
     .member = &TSettings::gammaA,
     .line = 25,
     .comment = "// gamma A for DNA mutation variation",
     .range = {0, rows::inf, false, "0 or more", "the gamma shape cannot be negative"},
     .checkedAt = CheckedAt::Genetics,
     .drawable = true,
     .control = "EditGammaAlpha",
     .shown = Shown::Fixed2},
    {.name = "nbRateCategories",
     .member = &TSettings::nbRateCategories,
     .line = 26,
     .comment = "// number of categories for DNA mutation variation",
     .control = "EditNumRateCategories",
     .shown = Shown::Integer},
    {.name = "microsatRange",
     .member = &TSettings::microsatRange,
     .line = 27,
     .comment = "// range constrain for microsatellite",
     .range = rows::atLeastZero(nullptr),
     .drawable = true,
     .control = "EditMicrosatRangeConstraints",
     .shown = Shown::Integer},
    {.name = "gsmGeometric",
     .member = &TSettings::gsmGeometric,
     .line = 28,
     .comment = "// geometric distribution of the GSM for microsats (0: SSM)",
     .range = rows::zeroToOne("a probability lies between 0 and 1"),
     .checkedAt = CheckedAt::Genetics,
     .drawable = true,
     .control = "EditGeometricDistribution",
     .shown = Shown::General},
    {.name = "snpMinFreq",
     .member = &TSettings::snpMinFreq,
     .line = 29,
     .comment = "// minimum frequency of SNP (0: not considered)",
     .range = rows::zeroToOne("a frequency lies between 0 and 1"),
     .checkedAt = CheckedAt::Genetics,
     .drawable = true,
     .control = "EditSnpMinFreq",
     .shown = Shown::General},
    {.name = "snpMinFreqInSample",
     .member = &TSettings::snpMinFreqInSample,
     .line = 30,
     .comment = "// minimum frequency of SNP within at least one sample (0: not considered)",
     .range = rows::zeroToOne("a frequency lies between 0 and 1"),
     .checkedAt = CheckedAt::Genetics,
     .drawable = true,
     .control = "EditSNPInSamp",
     .shown = Shown::General},
    {.name = "tolvaneOutput",
     .member = &TSettings::tolvaneOutput,
     .line = 31,
     .comment = "// generate Tolvane output (0/1)",
     .control = "CheckBoxTolvane",
     .shown = Shown::Box},
    {.name = "coalImageOutput",
     .member = &TSettings::coalImageOutput,
     .line = 32,
     .comment = "// generate coalescence image output? (0/1)",
     .control = "CoalescenceOutputFileCheckBox",
     .shown = Shown::Box},
    {.name = "coalTimesOutput",
     .member = &TSettings::coalTimesOutput,
     .line = 33,
     .comment = "// generate coalescence times output? (0/1)",
     .control = "CheckBoxCoalescenceTimesFile",
     .shown = Shown::Box},
    {.name = "treesOutput",
     .member = &TSettings::treesOutput,
     .line = 34,
     .comment = "// generate genetic trees output? (0/1)",
     .control = "CheckBoxTreesFile",
     .shown = Shown::Box},
    {.name = "mrcaOutput",
     .member = &TSettings::mrcaOutput,
     .line = 35,
     .comment = "// generate MRCA times output? (0/1)",
     .control = "CheckBoxMRCAFile",
     .shown = Shown::Box},
    {.name = "divergenceTime",
     .member = &TSettings::divergenceTime,
     .line = 36,
     .comment = "// divergence time in generations",
     .range = rows::atLeastZero("a divergence time cannot be negative"),
     .checkedAt = CheckedAt::Genetics,
     .drawable = true,
     .control = "EditDivergenceTime",
     .shown = Shown::Integer},
    {.name = "migrCol",
     .member = &TSettings::migrCol,
     .line = 37,
     .comment = "// migration rate for un-colonized segments (migrCol: 0-1)",
     .range = rows::zeroToOne("a migration rate lies between 0 and 1"),
     .checkedAt = CheckedAt::Demography,
     .drawable = true,
     .control = "EditmigrCol",
     .shown = Shown::Fixed4},
    {.name = "migrOcc",
     .member = &TSettings::migrOcc,
     .line = 38,
     .comment = "// migration rate for colonized segments (migrOcc: 0-1)",
     .range = rows::zeroToOne("a migration rate lies between 0 and 1"),
     .checkedAt = CheckedAt::Demography,
     .drawable = true,
     .control = "EditmigrOcc",
     .shown = Shown::Fixed4},
    {.name = "migrUpDown",
     .member = &TSettings::migrUpDown,
     .line = 39,
     .comment = "// upstream migration ratio (1: upstream = downstream)",
     .range = {0, rows::inf, true, "greater than 0", "the upstream migration ratio must be greater than 0"},
     .checkedAt = CheckedAt::Demography,
     .drawable = true,
     .control = "EditmigrUpDown",
     .shown = Shown::Fixed4},
    {.name = "segmentLength",
     .member = &TSettings::segmentLength,
     .line = 40,
     .comment = "// transform segments to this length in meter (0: use original drainage)",
     .control = "EditSegmentLength",
     .shown = Shown::General},
    // Switches of the window (and of vandrel-batch's options); the project file does not hold them.
    {.name = "paupOutput", .member = &TSettings::paupOutput, .control = "CheckBoxPaup", .shown = Shown::Box},
    {.name = "genealogiesOutput",
     .member = &TSettings::genealogiesOutput,
     .control = "CheckBoxGenealogy",
     .shown = Shown::Box},
    {.name = "immigrantsOutput",
     .member = &TSettings::immigrantsOutput,
     .control = "CheckBoxImmigrants",
     .shown = Shown::Box},
    {.name = "sumStatsOutput",
     .member = &TSettings::sumStatsOutput,
     .control = "CheckBoxSumStats",
     .shown = Shown::Box},
    {.name = "vcfOutput", .member = &TSettings::vcfOutput, .control = "CheckBoxVcf", .shown = Shown::Box},
    {.name = "genepopOutput",
     .member = &TSettings::genepopOutput,
     .control = "CheckBoxGenepop",
     .shown = Shown::Box},
}};

// The rows of the project file's lines 1 to 5 are names, those of lines 7 to 40 values; line 6 is empty
// and line 41 holds END.
constexpr int firstNumberLine = 7;
constexpr int lastLine = 40;

static_assert(std::all_of(settingsRows.begin(), settingsRows.end(),
                          [](const SettingsRow& row) { return row.name; }),
              "every row is given");

// The row of that member name, or null.
const SettingsRow* findSettingsRow(std::string_view name);

}  // namespace vandrel
