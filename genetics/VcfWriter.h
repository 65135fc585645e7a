// VCF 4.2 files of the written genes, for the tools that read variants (vcftools, bcftools, plink2,
// scikit-allel), and the population file that tells them which sample each column belongs to.
#pragma once

#include <ostream>
#include <string>

#include "genetics/GeneticOutputParameters.h"
#include "genetics/WrittenGenes.h"

namespace vandrel {

class OutputLedger;

enum class VcfCompression { None, Bgzip };

// DNA, RFLP and SNP are variants at sites; microsatellite repeats and STANDARD counts of mutations
// are not, and have no VCF.
bool vcfHoldsDataType(int dataType);

// "<sample>_<n>": the n-th individual (genotypic data) or gene of a sample, white space in the
// sample's name turned into "_" as the tools split their files on it.
std::string vcfSampleName(const std::string& sample, int number);

// The genes as VCF text: one contig per independent locus ("locus1" ...), one record per site at which
// the genes carry more than one allele (CHROM its locus, POS the site within it). DNA writes its
// bases, the ancestral one as REF; RFLP and SNP write A for the ancestral state 0 and T for the
// derived 1. Haplotypic data give haploid genotypes, genotypic data phased diploid ones.
void writeVcf(std::ostream& out, const GeneTable& genes);

// A header line "#IID<tab>POP", then one line per VCF sample: its name, a tab and the name of its
// genetic sample.
void writeVcfPopulations(std::ostream& out, const GeneTable& genes);

// The project file's name with ".vcf" (".vcf.gz") for ".arp"; the population file's with "_pops.txt".
std::string vcfFileName(const GeneticOutputParameters& params, VcfCompression compression);
std::string vcfPopulationFileName(const GeneticOutputParameters& params);

// Writes the replicate's VCF and population file under the project folder; a bgzipped VCF is
// indexed (".tbi") through htslib. The ledger learns how every file came out. For data types
// without VCF nothing is written.
void writeVcfFiles(const GeneticOutputParameters& params, const GeneTable& genes, VcfCompression compression,
                   OutputLedger* ledger);

}  // namespace vandrel
