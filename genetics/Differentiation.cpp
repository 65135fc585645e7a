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

// One sample at one site: the genes present there, with genotypic data those of the individuals
// that have both alleles.
struct SampleSite {
    std::vector<AlleleCount> alleles;  // sorted by allele
    int genes = 0;
    int individuals = 0;
    int heterozygous = 0;  // individuals with two different alleles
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
        constexpr int missing = GeneTable::missing;
        column_.clear();
        out.individuals = 0;
        if (table_.genotypic) {
            for (int m = 0; m < rows.individuals; ++m) {
                const int a = table_.gene(rows.first + 2 * m)[site];
                const int b = table_.gene(rows.first + 2 * m + 1)[site];
                if (a == missing || b == missing) continue;
                column_.push_back(a);
                column_.push_back(b);
                ++out.individuals;
            }
        } else {
            for (int row = rows.first; row < rows.first + rows.genes; ++row) {
                const int a = table_.gene(row)[site];
                if (a != missing) column_.push_back(a);
            }
        }
        out.genes = static_cast<int>(column_.size());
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
            if (a == b || a == missing || b == missing) continue;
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

// The sample sizes of a pair at one site in the units of the ploidy (genes, or individuals of two
// genes) and the means the estimators weigh by. Without missing alleles every site has the same.
struct PairSizes {
    int nA = 0, nB = 0;
    bool defined = false;
    double harmonic = 0, mean = 0, nc = 0;

    PairSizes(const SampleSite& a, const SampleSite& b, bool diploid)
        : nA(diploid ? a.individuals : a.genes), nB(diploid ? b.individuals : b.genes) {
        defined = a.genes >= 2 && b.genes >= 2 && nA >= 1 && nB >= 1;
        if (!defined) return;
        harmonic = 2.0 / (1.0 / nA + 1.0 / nB);
        mean = (nA + nB) / 2.0;
        nc = 2 * mean - (static_cast<double>(nA) * nA + static_cast<double>(nB) * nB) / (2 * mean);
        defined = harmonic > 1 && mean > 1 && nc > 0;
    }
};

// The sums of one pair of samples over the sites; a site where a sample has too few genes present
// adds nothing.
class PairSums {
public:
    explicit PairSums(bool diploid) : diploid_(diploid) {}

    void addSite(const SampleSite& a, const SampleSite& b, bool sizes) {
        const PairSizes n(a, b, diploid_);
        if (!n.defined) return;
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
            const double pA = x.genes / (ploidy * n.nA), pB = y.genes / (ploidy * n.nB);
            squaresWithin += (pA * pA + pB * pB) / 2;
            squaresPooled += (pA + pB) * (pA + pB) / 4;
            addWeirCockerham(n, pA, pB, static_cast<double>(x.heterozygotes) / n.nA,
                             static_cast<double>(y.heterozygotes) / n.nB);
        }
        double observedHeterozygosity = 0;
        if (diploid_) {
            observedHeterozygosity =
                (static_cast<double>(a.heterozygous) / n.nA + static_cast<double>(b.heterozygous) / n.nB) / 2;
        }
        addNeiChesser(n, squaresWithin, squaresPooled, observedHeterozygosity);
        if (sizes) addSizes(a, b);
    }

    PairDifferentiation result() const {
        return {neiChesser_.value(), weirCockerham_.value(), rst_.value(), weirCockerham_.numerator,
                weirCockerham_.denominator};
    }

private:
    // Nei and Chesser (1983): H_S = n~/(n~-1) (1 - J_S - H_o/(2n~)), H_T = 1 - J_T + H_S/(2n~) -
    // H_o/(4n~), with n~ the harmonic mean of the sample sizes (H_o = 0 for haploid data).
    void addNeiChesser(const PairSizes& sizes, double squaresWithin, double squaresPooled,
                       double observedHeterozygosity) {
        const double n = sizes.harmonic;
        const double hs = n / (n - 1) * (1 - squaresWithin - observedHeterozygosity / (2 * n));
        const double ht = 1 - squaresPooled + hs / (2 * n) - observedHeterozygosity / (4 * n);
        neiChesser_.numerator += ht - hs;
        neiChesser_.denominator += ht;
    }

    // Weir and Cockerham (1984), r = 2 samples, one allele: a, b, c of their equations (2)-(4) for
    // diploids; for haploids the variance within samples b = n/(n-1) (p(1-p) - s^2/2) and c = 0.
    void addWeirCockerham(const PairSizes& sizes, double pA, double pB, double hA, double hB) {
        const double n = sizes.mean;
        const int nA = sizes.nA, nB = sizes.nB;
        const double p = (nA * pA + nB * pB) / (2 * n);
        const double s2 = (nA * (pA - p) * (pA - p) + nB * (pB - p) * (pB - p)) / n;
        const double h = diploid_ ? (nA * hA + nB * hB) / (2 * n) : 0;
        const double within = p * (1 - p) - s2 / 2;
        const double a = n / sizes.nc * (s2 - (within - h / 4) / (n - 1));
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
        const double nA = a.genes, nB = b.genes, n = nA + nB;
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
        for (std::size_t j = i + 1; j < groups; ++j) pairs.emplace_back(genes.genotypic);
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
