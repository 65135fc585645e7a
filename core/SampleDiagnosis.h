// Why a genetic run has no gene to trace back, said in terms of the population files the user wrote,
// instead of the coalescent's "not enough lineages" that every replicate would otherwise end with.
#pragma once

#include <string>

#include "util/TException.h"

namespace vandrel {

class World;

// No gene to trace because the simulated history left the sampled segments empty: a fault of the
// parameters of the run rather than of its files, which a study that draws its parameters records
// for that draw and passes over.
class NoSampleColonised : public TException {
public:
    using TException::TException;
};

// The reasons the World's genetic samples give no gene: samples without genes, on segments empty at
// the last generation, outside the drainage; and, behind empty segments, source populations that put
// nobody on the drainage.
std::string noGeneToTraceText(World& world);

// Throws NoSampleColonised when some sample lies on a segment that the history left empty, else a
// TException, each with noGeneToTraceText.
[[noreturn]] void throwNoGeneToTrace(World& world);

}  // namespace vandrel
