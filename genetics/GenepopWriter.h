// Genepop files of the written genes, for adegenet, Genepop and the converters that start from it.
#pragma once

#include <ostream>
#include <string>

#include "genetics/GeneticOutputParameters.h"
#include "genetics/WrittenGenes.h"

namespace vandrel {

class OutputLedger;

// Microsatellite alleles are differences from the ancestral repeat number; Genepop codes are 1 to
// 999, so the ancestral allele is written 100.
constexpr int genepopMicrosatOffset = 100;

// The three-digit code of an allele: DNA A, G, C, T are 1 to 4; RFLP and SNP states 0 and 1 are 1
// and 2, STANDARD counts of mutations k are k + 1, microsatellites k + 100. Throws TException for an
// allele that has no code.
int genepopCode(int dataType, int allele);

// The genes as a Genepop file: one locus per site (for DNA, RFLP and SNP only the sites at which the
// genes differ, named as the VCF names them: "locus<l>_<position>"), one "Pop" per sample with genes,
// one line per individual ("<sample>_<n>"), haploid codes for haplotypic data and two codes per locus
// for genotypic data.
void writeGenepop(std::ostream& out, const GeneTable& genes);

// The project file's name with ".gen" for ".arp" (adegenet reads Genepop files by that extension).
std::string genepopFileName(const GeneticOutputParameters& params);

// Writes the replicate's Genepop file under the project folder; the ledger learns how it came out.
void writeGenepopFile(const GeneticOutputParameters& params, const GeneTable& genes, OutputLedger* ledger);

}  // namespace vandrel
