// The run parameters the genetic output writers need, filled by the genetic driver once per run
// (and per replicate for the replicate number), so that the writers read no settings of their own.
#pragma once

#include <string>

#include "genetics/GeneticParameters.h"

namespace vandrel {

struct GeneticOutputParameters {
    int dataType = DNA;              // MICROSAT, RFLP, DNA, STANDARD or SNP
    float mutationRate = 0;          // mu
    int linkedLoci = 0;              // r: sites of one mutation pass
    int independentLoci = 1;         // I
    float gammaA = 0;                // alpha
    float transitionFraction = 0;    // kappa
    int microsatRange = 0;           // R
    float snpMinFreq = 0;            // f
    float snpMinFreqInSample = 0;    // f_s
    int replicates = 0;              // K
    int replicate = 1;               // k, the current replicate (1-based)
    int demographicSimulations = 1;  // D
    int demographicSimulation = 1;   // d
    bool genotypic = false;          // pairs consecutive genes of a sample into individuals
    int sampledGenes = 0;            // n
    std::string baseName;            // B, e.g. "GeneticOutput/rhone_samples_DNA"
    float siteRate = 0;              // rho = mu / r (0 when r = 0)
    bool gammaFlag = true;           // no rate heterogeneity: |alpha| <= 1e-7
};

}  // namespace vandrel
