// States of the NEXUS data matrices.
#include "genetics/NexusStates.h"

#include <algorithm>

#include "genetics/GeneticParameters.h"
#include "genetics/WriterFormat.h"

namespace vandrel {

namespace {

// Indexed by state number: writeFormat declares a prefix of it and symbol() picks from it, so one
// order serves both. Its 32 characters match maxStates; the two must change together.
constexpr char stateSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

bool numbersItsAlleles(int dataType) {
    return dataType == MICROSAT || dataType == STANDARD;
}

}  // namespace

NexusStates::NexusStates(int dataType, const std::vector<NexusTaxon>& taxa) : dataType_(dataType) {
    if (!numbersItsAlleles(dataType)) return;
    if (dataType == MICROSAT) allelesOffset_ = writer_format::microsatAlleleOffset;
    // The table grows to the longest row, and a shorter row adds nothing to the loci beyond its
    // own sites. A taxon with sites above 0 needs a leaf with alleles.
    for (const NexusTaxon& taxon : taxa) {
        if (static_cast<int>(alleles_.size()) < taxon.sites)
            alleles_.resize(static_cast<std::size_t>(taxon.sites));
        for (int s = 0; s < taxon.sites; ++s)
            alleles_[static_cast<std::size_t>(s)].push_back((*taxon.leaf->alleles)[s]);
    }
    // unique drops only neighbouring duplicates, so the sort must come first; the binary search in
    // symbol() relies on it too. Alleles 3, -1, 3, 0 become -1, 0, 3, which makes allele 3 state
    // 2.
    for (std::vector<int>& locus : alleles_) {
        std::sort(locus.begin(), locus.end());
        locus.erase(std::unique(locus.begin(), locus.end()), locus.end());
    }
}

void NexusStates::writeFormat(std::ostream& out) const {
    if (dataType_ == DNA) {
        out << "dna;";
        return;
    }
    if (!numbersItsAlleles(dataType_)) {
        out << "standard symbols=\"01\";";
        return;
    }
    // The locus with the most alleles sets the symbols for the whole matrix. Starting at 1 keeps
    // the list from being empty without loci, and the cap keeps the string within stateSymbols.
    std::size_t states = 1;
    for (const std::vector<int>& locus : alleles_) states = std::max(states, locus.size());
    states = std::min(states, static_cast<std::size_t>(maxStates));
    out << "standard symbols=\"" << std::string(stateSymbols, states) << "\";";
    if (alleles_.empty()) return;
    out << "\n\tcharstatelabels";
    for (std::size_t s = 0; s < alleles_.size(); ++s) {
        out << (s == 0 ? "\n\t\t" : ",\n\t\t") << s + 1 << " locus_" << s + 1 << " /";
        const std::vector<int>& locus = alleles_[s];
        const std::size_t named = std::min(locus.size(), static_cast<std::size_t>(maxStates));
        for (std::size_t i = 0; i < named; ++i) out << " " << locus[i] + allelesOffset_;
    }
    out << "\n\t;";
}

char NexusStates::symbol(int site, int allele) const {
    if (dataType_ == DNA) return writer_format::dnaLetter(allele);
    if (!numbersItsAlleles(dataType_))
        return allele == 0 || allele == 1 ? static_cast<char>('0' + allele) : '?';
    if (site < 0 || site >= static_cast<int>(alleles_.size())) return '?';
    const std::vector<int>& locus = alleles_[static_cast<std::size_t>(site)];
    // The position equals the state only for an allele the constructor collected at this locus.
    const auto state = std::lower_bound(locus.begin(), locus.end(), allele) - locus.begin();
    return state < maxStates ? stateSymbols[state] : '?';
}

// Exactly 32 alleles still fit. With 35, the three largest become "?".
int NexusStates::overfullLoci() const {
    return static_cast<int>(std::count_if(
        alleles_.begin(), alleles_.end(),
        [](const std::vector<int>& locus) { return locus.size() > static_cast<std::size_t>(maxStates); }));
}

}  // namespace vandrel
