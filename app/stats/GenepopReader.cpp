// Genepop files: a title line, the loci (one a line or separated by commas), then after every "POP"
// line the individuals of one sample: "label, genotype genotype ...", each genotype one locus of
// 2- or 3-digit alleles, one (haploid) or two (diploid); an allele of zeros is missing.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "app/stats/LineReader.h"
#include "app/stats/ObservedData.h"
#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel::stats {

namespace {

// Builds the samples in one pass whose meaning changes at the first POP line: before it, lines add
// to the number of loci; after it, a non-empty line that is not another POP is one individual of
// the sample opened last. readIndividual splits its genotypes into one or two genes and records
// the loci count and ploidy in fields that outlast the line. Only after the last line is that
// count compared with the list of loci.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "POP", any case, alone or followed by the sample's name.
bool isPopLine(std::string_view t, std::string& name) {
    if (t.size() < 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(t[static_cast<std::size_t>(i)])) != "POP"[i])
            return false;
    }
    // The fourth character must be a blank or tab, so a locus called Population is no separator.
    // The name may come out empty, and readIndividual then fills it in.
    if (t.size() > 3 && t[3] != ' ' && t[3] != '\t') return false;
    name = std::string(trimmed(t.substr(3)));
    return true;
}

class GenepopParser : LineReader {
public:
    GenepopParser(const std::string& text, const std::string& fileName) : LineReader(text, fileName) {
        data_.fileName = fileName;
    }

    ObservedData parse() {
        std::string_view line;
        // The title is read and dropped; without this step it would count as a locus name.
        if (!next(line)) fail("the file is empty");
        int loci = 0;
        while (next(line)) {
            const std::string_view t = trimmed(line);
            if (t.empty()) continue;
            std::string name;
            if (isPopLine(t, name)) {
                data_.samples.push_back({name, number_, {}, {}});
                continue;
            }
            if (data_.samples.empty()) {
                // Names are one more than the commas: "L1, L2, L3" adds 3.
                loci += static_cast<int>(std::count(t.begin(), t.end(), ',')) + 1;
                continue;
            }
            readIndividual(t);
        }
        if (data_.samples.empty()) fail("no line 'POP' opens a sample");
        // -1 means no individual was read, so there is nothing to compare.
        if (lociSeen_ >= 0 && lociSeen_ != loci) {
            fail("the individuals have " + std::to_string(lociSeen_) + " loci, the list of loci names " +
                 std::to_string(loci));
        }
        return data_;
    }

private:
    void readIndividual(std::string_view t) {
        ObservedSample& sample = data_.samples.back();
        const auto comma = t.find(',');
        if (comma == std::string_view::npos)
            fail("an individual of sample '" + sampleName() + "' has no ',' after its label");
        // An unnamed sample takes the label of its first individual; later labels are not kept.
        if (sample.name.empty()) {
            sample.name = std::string(trimmed(t.substr(0, comma)));
            if (sample.name.empty()) fail("the first individual after 'POP' has no label to name its sample");
        }
        std::vector<int> first, second;
        NumberScanner words(t.substr(comma + 1));
        int ploidy = 0;
        for (std::string_view word = words.word(); !word.empty(); word = words.word()) {
            const bool digits =
                std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
            const std::size_t size = word.size();
            // Length alone tells ploidy and width: "0102" is alleles 1 and 2, "120000" is 120 and
            // missing, and 5 digits give 0 genes and are refused.
            const int genes = size == 2 || size == 3 ? 1 : size == 4 || size == 6 ? 2 : 0;
            if (!digits || genes == 0)
                fail("genotype '" + std::string(word) + "' of sample '" + sampleName() +
                     "' is not 2, 3, 4 or 6 digits");
            // Ploidy may differ between individuals but not within one.
            if (ploidy != 0 && genes != ploidy)
                fail("an individual of sample '" + sampleName() + "' mixes haploid and diploid genotypes");
            ploidy = genes;
            const std::size_t width = size / static_cast<std::size_t>(genes);
            first.push_back(allele(word.substr(0, width)));
            if (genes == 2) second.push_back(allele(word.substr(width)));
        }
        const int loci = static_cast<int>(first.size());
        if (lociSeen_ < 0) {
            lociSeen_ = loci;
        } else if (loci != lociSeen_) {
            fail("an individual of sample '" + sampleName() + "' has " + std::to_string(loci) +
                 " loci, the individuals before it " + std::to_string(lociSeen_));
        }
        sample.genes.push_back(first);
        if (ploidy == 2) sample.genes.push_back(second);
        // One haploid individual makes the whole file non-genotypic, whatever comes later, since
        // the genes then no longer pair up.
        haploid_ = haploid_ || ploidy == 1;
        data_.genotypic = !haploid_;
    }

    // Takes digits only, which the caller has checked, and at most 3 of them, so the value stays
    // below 1000; "007" gives 7.
    static int allele(std::string_view code) {
        int value = 0;
        for (char c : code) value = value * 10 + (c - '0');
        return value == 0 ? GeneTable::missing : value;
    }

    std::string sampleName() const { return data_.samples.back().name; }

    ObservedData data_;
    bool haploid_ = false;  // an individual with one gene: the genes are not read in pairs
    // Set by the first individual; each later one must have as many.
    int lociSeen_ = -1;
};

}  // namespace

ObservedData readGenepop(const std::string& text, const std::string& fileName) {
    return GenepopParser(text, fileName).parse();
}

}  // namespace vandrel::stats
