// VCF and BCF files through htslib, with the map that gives every VCF sample (an individual) the
// name of the sample it belongs to.
#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "app/stats/ObservedData.h"
#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel::stats {

namespace {

// Reads genotypes record by record and appends them to gene rows grouped by sample. readMap first
// turns the map text into entries keyed by VCF sample; readVcf then matches them with the file's
// header in both directions, so both must name the same individuals. The first record fixes each
// individual's ploidy and gene rows, and every record adds one allele to each row, which keeps the
// rows equally long.
struct MapEntry {
    std::string sample;
    int line = 0;
    bool seen = false;
};

std::map<std::string, MapEntry> readMap(const std::string& text, const std::string& mapName) {
    std::map<std::string, MapEntry> map;
    NumberScanner scanner(withoutByteOrderMark(text));
    std::string_view line;
    // The count also advances on blank and comment lines, so messages give the line of the file.
    for (int number = 1; scanner.line(line); ++number) {
        NumberScanner words(line.substr(0, line.find('#')));
        const std::string_view individual = words.word();
        if (individual.empty()) continue;
        const std::string_view sample = words.word();
        if (sample.empty() || !words.atEnd()) {
            throw TException("File '" + mapName + "', line " + std::to_string(number) +
                             ": a line holds a VCF sample and the name of its sample, and nothing else!");
        }
        // emplace leaves an existing entry alone, so at still holds the earlier line for the
        // message. A repeated individual is refused even with the same sample name.
        const auto [at, added] = map.emplace(std::string(individual), MapEntry{std::string(sample), number});
        if (!added) {
            throw TException("File '" + mapName + "', line " + std::to_string(number) + ": VCF sample '" +
                             std::string(individual) + "' is mapped already (line " +
                             std::to_string(at->second.line) + ")!");
        }
    }
    return map;
}

// A microsatellite allele's size: the length of its sequence, as repeat callers write them.
int alleleLength(bcf1_t* record, int allele, const std::string& where) {
    // The allele strings can be read from record->d only after this unpacking.
    bcf_unpack(record, BCF_UN_STR);
    // Allele 0 is REF, so a record with REF and two ALTs has n_allele 3 and accepts 0 to 2.
    if (allele >= record->n_allele)
        throw TException(where + ": a genotype names allele " + std::to_string(allele) +
                         ", which the record lacks!");
    return static_cast<int>(std::strlen(record->d.allele[allele]));
}

// Owns the htslib objects, so that a throw anywhere in readVcf releases what exists so far. Must
// not be copied: both copies would release the same pointers.
struct HtsFile {
    htsFile* file = nullptr;
    bcf_hdr_t* header = nullptr;
    bcf1_t* record = nullptr;
    int32_t* genotypes = nullptr;
    ~HtsFile() {
        free(genotypes);
        if (record) bcf_destroy(record);
        if (header) bcf_hdr_destroy(header);
        if (file) hts_close(file);
    }
};

}  // namespace

