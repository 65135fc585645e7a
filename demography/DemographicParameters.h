// The plain values the demography needs, as the project file holds them. The settings record is made
// of this and the genetic parameters, so the models read the very fields the window edits.
#pragma once

#include <cstdint>

#include "demography/FastRandom.h"

namespace vandrel {

struct DemographicParameters {
    int16_t carrCap = 0;              // line 7
    int32_t demogModel = 0;           // line 8
    int32_t nbGenerations = 0;        // line 9
    int32_t generationTime = 0;       // line 10
    int32_t realTimeBP = 0;           // line 11
    float growthRate = 0;             // line 12
    bool densityOverflow = false;     // line 13
    float overflowRate = 0;           // line 14
    bool dynamicEnvironment = false;  // line 15
    int32_t nbDemogSims = 0;          // line 16
    float migrCol = 0;                // line 37
    float migrOcc = 0;                // line 38
    float migrUpDown = 0;             // line 39

    // Set by the window (or the batch runner), never stored in the project file.
    Generator generator = Generator::Exact;
};

}  // namespace vandrel
