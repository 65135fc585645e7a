// Observed genetic data as read from a file, before it becomes the statistics' gene table: samples of
// genes, each gene its alleles site by site, GeneTable::missing where a genotype is missing.
#pragma once

#include <string>
#include <vector>

#include "genetics/WrittenGenes.h"

namespace vandrel::stats {

struct ObservedSample {
    std::string name;
    int line = 0;                         // where the file names it, for errors
    std::string file;                     // the file that names it, when not the data's (a VCF's map)
    std::vector<std::vector<int>> genes;  // every gene with one allele per site
};

struct ObservedData {
    std::string fileName;
    int dataType = -1;         // -1: the file does not say; the command line or the format's default decides
    bool genotypic = false;    // every individual diploid, its two genes consecutive in its sample
    bool linkedSites = false;  // the sites form one locus (sequences), else each site is a locus
    std::vector<ObservedSample> samples;
};

// The samples' names of a genetic sample file, in file order, with the lines that name them.
struct SampleName {
    std::string name;
    int line = 0;
};
std::vector<SampleName> readSampleNames(const std::string& text, const std::string& fileName);
std::vector<std::string> sampleNamesOf(const std::vector<SampleName>& names);

// The gene table of `data` with its samples in the order of `names`: every name of the sample file
// must have a sample with genes, and every sample a name, each once; all genes the same number of
// sites. Throws TException naming the file, the line and the sample otherwise.
GeneTable geneTableOf(const ObservedData& data, const std::vector<SampleName>& names,
                      const std::string& sampleFile, int dataType);

// A Tolvane project file (haplotypic or genotypic, genes one by one or haplotypes with counts).
ObservedData readArp(const std::string& text, const std::string& fileName);
// A Genepop file: loci of 2- or 3-digit alleles, haploid or diploid, 0 for a missing allele.
ObservedData readGenepop(const std::string& text, const std::string& fileName);
// A VCF or BCF file (htslib) whose samples `sampleMap` (text of the two-column map file) assigns to
// the samples by name; haploid and diploid genotypes, "." missing. An allele is its number in the
// record, or with `sizesFromLength` (microsatellites) the length of its sequence.
ObservedData readVcf(const std::string& fileName, const std::string& sampleMap, const std::string& mapName,
                     bool sizesFromLength);

}  // namespace vandrel::stats
