// The genetic sample file's names and the gene table of observed samples matched to them.
#include <map>
#include <string_view>

#include "app/stats/ObservedData.h"
#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel::stats {

namespace {

// Joins two inputs by sample name: the list in the genetic sample file fixes which samples are
// expected and in what order, and the observed data supply their genes. readSampleNames produces
// that list with line numbers; geneTableOf checks the match in both directions and appends the
// genes, sample after sample, to one flat table. A rejected input throws, so no half-filled table
// is returned.
[[noreturn]] void failAt(const std::string& fileName, int line, const std::string& text) {
    throw TException("File '" + fileName + "', line " + std::to_string(line) + ": " + text + "!");
}

}  // namespace

std::vector<SampleName> readSampleNames(const std::string& text, const std::string& fileName) {
    NumberScanner scanner(withoutByteOrderMark(text));
    std::string_view line;
    int32_t count = 0;
    // The number ends at a blank, tab or slash, so "3 //samples" reads as 3.
    if (!scanner.line(line) ||
        parseWholeNumber(line.substr(0, line.find_first_of(" \t/")), count) != NumberRead::Ok || count < 1) {
        failAt(fileName, 1, "the number of genetic samples is missing");
    }
    // The placement flag and the column names.
    for (int skipped = 2; skipped <= 3; ++skipped) {
        if (!scanner.line(line)) failAt(fileName, skipped, "the file ends before its samples");
    }
    std::vector<SampleName> names;
    for (int i = 0; i < count; ++i) {
        const int number = 4 + i;
        if (!scanner.line(line))
            failAt(fileName, number, "the file ends before sample " + std::to_string(i + 1));
        // Only the first word is the name; a line that starts with a blank therefore has none and
        // is refused.
        const std::string_view name = line.substr(0, line.find_first_of(" \t\r"));
        if (name.empty()) failAt(fileName, number, "sample " + std::to_string(i + 1) + " has no name");
        for (const SampleName& earlier : names) {
            if (earlier.name == name) {
                failAt(fileName, number,
                       "sample '" + std::string(name) + "' is named twice (line " +
                           std::to_string(earlier.line) + "): observed data cannot tell them apart");
            }
        }
        names.push_back({std::string(name), number});
    }
    return names;
}

GeneTable geneTableOf(const ObservedData& data, const std::vector<SampleName>& names,
                      const std::string& sampleFile, int dataType) {
    std::map<std::string, const ObservedSample*> byName;
    for (const ObservedSample& sample : data.samples) {
        const std::string& file = sample.file.empty() ? data.fileName : sample.file;
        // emplace keeps the entry already there and reports added as false, which exposes a
        // repeated name.
        const auto [at, added] = byName.emplace(sample.name, &sample);
        if (!added) failAt(file, sample.line, "sample '" + sample.name + "' is given twice");
        bool known = false;
        for (const SampleName& name : names) known = known || name.name == sample.name;
        if (!known) {
            failAt(file, sample.line,
                   "sample '" + sample.name + "' is not in the genetic sample file '" + sampleFile + "'");
        }
        if (sample.genes.empty())
            failAt(data.fileName, sample.line, "sample '" + sample.name + "' has no genes");
    }
    GeneTable table;
    table.dataType = dataType;
    // -1 means no gene seen yet; the first gene of the first name sets the width that the rest
    // must match.
    table.sites = -1;
    for (const SampleName& name : names) {
        const auto at = byName.find(name.name);
        if (at == byName.end()) {
            failAt(sampleFile, name.line,
                   "sample '" + name.name + "' has no data in '" + data.fileName + "'");
        }
        const ObservedSample& sample = *at->second;
        // table.genes is still the count before this sample, hence the index of its first gene:
        // samples of 4 and 6 genes start at 0 and 4.
        table.samples.push_back({sample.name, table.genes, static_cast<int>(sample.genes.size())});
        for (const std::vector<int>& gene : sample.genes) {
            if (table.sites < 0) table.sites = static_cast<int>(gene.size());
            if (static_cast<int>(gene.size()) != table.sites) {
                failAt(data.fileName, sample.line,
                       "a gene of sample '" + sample.name + "' has " + std::to_string(gene.size()) +
                           " sites, the first gene " + std::to_string(table.sites));
            }
            // Rows of equal length follow one another, so gene g has site s at g * sites + s.
            table.alleles.insert(table.alleles.end(), gene.begin(), gene.end());
            ++table.genes;
        }
    }
    table.sites = std::max(table.sites, 0);
    table.genotypic = data.genotypic;
    // Linked sites count as one locus however many there are; otherwise 5 sites are 5 loci, and
    // the number never falls below 1.
    table.loci = data.linkedSites ? 1 : std::max(table.sites, 1);
    return table;
}

}  // namespace vandrel::stats
