/*
 * Writes a demographic simulation as tab-separated tables read through a WorldView. Both tables
 * walk segmentsWithHistory(), so the columns of one and the rows of the other stand for the same
 * segments. The classic locale, which stays set on the caller's stream, keeps decimal points and
 * ungrouped digits whatever the global locale.
 */
#include "app/batch/Exports.h"

#include <locale>
#include <string>

#include "core/Settings.h"
#include "core/WorldView.h"
#include "network/Drainage.h"

namespace vandrel::batch {

void exportSizes(std::ostream& out, const World& world) {
    out.imbue(std::locale::classic());
    const WorldView view(world);
    const auto& segments = view.segmentsWithHistory();
    std::string line = "generation";
    for (const TSegment* s : segments) line += "\t" + std::to_string(s->id);
    out << line << '\n';
    for (int32_t t = 0; t <= view.settings().nbGenerations; ++t) {
        line = std::to_string(t);
        for (const TSegment* s : segments) line += "\t" + std::to_string(view.sizeAt(*s, t));
        out << line << '\n';
    }
}

void exportSegments(std::ostream& out, const World& world) {
    out.imbue(std::locale::classic());
    out << "SegID\tFNode\tTNode\tLength\tLon\tLat\tK\tFirstArrival\tFinalSize\tKeep\n";
    const WorldView view(world);
    for (const TSegment* s : view.segmentsWithHistory()) {
        // FinalSize is the size at nbGenerations, the same value as the segment's entry in the
        // last row of exportSizes().
        out << s->id << '\t' << s->fNode->id << '\t' << s->tNode->id << '\t' << s->length << '\t' << s->lon
            << '\t' << s->lat << '\t' << s->state.K << '\t' << view.firstArrival(*s) << '\t'
            << view.sizeAt(*s, view.settings().nbGenerations) << '\t' << (s->keep ? 1 : 0) << '\n';
    }
}

}  // namespace vandrel::batch
