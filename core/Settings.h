// Every parameter of a simulation, and the project file that holds them.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "demography/DemographicParameters.h"
#include "genetics/GeneticParameters.h"

namespace vandrel {

struct TSettings : DemographicParameters, GeneticParameters {
    std::string projectFileName;
    std::string initialPopFile;  // line 1
    std::string sampleFile;      // line 2
    std::string nodeFile;        // line 3
    std::string segmentFile;     // line 4
    std::string dynamicEnvFile;  // line 5

    float segmentLength = 0;  // line 40; the numbered lines 7 ... 39 are in the two bases

    // Reads the file, sets projectFolder and logs the summary; throws TException on failure.
    bool loadSettingsFile(const std::string& fileName);
    // The rest of the stream, or the whole text, as a project file; throws TException when it is not one.
    void readSettings(std::istream& in);
    void readSettings(std::string_view text);
    void writeSettings(std::ostream& out) const;
    void printGeneralSettings() const;
    void setDataType(int type);
};

// The folder part of a project file's name, with its last '/' or '\\'; empty without one, or when the
// only separator is the first character.
std::string projectFolderOf(const std::string& fileName);

}  // namespace vandrel
