// The genetic simulation put together from the World: one genealogy traced through the World's
// demography under the eyes of its window, the samples read into its demes, and the writers'
// parameters taken from its settings.
#pragma once

#include <string>

#include "genetics/GeneticOutputParameters.h"

namespace vandrel {

class World;
struct TSettings;

// One coalescent over the World's demes; the replicate number numbers the image files.
void buildTree(World& world, int replicateNumber);

// The demes of a run from the World's genetic samples; 0 when the user cancels.
int readGeneticSamples(World& world);

// The run's parameters as the settings hold them at the start of a run, with the derived site rate
// and rate-heterogeneity flag; the replicate and the demographic simulation start at 1.
GeneticOutputParameters outputParametersFrom(const TSettings& settings, const std::string& baseName,
                                             int sampledGenes);

}  // namespace vandrel
