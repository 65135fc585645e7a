/*
 * Writes the GeoJSON text piece by piece straight to the stream, without building a document
 * first. Floats pass through number() and population names through jsonString(). A `first` flag in
 * each export puts the comma before every feature except the first, so none is left dangling
 * before the closing bracket.
 */
#include "app/batch/GeoJsonExport.h"

#include <charconv>
#include <locale>
#include <string>

#include "app/batch/FileNames.h"
#include "core/World.h"
#include "core/WorldView.h"
#include "network/Drainage.h"
#include "network/Population.h"

namespace vandrel::batch {

namespace {

// Names come from user files: quotes, backslashes and control characters must not break the JSON.
std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for
        // control characters below 0x20; as unsigned values they are copied unchanged.
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (code < 0x20) {
            static const char* hex = "0123456789abcdef";
            quoted += "\\u00";
            quoted += hex[code >> 4];
            quoted += hex[code & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The shortest text that reads back as the same float: the values as the drainage holds them.
std::string number(float value) {
    char text[32];
    // to_chars ignores the locale and writes no terminating null, so the string is cut at
    // result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

void position(std::ostream& out, float lon, float lat) {
    // GeoJSON puts longitude before latitude.
    out << '[' << number(lon) << ", " << number(lat) << ']';
}

// With `simulated` false, neither firstArrival() nor sizeAt() is called for the segment.
void segmentFeature(std::ostream& out, const TSegment& s, bool simulated, const WorldView& view) {
    const TSettings& settings = view.settings();
    // Until starting conditions set it, a segment's K is unset, but it is the project's for every one.
    const int32_t K = s.state.K >= 0 ? s.state.K : settings.carrCap;
    out << "{\"type\": \"Feature\", \"geometry\": {\"type\": \"LineString\", \"coordinates\": [";
    position(out, s.fNode->lon, s.fNode->lat);
    out << ", ";
    position(out, s.lon, s.lat);
    out << ", ";
    position(out, s.tNode->lon, s.tNode->lat);
    out << "]}, \"properties\": {\"kind\": \"segment\", \"SegID\": " << s.id
        << ", \"Length\": " << number(s.length) << ", \"K\": " << K
        << ", \"FirstArr\": " << (simulated ? view.firstArrival(s) : -1)
        << ", \"FinalSize\": " << (simulated ? view.sizeAt(s, settings.nbGenerations) : 0)
        << ", \"Keep\": " << (s.keep ? 1 : 0) << "}}";
}

// `first` is shared by reference across calls: if no source was written, the first sample still
// goes without a comma.
void populationFeatures(std::ostream& out, const PopulationVector* populations, const char* kind,
                        bool& first) {
    if (!populations) return;
    for (const auto& p : populations->pops) {
        // Without a segment there are no coordinates; skipping comes before the comma is written.
        if (!p->segment) continue;
        out << (first ? "\n" : ",\n");
        first = false;
        out << "{\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", \"coordinates\": ";
        position(out, p->segment->lon, p->segment->lat);
        out << "}, \"properties\": {\"kind\": \"" << kind << "\", \"name\": " << jsonString(p->name)
            << ", \"SegID\": " << p->segId << ", \"size\": " << p->size << "}}";
    }
}

}  // namespace

void exportGeoJson(std::ostream& out, World& world) {
    out.imbue(std::locale::classic());
    const WorldView view(world);
    const bool simulated = view.hasSimulation();
    out << "{\"type\": \"FeatureCollection\", \"name\": \"drainage\", \"features\": [";
    bool first = true;
    for (const auto& [id, segment] : world.drainage->segments) {
        out << (first ? "\n" : ",\n");
        first = false;
        // hasHistory() is asked only once a simulation exists. A segment without history is still
        // written, unlike in the tables of exportSegments().
        segmentFeature(out, *segment, simulated && view.hasHistory(*segment), view);
    }
    out << "\n]}\n";
}

void exportGeoJsonPopulations(std::ostream& out, World& world) {
    out.imbue(std::locale::classic());
    out << "{\"type\": \"FeatureCollection\", \"name\": \"populations\", \"features\": [";
    bool first = true;
    populationFeatures(out, world.getSourcePopulations(), "source", first);
    populationFeatures(out, world.getSamplePopulations(), "sample", first);
    out << "\n]}\n";
}

std::string populationsFileName(const std::string& drainageFile) {
    return beforeExtension(drainageFile, "_populations");
}

}  // namespace vandrel::batch
