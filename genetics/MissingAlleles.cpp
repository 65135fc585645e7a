// Summary statistics of observed genes that lack alleles at some sites: every sum is taken site by
// site over the genes present there. Slower than the counts of simulated genes, and only used for them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

#include "genetics/Differentiation.h"
#include "genetics/SummaryStatistics.h"

namespace vandrel {

namespace {

// Marks a statistic that has too few genes or sites to be computed, as distinct from a true 0.
constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

// The alleles of one group at one site: allele -> count, genes present.
struct SiteCounts {
    // The counts add up to present; countSite keeps the two in step, and missing alleles enter
    // neither.
    std::map<int, int64_t> count;
    int64_t present = 0;

    // (n^2 - sum c^2) / (n (n - 1)), the per-site gene diversity.
    double diversity() const {
        const double n = static_cast<double>(present);
        double squares = 0;
        for (const auto& [allele, c] : count) squares += static_cast<double>(c) * static_cast<double>(c);
        // Needs at least two genes present, as the divisor is 0 otherwise. With counts 3 and 1,
        // (16 - 10) / 12 = 0.5: half of the ordered pairs of different genes differ.
        return (n * n - squares) / (n * (n - 1));
    }
    // The variance of the allele numbers with divisor n - 1, so callers must make sure that two
    // genes are present. Alleles 3, 3 and 5 have mean 3.67 and variance 2.67 / 2 = 1.33.
    double sizeVariance() const {
        double sum = 0;
        for (const auto& [allele, c] : count) sum += static_cast<double>(allele) * static_cast<double>(c);
        const double mean = sum / static_cast<double>(present);
        double squares = 0;
        for (const auto& [allele, c] : count) {
            const double d = allele - mean;
            squares += d * d * static_cast<double>(c);
        }
        return squares / static_cast<double>(present - 1);
    }
};

SiteCounts countSite(const GeneTable& table, const std::vector<int>& rows, int site) {
    SiteCounts counts;
    for (int row : rows) {
        const int allele = table.gene(row)[site];
        if (allele == GeneTable::missing) continue;
        ++counts.count[allele];
        ++counts.present;
    }
    return counts;
}

// Haplotypes and H over the sites where every gene of the table has an allele.
void countHaplotypes(const GeneTable& table, const std::vector<int>& rows, const std::vector<int>& complete,
                     SampleStatistics& out) {
    // Genes are equal when their alleles agree at the complete sites. If no site is complete, the
    // keys are empty and the genes count as one haplotype with diversity 0.
    std::map<std::vector<int>, int64_t> haplotypes;
    for (int row : rows) {
        std::vector<int> key;
        key.reserve(complete.size());
        for (int s : complete) key.push_back(table.gene(row)[s]);
        ++haplotypes[key];
    }
    out.haplotypes = static_cast<int>(haplotypes.size());
    if (rows.size() < 2) {
        out.haplotypeDiversity = undefined;
        return;
    }
    const double n = static_cast<double>(rows.size());
    double squares = 0;
    for (const auto& [key, c] : haplotypes) squares += static_cast<double>(c) * static_cast<double>(c);
    out.haplotypeDiversity = (n * n - squares) / (n * (n - 1));
}

// The statistics of one sample, or of the pooled genes, given by their table rows. Sites are
// counted one at a time, while the haplotypes need whole genes and so use the complete sites.
SampleStatistics groupStatistics(const GeneTable& table, const std::vector<int>& rows,
                                 const std::vector<int>& complete) {
    SampleStatistics out;
    out.genes = static_cast<int>(rows.size());
    double pi = 0, alleles = 0, variance = 0;
    // Two divisors, because a single gene present shows an allele but forms no pair. Sites with 3,
    // 1 and 0 genes present give allelesSites 2 and pairSites 1.
    int allelesSites = 0, pairSites = 0;
    for (int s = 0; s < table.sites; ++s) {
        const SiteCounts site = countSite(table, rows, s);
        if (site.present == 0) continue;
        if (site.count.size() > 1) ++out.segregatingSites;
        alleles += static_cast<double>(site.count.size());
        ++allelesSites;
        if (site.present < 2) continue;
        pi += site.diversity();
        variance += site.sizeVariance();
        ++pairSites;
    }
    countHaplotypes(table, rows, complete, out);
    // The sum over sites, not the mean; the mean per usable site is meanGeneDiversity below.
    out.pairwiseDifferences = out.genes < 2 ? undefined : pi;
    out.meanAlleles = allelesSites > 0 ? alleles / allelesSites : undefined;
    out.meanGeneDiversity = pairSites > 0 ? pi / pairSites : undefined;
    out.meanSizeVariance = pairSites > 0 ? variance / pairSites : undefined;
    // Comes last because it takes the segregating sites and pairwise differences set above.
    out.tajimaD = tajimaD(out.genes, out.segregatingSites, out.pairwiseDifferences);
    return out;
}

// Hudson's F_ST by pairwise deletion: every site adds what its genes present say.
double hudsonFst(const GeneTable& table, const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() < 2 || b.size() < 2 || table.sites == 0) return undefined;
    double within = 0, between = 0;
    for (int s = 0; s < table.sites; ++s) {
        const SiteCounts x = countSite(table, a, s), y = countSite(table, b, s);
        // Halved because the within term is the mean of the two groups. A group with fewer than
        // two genes here has no pair to compare and adds nothing.
        if (x.present >= 2) within += x.diversity() / 2;
        if (y.present >= 2) within += y.diversity() / 2;
        if (x.present == 0 || y.present == 0) continue;
        // Counts the pairs, one gene from each group, that share an allele. If x has allele 1 four
        // times and y has it once beside three of allele 2, same is 4 of 16 pairs and between
        // grows by 0.75.
        double same = 0;
        for (const auto& [allele, c] : x.count) {
            const auto other = y.count.find(allele);
            if (other != y.count.end()) same += static_cast<double>(c) * static_cast<double>(other->second);
        }
        const double pairs = static_cast<double>(x.present) * static_cast<double>(y.present);
        between += (pairs - same) / pairs;
    }
    // The sums over sites are divided, not averaged as ratios per site. In the example above
    // within is 0.25, which gives 1 - 0.25 / 0.75 = 0.67. Without any difference between the
    // groups the ratio has no meaning.
    return between > 0 ? 1 - within / between : undefined;
}

}  // namespace

