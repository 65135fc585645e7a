// Tolvane project files: the [Profile] keys that say how the data are written, then every sample's
// genes, listed one by one or as haplotypes with their counts.
#include <cctype>
#include <string_view>

#include "app/stats/LineReader.h"
#include "app/stats/ObservedData.h"
#include "genetics/GeneticParameters.h"
#include "genetics/WriterFormat.h"
#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel::stats {

namespace {

// Turns the text of a project file into one ObservedData in a single pass. readArp runs an
// ArpParser, whose parse loop looks for one key per line and keeps the settings in fields; at a
// SampleData line it hands over to readSampleData, which takes further lines from the same scanner
// up to the closing brace. Alleles are decoded as they are read, so the data type, genotypic flag
// and missing mark have to come before the samples they apply to. Genes go to the sample opened
// last.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of "Key=value" with quotes taken off, or nothing when the line holds another key.
bool keyValue(std::string_view line, std::string_view key, std::string& value) {
    // The key has to be followed by '=', with blanks allowed between, so a longer key that merely
    // starts the same does not match. On false, value is left as it was.
    line = trimmed(line);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key) return false;
    std::string_view rest = trimmed(line.substr(key.size()));
    if (rest.empty() || rest[0] != '=') return false;
    rest = trimmed(rest.substr(1));
    // The remark after '#' is cut before the quotes are looked at, as the closing quote is only
    // found when it is the last character: "North" # coast becomes North.
    rest = rest.substr(0, rest.find('#'));
    rest = trimmed(rest);
    if (rest.size() >= 2 && (rest[0] == '"' || rest[0] == '\'') && rest.back() == rest[0])
        rest = rest.substr(1, rest.size() - 2);
    value = std::string(rest);
    return true;
}

int dataTypeNamed(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "DNA") return DNA;
    if (upper == "RFLP") return RFLP;
    if (upper == "MICROSAT") return MICROSAT;
    if (upper == "STANDARD") return STANDARD;
    if (upper == "SNP") return SNP;
    return -1;
}

class ArpParser : LineReader {
public:
    ArpParser(const std::string& text, const std::string& fileName) : LineReader(text, fileName) {
        data_.fileName = fileName;
    }

    ObservedData parse() {
        std::string_view line;
        while (next(line)) {
            const std::string_view t = trimmed(line);
            if (number_ == 1 && t.find("written by the simulation program Korvath") != std::string_view::npos)
                ourFile_ = true;
            std::string value;
            if (t.substr(0, 12) == "#Data type: ") {
                // With "#Data type: SNP (x" the search stops at 15, and 15 - 12 leaves "SNP". With
                // neither blank nor bracket the length is huge and substr cuts it at the end of
                // the line.
                commentType_ = dataTypeNamed(std::string(t.substr(12, t.find_first_of(" (", 12) - 12)));
            } else if (keyValue(t, "DataType", value)) {
                fileType_ = dataTypeNamed(value);
                if (fileType_ < 0 || fileType_ == SNP)
                    fail("data type '" + value + "' is not DNA, RFLP, MICROSAT or STANDARD");
            } else if (keyValue(t, "GenotypicData", value)) {
                genotypic_ = value == "1";
            } else if (keyValue(t, "MissingData", value)) {
                if (value.size() != 1) fail("the missing-data mark '" + value + "' is not one character");
                missing_ = value[0];
            } else if (keyValue(t, "SampleName", value)) {
                data_.samples.push_back({value, number_, {}, {}});
            } else if (keyValue(t, "SampleSize", value)) {
                int32_t size = 0;
                if (parseWholeNumber(value, size) != NumberRead::Ok || size < 0)
                    fail("sample size '" + value + "' is no count");
                declaredSize_ = size;
                sizeLine_ = number_;
            } else if (t.substr(0, 10) == "SampleData") {
                readSampleData(t);
            }
        }
        if (data_.samples.empty()) {
            throw TException("File '" + data_.fileName +
                             "' holds no sample (no SampleName= and SampleData=)!");
        }
        // The type in the comment line wins over DataType=, but the latter alone decides how
        // alleles are decoded and whether sites are linked: comment SNP with DataType=DNA yields
        // type SNP with linked sites.
        data_.dataType = commentType_ >= 0 ? commentType_ : fileType_;
        data_.genotypic = genotypic_;
        data_.linkedSites = fileType_ == DNA || fileType_ == RFLP;
        return data_;
    }

private:
    void readSampleData(std::string_view opening) {
        if (data_.samples.empty()) fail("SampleData without a SampleName before it");
        if (fileType_ < 0) fail("SampleData before DataType= in the profile");
        ObservedSample& sample = data_.samples.back();
        if (opening.find('{') == std::string_view::npos) fail("SampleData must open with '{'");
        std::string_view line;
        int individuals = 0;
        int64_t pendingCount = 0;  // genotypic: the count of the individual whose second line comes next
        while (next(line)) {
            std::string_view t = trimmed(line.substr(0, line.find('#')));
            if (t.empty()) continue;
            // The brace may stand alone or end a data line; in the second case the data before it
            // are still read.
            const bool closes = t.back() == '}';
            if (closes) t = trimmed(t.substr(0, t.size() - 1));
            if (!t.empty()) {
                // The second line of an individual has neither label nor count, so the whole line
                // is alleles; only the pending count tells it from a first line.
                if (genotypic_ && pendingCount > 0) {
                    addSecondGenes(sample, allelesOf(t), pendingCount);
                    pendingCount = 0;
                } else {
                    const int64_t count = readLabelled(sample, t);
                    individuals += static_cast<int>(count);
                    if (genotypic_) pendingCount = count;
                }
            }
            if (closes) {
                if (pendingCount > 0)
                    fail("the second gene of the last individual of sample '" + sample.name + "' is missing");
                // A genotypic line with count 3 adds 3 here though it leads to 6 genes, so
                // SampleSize is compared with individuals there and with genes otherwise. -1 means
                // no size was given.
                if (declaredSize_ >= 0 && declaredSize_ != individuals) {
                    number_ = sizeLine_;  // the line that says the size
                    fail("sample '" + sample.name + "' has SampleSize=" + std::to_string(declaredSize_) +
                         " but " + std::to_string(individuals) + (genotypic_ ? " individuals" : " genes"));
                }
                // Forgets the size, so that a following sample without SampleSize is not held to
                // this one's.
                declaredSize_ = -1;
                return;
            }
        }
        fail("SampleData of sample '" + sample.name + "' is not closed by '}'");
    }

