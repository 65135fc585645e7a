#include "app/batch/Exports.h"

#include <locale>
#include <string>

#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"

namespace vandrel::batch {

void exportSizes(std::ostream& out, const World& world) {
    out.imbue(std::locale::classic());
    const auto& segments = world.stateDB->segments;
    std::string line = "generation";
    for (const TSegment* s : segments) line += "\t" + std::to_string(s->id);
    out << line << '\n';
    for (int32_t t = 0; t <= world.settings.nbGenerations; ++t) {
        line = std::to_string(t);
        for (const TSegment* s : segments) line += "\t" + std::to_string(s->sizeAt(t));
        out << line << '\n';
    }
}

void exportSegments(std::ostream& out, const World& world) {
    out.imbue(std::locale::classic());
    out << "SegID\tFNode\tTNode\tLength\tLon\tLat\tK\tFirstArrival\tFinalSize\tKeep\n";
    for (const TSegment* s : world.stateDB->segments) {
        out << s->id << '\t' << s->fNode->id << '\t' << s->tNode->id << '\t' << s->length << '\t' << s->lon
            << '\t' << s->lat << '\t' << s->state.K << '\t' << s->firstArrival(1) << '\t'
            << s->sizeAt(world.settings.nbGenerations) << '\t' << (s->keep ? 1 : 0) << '\n';
    }
}

}  // namespace vandrel::batch
