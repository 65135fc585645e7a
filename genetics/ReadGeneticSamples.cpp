// Turning the genetic sample file into the demes of a run: every sample on a segment that is part
// of the drainage and populated at the last generation becomes a deme; the others are skipped
// once the user has agreed to go on without them.
#include <ostream>
#include <string>

#include "demography/StateDB.h"
#include "genetics/TDemeCollection.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "util/Log.h"

namespace vandrel {

namespace {

const char* const notColonisedText =
    "One or more samples can not be used, as they are not colonized. Do you want to continue?";
const char* const notColonisedCaption = "WARNING: Segment(s) not colonised";
const std::string notAccessibleText =
    std::string("One or more samples can not be used, as they are not colonized. .") +
    " Do you want to continue?";
const char* const notAccessibleCaption = "WARNING: Segtment(s) not colonised";

// A segment without a database record has no stored generation, so nothing lives on it.
bool colonisedAtEnd(const TSegment& segment, int32_t lastGeneration) {
    return segment.cellStates != nullptr && sizeAt(segment, lastGeneration) != 0;
}

// More genes than the segment holds individuals is allowed, but seldom what the user meant.
void warnIfAboveCapacity(const PopulationSource& sample, const TSegment& segment) {
    if (segment.state.K < 0 || sample.size <= segment.state.K) return;
    logStream() << "\n\t\tWARNING: sample '" << sample.name << "' holds " << sample.size
                << " genes, more than the carrying capacity of its segment " << segment.id
                << " (K = " << segment.state.K << ")!";
}

}  // namespace

int TDemeCollection::ReadGeneticSamples(const TSegmentVector& drainage, const PopulationVector& samples,
                                        const SampleReading& reading) {
    if (!createDemes(drainage, reading.linkedLoci, reading.independentLoci)) return 0;
    const auto ask = [&reading](const std::string& text, const std::string& caption) {
        return !reading.askOkCancel || reading.askOkCancel(text, caption);
    };
    // Either box is shown once per run; agreeing to one covers every later skipped sample.
    bool asked = false;
    for (const auto& population : samples.pops) {
        TSegment* segment = population->segment;
        if (segment != nullptr && segment->keep) {
            if (colonisedAtEnd(*segment, reading.lastGeneration)) {
                if (reading.onUsedSample) reading.onUsedSample(*segment);
                warnIfAboveCapacity(*population, *segment);
                addDeme(segment, population->name, population->size);
            } else {
                if (!asked) {
                    asked = true;
                    if (!ask(notColonisedText, notColonisedCaption)) return 0;
                }
                logStream() << "\n\t\tWARNING: population '" << population->name
                            << "' has not been colonised!";
            }
        } else {
            if (!asked) {
                asked = true;
                if (!ask(notAccessibleText, notAccessibleCaption)) return 0;
                logStream() << "\n\t\t" << notAccessibleText << std::endl;
            }
            logStream() << "\n\t\tWARNING: {the population '" << population->name << "' is not accesible!"
                        << std::endl;
        }
    }
    Finish();
    return 1;
}

}  // namespace vandrel