ObservedData readVcf(const std::string& fileName, const std::string& sampleMap, const std::string& mapName,
                     bool sizesFromLength) {
    std::map<std::string, MapEntry> map = readMap(sampleMap, mapName);
    HtsFile vcf;
    vcf.file = hts_open(fileName.c_str(), "r");
    if (!vcf.file) throw TException("File '" + fileName + "' could not be opened!");
    vcf.header = bcf_hdr_read(vcf.file);
    if (!vcf.header) throw TException("File '" + fileName + "' has no VCF header!");
    vcf.record = bcf_init();

    ObservedData data;
    data.fileName = fileName;
    const int individuals = bcf_hdr_nsamples(vcf.header);
    // Every VCF sample's genes, in the sample its map line names.
    std::map<std::string, std::size_t> sampleIndex;
    std::vector<std::size_t> ofIndividual;
    for (int i = 0; i < individuals; ++i) {
        const std::string id = vcf.header->samples[i];
        const auto at = map.find(id);
        if (at == map.end()) {
            throw TException("File '" + fileName + "': VCF sample '" + id + "' is not in the map '" +
                             mapName + "'!");
        }
        at->second.seen = true;
        // The index offered is the one a new sample would get; a known name keeps its old one.
        // Individuals mapped to North, South, North give 0, 1, 0 and two samples.
        const auto [where, added] = sampleIndex.emplace(at->second.sample, data.samples.size());
        if (added) data.samples.push_back({at->second.sample, at->second.line, mapName, {}});
        ofIndividual.push_back(where->second);
    }
    for (const auto& [id, entry] : map) {
        if (!entry.seen) {
            throw TException("File '" + mapName + "', line " + std::to_string(entry.line) + ": VCF sample '" +
                             id + "' is not in '" + fileName + "'!");
        }
    }

    std::vector<int> ploidy(static_cast<std::size_t>(individuals), -1);
    // Rows are kept as indexes because genes grows and may move while further individuals join the
    // sample. Two diploids of one sample get rows 0, 1 and 2, 3.
    std::vector<std::vector<std::size_t>> geneOf(
        static_cast<std::size_t>(individuals));  // gene rows per individual
    int capacity = 0;
    for (int64_t number = 1;; ++number) {
        const int status = bcf_read(vcf.file, vcf.header, vcf.record);
        // -1 is the regular end of the file; lower values are read errors.
        if (status == -1) break;
        if (status < -1)
            throw TException("File '" + fileName + "': record " + std::to_string(number) +
                             " cannot be read!");
        const std::string where = "File '" + fileName + "', record " + std::to_string(number) + " (" +
                                  bcf_hdr_id2name(vcf.header, vcf.record->rid) + ":" +
                                  std::to_string(vcf.record->pos + 1) + ")";
        const int total = bcf_get_genotypes(vcf.header, vcf.record, &vcf.genotypes, &capacity);
        if (total <= 0 || individuals == 0) throw TException(where + " holds no genotypes!");
        // Every individual takes the width of the widest genotype: two diploids and one haploid
        // give 6 / 3 = 2, the haploid's second place holding the end marker.
        const int perIndividual = total / individuals;
        for (int i = 0; i < individuals; ++i) {
            const int32_t* gt = vcf.genotypes + static_cast<std::ptrdiff_t>(i) * perIndividual;
            // A missing allele is no end marker, so ./. counts two copies.
            int copies = 0;
            while (copies < perIndividual && gt[copies] != bcf_int32_vector_end) ++copies;
            auto& p = ploidy[static_cast<std::size_t>(i)];
            ObservedSample& sample = data.samples[ofIndividual[static_cast<std::size_t>(i)]];
            if (p < 0) {
                if (copies < 1 || copies > 2)
                    throw TException(where + ": sample '" + std::string(vcf.header->samples[i]) +
                                     "' is neither haploid nor diploid!");
                p = copies;
                for (int c = 0; c < copies; ++c) {
                    geneOf[static_cast<std::size_t>(i)].push_back(sample.genes.size());
                    sample.genes.emplace_back();
                }
            } else if (copies != p) {
                throw TException(where + ": sample '" + std::string(vcf.header->samples[i]) + "' has " +
                                 std::to_string(copies) + " alleles, " + std::to_string(p) + " before!");
            }
            for (int c = 0; c < copies; ++c) {
                // Missing is tested before decoding, as it has no allele number. The phase is
                // ignored: 0|1 and 0/1 give the same alleles.
                int allele = bcf_gt_is_missing(gt[c]) ? GeneTable::missing : bcf_gt_allele(gt[c]);
                if (allele != GeneTable::missing && sizesFromLength)
                    allele = alleleLength(vcf.record, allele, where);
                sample.genes[geneOf[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]].push_back(
                    allele);
            }
        }
    }
    // One haploid individual makes this false, as does a file without records, where each ploidy
    // is still -1; all_of alone would accept an empty list.
    data.genotypic =
        !ploidy.empty() && std::all_of(ploidy.begin(), ploidy.end(), [](int p) { return p == 2; });
    return data;
}

}  // namespace vandrel::stats
