// The genes of one replicate exactly as the Tolvane project file lists them, as a plain table for
// the summary statistics: what a reader of the written files sees is what the statistics describe.
#pragma once

#include <string>
#include <vector>

#include "genetics/GeneticOutputParameters.h"
#include "genetics/TDemeCollection.h"

namespace vandrel {

struct GeneTable {
    // A sample is a run of consecutive rows; samples may be listed in any order, and a sample with
    // no gene (count 0) stands for one that has nothing written.
    struct Sample {
        std::string name;
        int first = 0;
        int count = 0;
    };

    // An allele that observed data lacks (a missing genotype); simulated genes never hold it.
    static constexpr int missing = -2147483647 - 1;

    int dataType = DNA;
    int sites = 0;             // alleles per gene: r with one independent locus, I x r with several
    int loci = 1;              // independent loci, each a run of sites / loci consecutive sites
    int genes = 0;             // rows
    bool genotypic = false;    // two consecutive genes of a sample form an individual
    std::vector<int> alleles;  // gene after gene, `sites` alleles each
    std::vector<Sample> samples;
    // The ancestral allele of every site (the root of its genealogy) where it is known, else empty.
    std::vector<int> ancestral;

    const int* gene(int row) const {
        return alleles.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(sites);
    }
};

// The genes the Tolvane writer writes for the current replicate, sample by sample in sample order:
// with one independent locus the leaves of the collection's tree, with several the rows of its
// haplotype matrix. Genotypic data keep whole individuals only, as the file does.
GeneTable writtenGenes(const GeneticOutputParameters& params, const TDemeCollection& demes);

}  // namespace vandrel
