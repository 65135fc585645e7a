// The command line of vandrel-import.
#pragma once

#include <optional>
#include <string>

#include "app/import/Geodesy.h"

namespace vandrel::gis {

inline constexpr int kImportFailed = 1;
inline constexpr int kImportWrongUsage = 2;

struct ImportOptions {
    std::string layerFile;
    std::string nodeFile;
    std::string segmentFile;
    std::optional<LonLat> outlet;
    double snapMetres = 100;
    std::optional<std::string> layerName;
};

// Parses the arguments into `options`; returns the exit status when the program must stop here
// (help, version: 0; wrong usage: 2, after printing the reason and the usage hint).
std::optional<int> parseImportOptions(int argc, const char* const* argv, ImportOptions& options);

// "LON,LAT" in degrees; none when the text is not two numbers in range.
std::optional<LonLat> parseLonLat(const std::string& text);

}  // namespace vandrel::gis