// Lists the table rows of each sample and of the pool, finds the complete sites, then computes the
// group statistics and the values per pair of samples.
ReplicateStatistics statisticsWithMissingAlleles(const GeneTable& genes) {
    std::vector<std::vector<int>> rows;
    std::vector<int> all;
    for (const GeneTable::Sample& sample : genes.samples) {
        // A sample without genes still gets its empty list, so that positions in rows match those
        // in genes.samples.
        std::vector<int> of;
        for (int row = sample.first; row < sample.first + sample.count; ++row) of.push_back(row);
        all.insert(all.end(), of.begin(), of.end());
        rows.push_back(std::move(of));
    }
    // Judged over the genes of all samples together, so that haplotypes are compared at the same
    // sites in each sample and in the pool.
    std::vector<int> complete;
    for (int s = 0; s < genes.sites; ++s) {
        if (std::none_of(all.begin(), all.end(),
                         [&](int row) { return genes.gene(row)[s] == GeneTable::missing; }))
            complete.push_back(s);
    }
    ReplicateStatistics result;
    for (const std::vector<int>& of : rows) result.samples.push_back(groupStatistics(genes, of, complete));
    result.pooled = groupStatistics(genes, all, complete);
    // The other estimators leave missing alleles out by themselves; every site may vary.
    std::vector<int> sites(static_cast<std::size_t>(genes.sites));
    std::iota(sites.begin(), sites.end(), 0);
    const std::vector<PairDifferentiation> estimators = pairDifferentiation(genes, sites);
    const bool hudson = fstFromPairwiseDifferences(genes.dataType);
    // Runs in step with the two loops, so pairDifferentiation must list its pairs in the same
    // order: for three samples (0,1), (0,2), (1,2).
    std::size_t pair = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j, ++pair) {
            const PairDifferentiation& of = estimators[pair];
            // The data type decides which estimator is reported as F_ST; the other two come from
            // pairDifferentiation in either case.
            result.pairFst.push_back(hudson ? hudsonFst(genes, rows[i], rows[j]) : of.neiChesserGst);
            result.pairWcFst.push_back(of.weirCockerhamTheta);
            result.pairRst.push_back(of.slatkinRst);
        }
    }
    return result;
}

}  // namespace vandrel
