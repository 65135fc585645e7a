// The value lines 7 to 40 of the project file in file order, as member pointers of TSettings: the
// reader and the writer share the one table so that they cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "core/Settings.h"

namespace vandrel {

constexpr int firstNumberLine = 7;

// The data type line is read as a plain integer and goes through setDataType.
struct DataTypeLine {};

using NumberField = std::variant<int16_t TSettings::*, int32_t TSettings::*, float TSettings::*,
                                 bool TSettings::*, DataTypeLine>;

// Lines 7 to 40 in file order; the reader and the writer share it so they cannot drift apart.
inline const std::array<NumberField, 34> numberLines = {
    &TSettings::carrCap,
    &TSettings::demogModel,
    &TSettings::nbGenerations,
    &TSettings::generationTime,
    &TSettings::realTimeBP,
    &TSettings::growthRate,
    &TSettings::densityOverflow,
    &TSettings::overflowRate,
    &TSettings::dynamicEnvironment,
    &TSettings::nbDemogSims,
    &TSettings::nbGeneticSims,
    &TSettings::maxCoalGenerations,
    DataTypeLine{},
    &TSettings::nbIndepLoci,
    &TSettings::nbLinkedLoci,
    &TSettings::genotypicData,
    &TSettings::mutationRate,
    &TSettings::transitionFraction,
    &TSettings::gammaA,
    &TSettings::nbRateCategories,
    &TSettings::microsatRange,
    &TSettings::gsmGeometric,
    &TSettings::snpMinFreq,
    &TSettings::snpMinFreqInSample,
    &TSettings::tolvaneOutput,
    &TSettings::coalImageOutput,
    &TSettings::coalTimesOutput,
    &TSettings::treesOutput,
    &TSettings::mrcaOutput,
    &TSettings::divergenceTime,
    &TSettings::migrCol,
    &TSettings::migrOcc,
    &TSettings::migrUpDown,
    &TSettings::segmentLength,
};

}  // namespace vandrel
