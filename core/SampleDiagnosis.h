// Why a genetic run has no gene to trace back, said in terms of the population files the user wrote,
// instead of the coalescent's "not enough lineages" that every replicate would otherwise end with.
#pragma once

#include <string>

namespace vandrel {

class World;

// The reasons the World's genetic samples give no gene: samples without genes, on segments empty at
// the last generation, outside the drainage; and, behind empty segments, source populations that put
// nobody on the drainage.
std::string noGeneToTraceText(World& world);

}  // namespace vandrel
