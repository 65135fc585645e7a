// Differentiation between two samples by the published estimators, each a ratio of sums over loci
// (every site is a locus): Nei and Chesser's (1983) G_ST, Weir and Cockerham's (1984) theta and
// Slatkin's (1995) R_ST by analysis of variance of allele sizes. Genotypic data take the diploid
// forms (individuals of two consecutive genes), haplotypic data the haploid ones; the formulas are
// spelt out in docs/user-guide.md. Undefined values are NaN.
// A missing allele (GeneTable::missing) leaves its gene out of its site, with genotypic data the whole
// individual: every site weighs by the sample sizes present there, and a site where a sample has
// fewer than two genes (one individual of each, with genotypic data) adds nothing.
#pragma once

#include <vector>

#include "genetics/WrittenGenes.h"

namespace vandrel {

struct PairDifferentiation {
    double neiChesserGst;
    double weirCockerhamTheta;
    double slatkinRst;  // genes as units, whatever the ploidy
    // The sums over sites theta is the ratio of: sigma_a^2 and sigma_a^2 + sigma_b^2 + sigma_c^2.
    double weirCockerhamNumerator;
    double weirCockerhamDenominator;
};

// Every pair i < j of the table's samples, in the order (0,1), (0,2) ... (1,2) ...; only the sites in
// `variableSites` are read, as an invariable site (among the genes present) adds nothing to any sum.
std::vector<PairDifferentiation> pairDifferentiation(const GeneTable& genes,
                                                     const std::vector<int>& variableSites);

}  // namespace vandrel
