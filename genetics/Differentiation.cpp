// Pairwise differentiation. Every estimator is a sum over sites and alleles of per-allele terms
// computed from the two samples' allele counts (and, for genotypic data, heterozygote counts), so a
// site is counted once per sample and then visited once per pair.
#include "genetics/Differentiation.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace vandrel {

namespace {

constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

struct AlleleCount {
    int allele;
    int genes;
    int heterozygotes;  // individuals that carry the allele and another one (genotypic data)
};

// One sample at one site.
struct SampleSite {
    std::vector<AlleleCount> alleles;  // sorted by allele
    int heterozygous = 0;              // individuals with two different alleles
};

// The rows a sample contributes: with genotypic data whole individuals only.
struct SampleRows {
    int first = 0;
    int genes = 0;
    int individuals = 0;
};

struct Ratio {
    double numerator = 0;
    double denominator = 0;
    double value() const { return denominator > 0 ? numerator / denominator : undefined; }
};

class SiteCounts {
public:
    SiteCounts(const GeneTable& table, const std::vector<SampleRows>& samples)
        : table_(table), samples_(samples), sites_(samples.size()) {}

    void count(int site) {
        for (std::size_t g = 0; g < samples_.size(); ++g) countSample(site, samples_[g], sites_[g]);
    }
    const SampleSite& operator[](std::size_t sample) const { return sites_[sample]; }

private:
    void countSample(int site, const SampleRows& rows, SampleSite& out) {
        column_.clear();
        for (int row = rows.first; row < rows.first + rows.genes; ++row)
            column_.push_back(table_.gene(row)[site]);
        std::sort(column_.begin(), column_.end());
        out.alleles.clear();
        out.heterozygous = 0;
        for (std::size_t from = 0; from < column_.size();) {
            std::size_t to = from;
            while (to < column_.size() && column_[to] == column_[from]) ++to;
            out.alleles.push_back({column_[from], static_cast<int>(to - from), 0});
            from = to;
        }
        if (!table_.genotypic) return;
        const auto entry = [&out](int allele) -> AlleleCount& {
            return *std::lower_bound(out.alleles.begin(), out.alleles.end(), allele,
                                     [](const AlleleCount& c, int a) { return c.allele < a; });
        };
        for (int m = 0; m < rows.individuals; ++m) {
            const int a = table_.gene(rows.first + 2 * m)[site];
            const int b = table_.gene(rows.first + 2 * m + 1)[site];
            if (a == b) continue;
            ++out.heterozygous;
            ++entry(a).heterozygotes;
            ++entry(b).heterozygotes;
        }
    }

    const GeneTable& table_;
    const std::vector<SampleRows>& samples_;
    std::vector<SampleSite> sites_;
    std::vector<int> column_;
};

// The sums of one pair of samples over the sites.
class PairSums {
public:
    PairSums(const SampleRows& a, const SampleRows& b, bool diploid)
        : diploid_(diploid),
          genesA_(a.genes),
          genesB_(b.genes),
          nA_(diploid ? a.individuals : a.genes),
          nB_(diploid ? b.individuals : b.genes) {
        // Sample sizes in the units of the ploidy: genes, or individuals of two genes.
        defined_ = a.genes >= 2 && b.genes >= 2 && nA_ >= 1 && nB_ >= 1;
        if (!defined_) return;
        harmonic_ = 2.0 / (1.0 / nA_ + 1.0 / nB_);
        mean_ = (nA_ + nB_) / 2.0;
        nc_ = 2 * mean_ - (static_cast<double>(nA_) * nA_ + static_cast<double>(nB_) * nB_) / (2 * mean_);
        defined_ = harmonic_ > 1 && mean_ > 1 && nc_ > 0;
    }

    void addSite(const SampleSite& a, const SampleSite& b, bool sizes) {
        if (!defined_) return;
        const double ploidy = diploid_ ? 2 : 1;
        double squaresWithin = 0, squaresPooled = 0;
        std::size_t i = 0, j = 0;
        while (i < a.alleles.size() || j < b.alleles.size()) {
            AlleleCount x{0, 0, 0}, y{0, 0, 0};
            const bool fromA =
                j == b.alleles.size() || (i < a.alleles.size() && a.alleles[i].allele <= b.alleles[j].allele);
            const bool fromB =
                i == a.alleles.size() || (j < b.alleles.size() && b.alleles[j].allele <= a.alleles[i].allele);
            if (fromA) x = a.alleles[i++];
            if (fromB) y = b.alleles[j++];
            const double pA = x.genes / (ploidy * nA_), pB = y.genes / (ploidy * nB_);
            squaresWithin += (pA * pA + pB * pB) / 2;
            squaresPooled += (pA + pB) * (pA + pB) / 4;
            addWeirCockerham(pA, pB, static_cast<double>(x.heterozygotes) / nA_,
                             static_cast<double>(y.heterozygotes) / nB_);
        }
        addNeiChesser(
            squaresWithin, squaresPooled,
            diploid_
                ? (static_cast<double>(a.heterozygous) / nA_ + static_cast<double>(b.heterozygous) / nB_) / 2
                : 0);
        if (sizes) addSizes(a, b);
    }