    // "id count alleles": the genes (or the first genes of individuals) and their number.
    int64_t readLabelled(ObservedSample& sample, std::string_view t) {
        const auto idEnd = t.find_first_of(" \t");
        if (idEnd == std::string_view::npos)
            fail("a line of sample '" + sample.name + "' holds no count and no alleles");
        std::string_view rest = trimmed(t.substr(idEnd));
        const auto countEnd = rest.find_first_of(" \t");
        int32_t count = 0;
        // Later steps rely on a count of at least 1: pendingCount uses 0 for nothing waiting, and
        // addSecondGenes expects the last gene to come from the line before.
        if (countEnd == std::string_view::npos ||
            parseWholeNumber(rest.substr(0, countEnd), count) != NumberRead::Ok || count < 1) {
            fail("'" + std::string(rest.substr(0, countEnd)) + "' of sample '" + sample.name +
                 "' is no count of genes");
        }
        addGenes(sample, allelesOf(trimmed(rest.substr(countEnd))), count);
        return count;
    }

    void addGenes(ObservedSample& sample, const std::vector<int>& gene, int64_t count) {
        for (int64_t k = 0; k < count; ++k) sample.genes.push_back(gene);
    }

    // The second line of `count` identical individuals: each individual's two genes must stay side by
    // side, as the statistics of genotypic data read them in pairs.
    void addSecondGenes(ObservedSample& sample, const std::vector<int>& second, int64_t count) {
        // Copied, not referenced, because the resize below destroys that element.
        const std::vector<int> first = sample.genes.back();
        // readLabelled has just appended count equal copies of the first gene; they are taken off
        // and laid down again in pairs, so for count 2 the tail A A becomes A B A B.
        sample.genes.resize(sample.genes.size() - static_cast<std::size_t>(count));
        for (int64_t k = 0; k < count; ++k) {
            sample.genes.push_back(first);
            sample.genes.push_back(second);
        }
    }

    std::vector<int> allelesOf(std::string_view text) const {
        std::vector<int> alleles;
        if (fileType_ == DNA) {
            for (char c : text) {
                if (c == ' ' || c == '\t') continue;
                const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                const std::string_view bases = "AGCT";
                const auto base = bases.find(upper);
                // The code of a base is its place in "AGCT", in either case: "aC-" gives 0, 2 and
                // missing.
                if (base != std::string_view::npos) {
                    alleles.push_back(static_cast<int>(base));
                } else if (c == missing_ || upper == 'N' || c == '-' || c == '?') {
                    alleles.push_back(GeneTable::missing);
                } else {
                    fail(std::string("'") + c + "' is no base (A, C, G, T or the missing mark)");
                }
            }
            return alleles;
        }
        NumberScanner words(text);
        for (std::string_view word = words.word(); !word.empty(); word = words.word()) {
            // Tested before the number is parsed, so a mark that is itself a digit counts as
            // missing, and the missing value never gets the offset below.
            if (word.size() == 1 && word[0] == missing_) {
                alleles.push_back(GeneTable::missing);
                continue;
            }
            int32_t allele = 0;
            if (parseWholeNumber(word, allele) != NumberRead::Ok)
                fail("allele '" + std::string(word) + "' is no number");
            // Our own files shift microsatellite alleles; the statistics see the repeat differences.
            if (ourFile_ && fileType_ == MICROSAT) allele -= writer_format::microsatAlleleOffset;
            alleles.push_back(allele);
        }
        return alleles;
    }

    ObservedData data_;
    bool ourFile_ = false;
    bool genotypic_ = false;
    char missing_ = '?';
    // Both stay -1 until a known type is read; readSampleData refuses to start while fileType_ is
    // negative.
    int fileType_ = -1, commentType_ = -1;
    int32_t declaredSize_ = -1;
    int sizeLine_ = 0;
};

}  // namespace

// The parser reads text in place but lives only for this expression, so the caller's string
// outlasts it.
ObservedData readArp(const std::string& text, const std::string& fileName) {
    return ArpParser(text, fileName).parse();
}

}  // namespace vandrel::stats
