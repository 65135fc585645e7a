// The plain values the genetic simulation needs, as the project file and the window hold them.
#pragma once

#include <cstdint>
#include <string>

namespace vandrel {

enum DataType : uint8_t { MICROSAT = 0, RFLP = 1, DNA = 2, STANDARD = 3, SNP = 4 };

struct GeneticParameters {
    int32_t nbGeneticSims = 0;       // line 17
    int32_t maxCoalGenerations = 0;  // line 18
    uint8_t dataType = 0;            // line 19, always set through TSettings::setDataType
    std::string dataTypeName;
    int32_t nbIndepLoci = 0;       // line 20
    int32_t nbLinkedLoci = 0;      // line 21
    bool genotypicData = false;    // line 22
    float mutationRate = 0;        // line 23
    float transitionFraction = 0;  // line 24
    float gammaA = 0;              // line 25
    int32_t nbRateCategories = 0;  // line 26
    int32_t microsatRange = 0;     // line 27
    float gsmGeometric = 0;        // line 28
    float snpMinFreq = 0;          // line 29
    float snpMinFreqInSample = 0;  // line 30
    bool tolvaneOutput = false;    // line 31
    bool coalImageOutput = false;  // line 32
    bool coalTimesOutput = false;  // line 33
    bool treesOutput = false;      // line 34
    bool mrcaOutput = false;       // line 35
    int32_t divergenceTime = 0;    // line 36

    // Set by the window (or the batch runner), never stored in the project file.
    bool paupOutput = false;
    bool genealogiesOutput = false;
    bool immigrantsOutput = false;
    bool sumStatsOutput = false;  // the summary-statistics table beside the genetic files
    bool vcfOutput = false;       // a VCF file per replicate (DNA, RFLP, SNP)
    bool vcfCompressed = false;   // ... bgzipped and indexed
    bool genepopOutput = false;   // a Genepop file per replicate
};

}  // namespace vandrel