    PairDifferentiation result() const {
        if (!defined_) return {undefined, undefined, undefined};
        return {neiChesser_.value(), weirCockerham_.value(), rst_.value()};
    }

private:
    // Nei and Chesser (1983): H_S = n~/(n~-1) (1 - J_S - H_o/(2n~)), H_T = 1 - J_T + H_S/(2n~) -
    // H_o/(4n~), with n~ the harmonic mean of the sample sizes (H_o = 0 for haploid data).
    void addNeiChesser(double squaresWithin, double squaresPooled, double observedHeterozygosity) {
        const double n = harmonic_;
        const double hs = n / (n - 1) * (1 - squaresWithin - observedHeterozygosity / (2 * n));
        const double ht = 1 - squaresPooled + hs / (2 * n) - observedHeterozygosity / (4 * n);
        neiChesser_.numerator += ht - hs;
        neiChesser_.denominator += ht;
    }

    // Weir and Cockerham (1984), r = 2 samples, one allele: a, b, c of their equations (2)-(4) for
    // diploids; for haploids the variance within samples b = n/(n-1) (p(1-p) - s^2/2) and c = 0.
    void addWeirCockerham(double pA, double pB, double hA, double hB) {
        const double n = mean_;
        const double p = (nA_ * pA + nB_ * pB) / (2 * n);
        const double s2 = (nA_ * (pA - p) * (pA - p) + nB_ * (pB - p) * (pB - p)) / n;
        const double h = diploid_ ? (nA_ * hA + nB_ * hB) / (2 * n) : 0;
        const double within = p * (1 - p) - s2 / 2;
        const double a = n / nc_ * (s2 - (within - h / 4) / (n - 1));
        const double b = n / (n - 1) * (within - (2 * n - 1) / (4 * n) * h);
        weirCockerham_.numerator += a;
        weirCockerham_.denominator += a + b + h / 2;
    }

    // Slatkin's R_ST as a ratio of variance components of allele sizes (Michalakis and Excoffier
    // 1996; Rousset 1996): sigma_P^2 = (MSP - MSW)/n_c over sigma_P^2 + MSW, genes as units.
    void addSizes(const SampleSite& a, const SampleSite& b) {
        const auto moments = [](const SampleSite& s, double& sum) {
            sum = 0;
            for (const AlleleCount& c : s.alleles) sum += static_cast<double>(c.genes) * c.allele;
        };
        double sumA = 0, sumB = 0;
        moments(a, sumA);
        moments(b, sumB);
        const double nA = genesA_, nB = genesB_, n = nA + nB;
        const double meanA = sumA / nA, meanB = sumB / nB, mean = (sumA + sumB) / n;
        double within = 0;
        for (const AlleleCount& c : a.alleles) within += c.genes * (c.allele - meanA) * (c.allele - meanA);
        for (const AlleleCount& c : b.alleles) within += c.genes * (c.allele - meanB) * (c.allele - meanB);
        const double msp = nA * (meanA - mean) * (meanA - mean) + nB * (meanB - mean) * (meanB - mean);
        const double msw = within / (n - 2);
        const double nc = n - (nA * nA + nB * nB) / n;
        const double between = (msp - msw) / nc;
        rst_.numerator += between;
        rst_.denominator += between + msw;
    }

    bool diploid_;
    int genesA_, genesB_;
    int nA_, nB_;
    bool defined_ = false;
    double harmonic_ = 0, mean_ = 0, nc_ = 0;
    Ratio neiChesser_, weirCockerham_, rst_;
};

}  // namespace

std::vector<PairDifferentiation> pairDifferentiation(const GeneTable& genes,
                                                     const std::vector<int>& variableSites) {
    std::vector<SampleRows> samples;
    for (const GeneTable::Sample& sample : genes.samples) {
        const int count = std::max(sample.count, 0);
        const int individuals = count / 2;
        samples.push_back({sample.first, genes.genotypic ? 2 * individuals : count, individuals});
    }
    const std::size_t groups = samples.size();
    std::vector<PairSums> pairs;
    for (std::size_t i = 0; i < groups; ++i) {
        for (std::size_t j = i + 1; j < groups; ++j)
            pairs.emplace_back(samples[i], samples[j], genes.genotypic);
    }
    const bool sizes = genes.dataType == MICROSAT;
    SiteCounts counts(genes, samples);
    for (int site : variableSites) {
        counts.count(site);
        std::size_t pair = 0;
        for (std::size_t i = 0; i < groups; ++i) {
            for (std::size_t j = i + 1; j < groups; ++j) pairs[pair++].addSite(counts[i], counts[j], sizes);
        }
    }
    std::vector<PairDifferentiation> result;
    result.reserve(pairs.size());
    for (const PairSums& sums : pairs) result.push_back(sums.result());
    return result;
}

}  // namespace vandrel
