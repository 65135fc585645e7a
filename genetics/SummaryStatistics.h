// Population-genetic summary statistics of one replicate, per sample, over all samples pooled and
// for every pair of samples, computed from the genes as written (see docs/user-guide.md for the
// definition of every value). Undefined values (too few genes, no variation) are NaN.
#pragma once

#include <vector>

#include "genetics/WrittenGenes.h"

namespace vandrel {

struct SampleStatistics {
    int genes = 0;
    int haplotypes = 0;              // distinct genes over all sites
    int segregatingSites = 0;        // sites with more than one allele
    double pairwiseDifferences = 0;  // mean over pairs of genes of the sites at which they differ
    double haplotypeDiversity = 0;   // n/(n-1) (1 - sum of squared haplotype frequencies)
    double meanAlleles = 0;          // distinct alleles per site, averaged over the sites
    double meanGeneDiversity = 0;    // per-site gene diversity, averaged over the sites
    double meanSizeVariance = 0;     // per-site variance of allele sizes (n - 1), averaged
    double tajimaD = 0;
};

struct ReplicateStatistics {
    std::vector<SampleStatistics> samples;  // in the order of the table's samples
    SampleStatistics pooled;                // every gene of every sample
    std::vector<double> pairFst;            // (0,1), (0,2) ... (1,2) ...: every pair i < j
    std::vector<double> pairWcFst;          // Weir and Cockerham's theta, same pairs
    std::vector<double> pairRst;            // Slatkin's R_ST (read for MICROSAT only), same pairs
};

// Pairwise F_ST from pairwise differences (Hudson et al. 1992) for sequence-like data (DNA, RFLP,
// SNP); Nei and Chesser's (1983) G_ST for MICROSAT and STANDARD.
bool fstFromPairwiseDifferences(int dataType);

// Genes with missing alleles (GeneTable::missing, observed data only) are left out of the counts of
// the sites where they lack one; see statisticsWithMissingAlleles.
ReplicateStatistics computeStatistics(const GeneTable& genes);

// Tajima's (1989) D of n genes with S segregating sites and pi differences between two genes on
// average; undefined (NaN) for n < 4, S = 0 or an undefined pi.
double tajimaD(int n, int S, double pi);

// The statistics with every sum taken site by site over the genes present there (pairwise deletion):
// pi, the per-site means and F_ST count at each site only the genes that have an allele; haplotypes
// and H compare genes at the sites where no gene of the table is missing; Tajima's D takes n as the
// number of genes. Without missing alleles the values are those of computeStatistics up to rounding.
ReplicateStatistics statisticsWithMissingAlleles(const GeneTable& genes);

}  // namespace vandrel
