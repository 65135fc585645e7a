// Options of vandrel-import and the rules its help text promises.
#include "app/import/ImportOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "app/CommandLine.h"

namespace vandrel::gis {

namespace {

// The figures and field names are plain text here, not built from the constants that steer the
// import. A change to the snapMetres default or to kElevationFieldNames has to be repeated in this
// text.
const char* const kDescription =
    "Reads river lines from a GIS layer (any vector format GDAL reads) and writes Vandrel's node file and "
    "segment file.\n\n"
    "Line ends closer than --snap metres (great circle) are joined into one node; a line is split where "
    "another line ends within --snap metres of it; closed lines become loops of two segments, pieces of a "
    "single point or of no length are dropped. Only the connected part that holds the outlet is kept (the "
    "others are listed). Every segment then flows from its upper to its lower node, found by walking up from "
    "the outlet breadth-first; node 1 is the outlet and ids grow upstream. Lengths are summed along the "
    "lines "
    "and each segment's position is the point halfway along its line.\n\n"
    "The outlet is the node nearest to --outlet (a line is cut there when one of its vertices lies nearer); "
    "an --outlet farther than the larger of 1000 m and ten times --snap from every line end and vertex is "
    "refused. "
    "Without --outlet: the line end of lowest height when the lines carry heights (Z); else, of the lines "
    "with the lowest elevation attribute (a numeric field named elevation, elev, altitude, alt, height or "
    "z), "
    "their end that joins the fewest lines; else the free end of the longest connected part towards which "
    "the most length of lines was digitised (river data mostly runs downstream).\n\n"
    "Layers with a spatial reference are reprojected to WGS84 longitude and latitude.";

}  // namespace

// Splits at the first comma; a second one stays in the latitude text and makes it fail, so "1,2,3"
// is refused.
std::optional<LonLat> parseLonLat(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::string lonText = text.substr(0, comma), latText = text.substr(comma + 1);
    char* end = nullptr;
    const double lon = std::strtod(lonText.c_str(), &end);
    // strtod stops at the first character it cannot use, so anything but the terminator there
    // means trailing text. An empty string also ends at its terminator and needs its own test.
    // Leading blanks are skipped by strtod, so "-2.2, 47.27" is accepted.
    if (lonText.empty() || *end != '\0') return std::nullopt;
    const double lat = std::strtod(latText.c_str(), &end);
    if (latText.empty() || *end != '\0') return std::nullopt;
    // strtod also reads "nan" and "inf", and NaN would slip through both range comparisons.
    if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > 180 || std::abs(lat) > 90)
        return std::nullopt;
    return LonLat{lon, lat};
}

// The options are bound by reference and filled while parsing, so `options` may be partly changed
// when a status is returned.
std::optional<int> parseImportOptions(int argc, const char* const* argv, ImportOptions& options) {
    CLI::App app{kDescription};
    app.name("vandrel-import");
    app.set_version_flag("--version", std::string("vandrel-import ") + VANDREL_VERSION);
    app.add_option("LAYER", options.layerFile, "The river lines: a file or data source GDAL reads")
        ->required();
    app.add_option("--nodes", options.nodeFile, "Node file to write")->required();
    app.add_option("--segments", options.segmentFile, "Segment file to write")->required();
    // Kept as text until parsing has succeeded, since the option's target is an optional position
    // and its format is this program's own.
    std::string outlet;
    app.add_option("--outlet", outlet, "Outlet position as LON,LAT in degrees WGS84")
        ->check(CLI::Validator(
            [](std::string& value) {
                // An empty string tells CLI11 that the value is accepted; any other text is the
                // reason for refusing it.
                return parseLonLat(value) ? std::string() : "expects LON,LAT in degrees, e.g. -2.2,47.27";
            },
            "LON,LAT"));
    app.add_option("--snap", options.snapMetres, "Snapping tolerance in metres (default 100)")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                // NaN passes every comparison test of a range; a tolerance must be a finite length.
                double metres = 0;
                // from_chars stops at the first character that is not part of the number, so the
                // end must be compared: "100m" is refused, "100" and "0" pass.
                const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), metres);
                if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(metres) ||
                    metres < 0) {
                    return "Value " + value + " is not a finite length of 0 or more metres";
                }
                return "";
            },
            "METRES"));
    app.add_option("--layer", options.layerName,
                   "Layer to read from a multi-layer source (default: the first with lines)");
    // The test is for a status being present, not for its value: help and version return 0 and
    // must stop the program too.
    if (const auto status = parseCommandLine(app, argc, argv, kImportWrongUsage)) return status;
    // The validator has already accepted this text, so the second parse yields a position. Without
    // --outlet the field stays empty and the network builder chooses the outlet.
    if (!outlet.empty()) options.outlet = parseLonLat(outlet);
    return std::nullopt;
}

}  // namespace vandrel::gis
