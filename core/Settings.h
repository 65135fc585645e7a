// Every parameter of a simulation, and the project file that holds them.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace vandrel {

enum DataType : uint8_t { MICROSAT = 0, RFLP = 1, DNA = 2, STANDARD = 3, SNP = 4 };

struct TSettings {
    // Comment written behind each value line of the project file; index = line number - 1.
    static const std::array<const char*, 40> comments;

    std::string projectFileName;
    std::string initialPopFile;  // line 1
    std::string sampleFile;      // line 2
    std::string nodeFile;        // line 3
    std::string segmentFile;     // line 4
    std::string dynamicEnvFile;  // line 5

    int16_t carrCap = 0;             // line 7
    int32_t demogModel = 0;          // line 8
    int32_t nbGenerations = 0;       // line 9
    int32_t generationTime = 0;      // line 10
    int32_t realTimeBP = 0;          // line 11
    float growthRate = 0;            // line 12
    bool densityOverflow = false;    // line 13
    float overflowRate = 0;          // line 14
    bool dynamicEnvironment = false; // line 15
    int32_t nbDemogSims = 0;         // line 16
    int32_t nbGeneticSims = 0;       // line 17
    int32_t maxCoalGenerations = 0;  // line 18
    uint8_t dataType = 0;            // line 19, always set through setDataType
    std::string dataTypeName;
    int32_t nbIndepLoci = 0;         // line 20
    int32_t nbLinkedLoci = 0;        // line 21
    bool genotypicData = false;      // line 22
    float mutationRate = 0;          // line 23
    float transitionFraction = 0;    // line 24
    float gammaA = 0;                // line 25
    int32_t nbRateCategories = 0;    // line 26
    int32_t microsatRange = 0;       // line 27
    float gsmGeometric = 0;          // line 28
    float snpMinFreq = 0;            // line 29
    float snpMinFreqInSample = 0;    // line 30
    bool tolvaneOutput = false;      // line 31
    bool coalImageOutput = false;    // line 32
    bool coalTimesOutput = false;    // line 33
    bool treesOutput = false;        // line 34
    bool mrcaOutput = false;         // line 35
    int32_t divergenceTime = 0;      // line 36
    float migrCol = 0;               // line 37
    float migrOcc = 0;               // line 38
    float migrUpDown = 0;            // line 39
    float segmentLength = 0;         // line 40

    // Set by the window (or the batch runner), never stored in the project file.
    bool paupOutput = false;
    bool genealogiesOutput = false;
    bool immigrantsOutput = false;

    // Reads the file, sets projectFolder and logs the summary; throws TException on failure.
    bool loadSettingsFile(const std::string& fileName);
    void readSettings(std::istream& in);
    void writeSettings(std::ostream& out) const;
    void printGeneralSettings() const;
    void setDataType(int type);
};

// The folder part of a project file's name, with its last '/' or '\\'; empty without one, or when the
// only separator is the first character.
std::string projectFolderOf(const std::string& fileName);

}  // namespace vandrel
