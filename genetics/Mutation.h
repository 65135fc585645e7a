// Mutation models: places mutations on a genealogy and gives every node its alleles for
// microsatellite, RFLP, DNA, standard (infinite alleles) and SNP data.
#pragma once

#include <vector>

#include "demography/FastRandom.h"
#include "genetics/ArrayAsVector.h"
#include "genetics/GeneticParameters.h"
#include "genetics/Tree.h"

namespace vandrel {

// Relative mutation rates of the DNA sites; after a build they sum to 1.
class GammaRates {
public:
    // Stores n, a and c and fills n rates: discrete gamma with c categories, a gamma sample when
    // c = 0, all equal when a <= 0. Without memory the rates are dropped and siteCount becomes 0.
    // The sampled rates come from the stream of `g`.
    void build(const int n, const double& a, int c, Generator g = Generator::Exact);
    void build(const int n, const double& a) { build(n, a, categories, generator); }
    // What the driver calls before a run: keeps the array when the number of sites is unchanged.
    void rebuild(int n, double a, int c, Generator g = Generator::Exact);

    std::vector<double> rates;
    double alpha = 0;
    int siteCount = 0;
    int categories = 0;
    Generator generator = Generator::Exact;

private:
    void fill();
};

// What a mutation pass places, in the types the passes compute with: the marker type, the sites of
// one locus, the rates and the thresholds of the SNPs, and the stream the draws come from.
struct MutationModel {
    int dataType = DNA;            // MICROSAT, RFLP, DNA, STANDARD or SNP
    int sites = 0;                 // r: linked loci of one pass
    float mu = 0;                  // mutations per locus and generation
    float gsm = 0;                 // g: mean of the microsatellites' step parameter (0: single steps)
    float alpha = 0;               // shape of the DNA site rates (0: all equal)
    float kappa = 0;               // share of transitions among DNA substitutions
    int microsatRange = 0;         // R: allowed microsatellite alleles (0: unbounded)
    float snpMinFreq = 0;          // f: least minor-allele frequency of a SNP over all genes
    float snpMinFreqInSample = 0;  // f_s: ... or within one sample
    Generator generator = Generator::Exact;
};

// What the last mutation pass left for the writers and the driver, plus what outlives a pass
// (microsatellite bounds, site rates). The genetic run owns one.
struct MutationState {
    MutationState() : hitsPerSite(0, 10) {}

    // Bounds of the microsatellite range R: -2 ... 2 for R = 5, -1 ... 2 for R = 4; R = 0 keeps them.
    void setMicrosatBounds(int R);

    IntList hitsPerSite;     // mutations per site in the last pass (SNP: 1 per site)
    double treeLength = 0;   // sum of branch length x mu: expected mutations per locus (sequence)
    double branchRate = 0;   // mutation rate per branch generation of the current pass
    int microsatLowest = 0;  // allowed microsatellite alleles when a range is set
    int microsatHighest = 0;
    int mutationCount = 0;  // result of the last pass
    GammaRates siteRates;
};

// Places mutations on the tree and computes every node's alleles at the model's r sites, leaving the
// pass's counts in `state`. sampleSizes are the gene counts of the sampled demes in sample order; their
// leaves are consecutive from leaf 0. Returns the number of mutations of the pass over all sites (SNP:
// the SNPs placed), which is also the sum of the nodes' mutationCount; treeLength is left as the sum
// of branch length x mu for every data type.
int sprinkle_mutations(TTree& tree, const std::vector<int>& sampleSizes, const MutationModel& model,
                       int simulationNumber, MutationState& state);

}  // namespace vandrel
