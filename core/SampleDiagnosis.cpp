/*
 * Explains why no sampled gene can be traced, from the World's samples, segments and simulated
 * sizes. sampleFaults sorts the samples by fault, noGeneToTraceText turns the counts into one
 * message, and throwNoGeneToTrace takes the same counts to choose the exception type. The state is
 * read afresh on each call, so the World must still hold the demography in question.
 */
#include "core/SampleDiagnosis.h"

#include <string>
#include <vector>

#include "core/World.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"

namespace vandrel {

namespace {

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k) text += (k ? separator : "") + parts[k];
    return text;
}

// Everyone the starting conditions placed, or 0 without a simulated demography.
int64_t individualsAtStart(const World& world) {
    // No state database means no simulated demography, which counts as nobody placed.
    if (!world.stateDB) return 0;
    int64_t total = 0;
    for (const TSegment* s : world.stateDB->segments) total += sizeAt(*s, 0);
    return total;
}

// What the source populations did wrong when nobody started the colonisation.
std::string sourceFault(World& world) {
    // Asked only once individualsAtStart has given 0, so sources that exist must have placed
    // nobody.
    const PopulationVector& sources = *world.getSourcePopulations();
    const std::string& file = world.settings.initialPopFile;
    if (sources.nbPops() == 0) return "the source population file '" + file + "' holds no population";
    return "the source populations ('" + file + "') put no individual on the drainage";
}

struct SampleFaults {
    int outside = 0, uncolonised = 0, empty = 0;
};

// Each sample is counted at most once, under the first fault that applies: one without genes on an
// uncolonised segment counts as uncolonised, not as empty. The order also guards the reads, since
// the segment and its cellStates are tested for null before sizeAt is called.
SampleFaults sampleFaults(World& world) {
    SampleFaults faults;
    const int32_t last = world.settings.nbGenerations;
    for (const auto& pop : world.getSamplePopulations()->pops) {
        const TSegment* s = pop->segment;
        if (!s || !s->keep) {
            ++faults.outside;
        } else if (!s->cellStates || sizeAt(*s, last) == 0) {
            ++faults.uncolonised;
        } else if (pop->size == 0) {
            ++faults.empty;
        }
    }
    return faults;
}

}  // namespace

std::string noGeneToTraceText(World& world) {
    const PopulationVector& samples = *world.getSamplePopulations();
    const std::string text = "SimulateGeneticData(): no sampled gene can be traced back: ";
    if (samples.nbPops() == 0) {
        return text + "the genetic sample file '" + world.settings.sampleFile + "' holds no sample!";
    }
    const int32_t last = world.settings.nbGenerations;
    const auto [outside, uncolonised, empty] = sampleFaults(world);
    const std::string of = " of " + std::to_string(samples.nbPops()) + " genetic samples";
    std::vector<std::string> reasons;
    if (empty) reasons.push_back(std::to_string(empty) + of + " hold no gene");
    if (uncolonised) {
        reasons.push_back(std::to_string(uncolonised) + of + " lie on segments not colonised at generation " +
                          std::to_string(last));
    }
    if (outside) reasons.push_back(std::to_string(outside) + of + " lie outside the drainage");
    // The sources are blamed only when nobody was there at generation 0; otherwise the population
    // existed but was absent from those segments at the last generation.
    if (uncolonised && individualsAtStart(world) == 0) reasons.push_back(sourceFault(world));
    return text + joined(reasons, "; ") + "!";
}

void throwNoGeneToTrace(World& world) {
    const std::string text = noGeneToTraceText(world);
    // One uncolonised sample is enough, whatever the other faults. A handler for TException
    // catches both types, so one for NoSampleColonised must stand before it.
    if (sampleFaults(world).uncolonised > 0) throw NoSampleColonised(text);
    throw TException(text);
}

}  // namespace vandrel
