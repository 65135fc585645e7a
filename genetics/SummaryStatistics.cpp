// Summary statistics of a replicate. Every sum over pairs of genes is taken per site from allele
// counts, so a replicate costs one pass over the genes plus a sort of the variable sites only.
#include "genetics/SummaryStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

#include "genetics/Differentiation.h"

namespace vandrel {

namespace {

// A quiet NaN carries through arithmetic, so a value derived from an undefined one stays undefined
// without a test of its own.
constexpr double undefined = std::numeric_limits<double>::quiet_NaN();

// Sums over the sites for one sample (or the pooled genes).
struct Sums {
    // Counts table rows and not sites: a sample of 20 genes has 20 here however many sites there
    // are.
    int64_t genes = 0;
    int64_t squaredCounts = 0;  // sum over sites and alleles of count^2
    int segregating = 0;
    int64_t distinctAlleles = 0;
    double sizeVariance = 0;
};

// Gathers allele counts in a fixed order of calls: addRow for every gene, then countSites once,
// then the accessors. The closed form for invariable sites uses the final gene numbers, so a row
// added after countSites would be missing from the sums, and a second countSites would add every
// site twice.
class SiteCounter {
public:
    // The table is held by reference and must outlive the counter. The sums have one entry more
    // than there are groups, the last for the pooled genes, while the cross products exist between
    // real groups only.
    SiteCounter(const GeneTable& table, int groups)
        : table_(table),
          groups_(groups),
          sums_(static_cast<std::size_t>(groups) + 1),
          cross_(static_cast<std::size_t>(groups * groups), 0),
          counts_(static_cast<std::size_t>(groups), 0) {}

    // Rows of each group; the pooled group gathers them all.
    void addRow(int row, int group) {
        rows_.push_back({row, group});
        ++sums_[static_cast<std::size_t>(group)].genes;
        ++sums_.back().genes;
    }

    // Only variable sites are sorted and counted allele by allele; the others are merely numbered
    // here and added together at the end. The list of variable sites comes out in ascending order
    // and later serves the haplotypes and the pair estimators.
    void countSites() {
        for (int s = 0; s < table_.sites; ++s) {
            if (isVariable(s)) {
                variableSites_.push_back(s);
                countVariableSite(s);
            }
        }
        addInvariableSites(table_.sites - static_cast<int>(variableSites_.size()));
    }

    const Sums& sums(int group) const { return sums_[static_cast<std::size_t>(group)]; }
    const Sums& pooled() const { return sums_.back(); }
    // Sum over sites and alleles of count in group i x count in group j.
    int64_t cross(int i, int j) const { return cross_[static_cast<std::size_t>(i * groups_ + j)]; }
    const std::vector<int>& variableSites() const { return variableSites_; }
    const std::vector<std::pair<int, int>>& rows() const { return rows_; }

private:
    int allele(int row, int site) const { return table_.gene(row)[site]; }

    // Variable means over all groups together. A site where sample 0 has only allele 1 and sample
    // 1 only allele 2 counts as variable, though neither sample segregates there.
    bool isVariable(int site) const {
        if (rows_.empty()) return false;
        const int first = allele(rows_.front().first, site);
        return std::any_of(rows_.begin(), rows_.end(),
                           [&](const auto& r) { return allele(r.first, site) != first; });
    }

    // An invariable site has one allele everywhere: each group's counts square to genes^2.
    void addInvariableSites(int count) {
        // With 3 invariable sites, a group of 4 genes gains 3 x 16 = 48 squared counts and 3
        // distinct alleles. Segregating sites and size variance gain nothing, as a single allele
        // has neither. The loop includes the pooled entry at index groups_.
        for (int i = 0; i <= groups_; ++i) {
            Sums& sum = sums_[static_cast<std::size_t>(i)];
            if (sum.genes == 0) continue;
            // The gene number is 64 bits wide, so the whole product is computed in 64 bits.
            sum.squaredCounts += count * sum.genes * sum.genes;
            sum.distinctAlleles += count;
        }
        for (int i = 0; i < groups_; ++i) {
            for (int j = 0; j < groups_; ++j) {
                cross_[static_cast<std::size_t>(i * groups_ + j)] += count * sums(i).genes * sums(j).genes;
            }
        }
    }

    void countVariableSite(int site) {
        column_.clear();
        for (const auto& [row, group] : rows_) column_.push_back({allele(row, site), group});
        // Pairs sort by allele first, so each allele becomes one unbroken run, which the loop
        // below finds by its ends.
        std::sort(column_.begin(), column_.end());
        siteMoments_.assign(static_cast<std::size_t>(groups_) + 1, SiteMoments{});
        for (std::size_t from = 0; from < column_.size();) {
            std::size_t to = from;
            while (to < column_.size() && column_[to].first == column_[from].first) ++to;
            countAllele(from, to);
            from = to;
        }
        // A group's moments are complete only when every allele of the site has been counted, so
        // the sites are closed after the loop.
        for (int i = 0; i <= groups_; ++i) closeSite(i);
    }

    struct SiteMoments {
        int distinct = 0;
        int64_t sizeSum = 0;
        int64_t sizeSquares = 0;
    };

    // One allele at the current site, held by the sorted column entries [from, to).
    void countAllele(std::size_t from, std::size_t to) {
        const int64_t size = column_[from].first;
        // If the run holds groups 0, 0 and 1, the counts are 2 and 1: the squared counts grow by 4
        // and 1, cross(0,1) and cross(1,0) by 2 each, and the pooled squared count by 9.
        touched_.clear();
        for (std::size_t k = from; k < to; ++k) {
            const int group = column_[k].second;
            // The test sees the count before the increment, so a group is listed once, at its
            // first gene with this allele.
            if (counts_[static_cast<std::size_t>(group)]++ == 0) touched_.push_back(group);
        }
        const auto count = [&](int group) {
            return static_cast<int64_t>(counts_[static_cast<std::size_t>(group)]);
        };
        for (int i : touched_) {
            addAllele(i, count(i), size);
            // Groups without the allele would add zero, so visiting the touched ones alone gives
            // the full sum. Both orders of a pair are filled, and the diagonal too.
            for (int j : touched_) cross_[static_cast<std::size_t>(i * groups_ + j)] += count(i) * count(j);
        }
        addAllele(groups_, static_cast<int64_t>(to - from), size);
        // The counts must be zero again before the next allele, and only the touched entries can
        // differ from zero.
        for (int i : touched_) counts_[static_cast<std::size_t>(i)] = 0;
    }

    void addAllele(int group, int64_t count, int64_t size) {
        sums_[static_cast<std::size_t>(group)].squaredCounts += count * count;
        SiteMoments& m = siteMoments_[static_cast<std::size_t>(group)];
        ++m.distinct;
        m.sizeSum += count * size;
        m.sizeSquares += count * size * size;
    }

    void closeSite(int group) {
        Sums& sum = sums_[static_cast<std::size_t>(group)];
        const SiteMoments& m = siteMoments_[static_cast<std::size_t>(group)];
        if (sum.genes == 0) return;
        sum.distinctAlleles += m.distinct;
        // The test is made per group, so a site variable in the pooled genes adds nothing for a
        // sample that has one allele there.
        if (m.distinct > 1) ++sum.segregating;
        if (sum.genes > 1) {
            const double n = static_cast<double>(sum.genes);
            const double squares = static_cast<double>(m.sizeSquares);
            const double total = static_cast<double>(m.sizeSum);
            // Sizes 10, 10, 12, 12 give squares 488 and total 44, so the site adds (488 - 44 x 44
            // / 4) / 3 = 4/3. The guard above keeps n - 1 from being zero.
            sum.sizeVariance += (squares - total * total / n) / (n - 1);
        }
    }

    const GeneTable& table_;
    int groups_;
    std::vector<Sums> sums_;  // the groups, then the pooled genes
    std::vector<int64_t> cross_;
    std::vector<int> counts_;
    std::vector<int> touched_;
    std::vector<SiteMoments> siteMoments_;
    std::vector<std::pair<int, int>> column_;  // (allele, group) of every row at one site
    std::vector<std::pair<int, int>> rows_;    // (row, group)
    std::vector<int> variableSites_;
};

// Distinct genes: genes are compared at the variable sites only, where alone they can differ.
std::vector<int> haplotypeNumbers(const GeneTable& table, const SiteCounter& counter, int& distinct) {
    const std::vector<std::pair<int, int>>& rows = counter.rows();
    const std::vector<int>& sites = counter.variableSites();
    // Orders genes lexicographically over the variable sites. The arguments are positions in the
    // counter's row list, not row numbers of the table. With no variable site it is false for
    // every pair, and all genes share one haplotype.
    const auto less = [&](int a, int b) {
        const int* x = table.gene(rows[static_cast<std::size_t>(a)].first);
        const int* y = table.gene(rows[static_cast<std::size_t>(b)].first);
        for (int s : sites) {
            if (x[s] != y[s]) return x[s] < y[s];
        }
        return false;
    };
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), less);
    std::vector<int> number(rows.size(), 0);
    distinct = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Equal genes are neighbours after the sort, so comparing with the previous one is enough.
        // A sorted order A, A, B gets the numbers 0, 0, 1 and leaves distinct at 2.
        if (k == 0 || less(order[k - 1], order[k])) ++distinct;
        // The number is stored at the gene's position before the sort, so it can be matched with
        // the counter's rows.
        number[static_cast<std::size_t>(order[k])] = distinct - 1;
    }
    return number;
}

// Number of haplotypes and the sum of their squared counts, per group and pooled (last).
void countHaplotypes(const GeneTable& table, const SiteCounter& counter, int groups,
                     std::vector<SampleStatistics>& stats, std::vector<int64_t>& squaredCounts) {
    int distinct = 0;
    const std::vector<int> number = haplotypeNumbers(table, counter, distinct);
    // Haplotype numbers are shared by all groups, so each group has a column for every haplotype
    // of the table, with zeros for those it lacks.
    std::vector<std::vector<int>> counts(static_cast<std::size_t>(groups) + 1,
                                         std::vector<int>(static_cast<std::size_t>(distinct), 0));
    for (std::size_t k = 0; k < number.size(); ++k) {
        const auto h = static_cast<std::size_t>(number[k]);
        ++counts[static_cast<std::size_t>(counter.rows()[k].second)][h];
        ++counts.back()[h];
    }
    squaredCounts.assign(static_cast<std::size_t>(groups) + 1, 0);
    for (std::size_t g = 0; g < counts.size(); ++g) {
        for (int c : counts[g]) {
            if (c == 0) continue;
            // Adds to the value already there, so the statistics must come in freshly initialised.
            ++stats[g].haplotypes;
            squaredCounts[g] += static_cast<int64_t>(c) * c;
        }
    }
}

// n/(n-1) (1 - sum p^2) from the sum of squared counts; undefined below two genes.
double diversity(int64_t genes, double squaredCounts) {
    if (genes < 2) return undefined;
    const double n = static_cast<double>(genes);
    // Four genes with haplotype counts 3 and 1 give (16 - 10) / 12 = 0.5: three of the six pairs
    // differ.
    return (n * n - squaredCounts) / (n * (n - 1));
}

// The mean number of differences between two genes: the sum over sites of the per-site gene
// diversities (n^2 - sum of squared allele counts) / (n (n - 1)).
double pairwiseDifferences(const Sums& sum, int sites) {
    if (sum.genes < 2) return undefined;
    const double n = static_cast<double>(sum.genes);
    // With 4 genes and 10 sites, one of them split 3 to 1, the squared counts are 9 x 16 + 10 =
    // 154 and the result is (160 - 154) / 12 = 0.5. Invariable sites cancel out, but only because
    // their squared counts were added too.
    return (sites * n * n - static_cast<double>(sum.squaredCounts)) / (n * (n - 1));
}

// Fills everything except the number of haplotypes, which countHaplotypes has already put into the
// same record.
void fillSample(SampleStatistics& out, const Sums& sum, int64_t haplotypeSquares, int sites) {
    out.genes = static_cast<int>(sum.genes);
    out.segregatingSites = sum.segregating;
    out.pairwiseDifferences = pairwiseDifferences(sum, sites);
    out.haplotypeDiversity = diversity(sum.genes, static_cast<double>(haplotypeSquares));
    // Keeps the means from dividing by zero sites. A sample of one gene passes, so it has mean
    // alleles, while its gene diversity is NaN through the pairwise differences.
    const bool perSite = sum.genes > 0 && sites > 0;
    out.meanAlleles = perSite ? static_cast<double>(sum.distinctAlleles) / sites : undefined;
    out.meanGeneDiversity = perSite ? out.pairwiseDifferences / sites : undefined;
    out.meanSizeVariance = perSite && sum.genes > 1 ? sum.sizeVariance / sites : undefined;
    out.tajimaD = tajimaD(out.genes, out.segregatingSites, out.pairwiseDifferences);
}

// Hudson, Slatkin and Maddison (1992): 1 - (mean differences within) / (mean differences between).
double hudsonFst(const SiteCounter& counter, int i, int j, int sites) {
    const Sums& a = counter.sums(i);
    const Sums& b = counter.sums(j);
    if (a.genes < 2 || b.genes < 2 || sites == 0) return undefined;
    const double ni = static_cast<double>(a.genes), nj = static_cast<double>(b.genes);
    // A plain mean of the two samples, not weighted by their sizes.
    const double within = (pairwiseDifferences(a, sites) + pairwiseDifferences(b, sites)) / 2;
    const double cross = static_cast<double>(counter.cross(i, j));
    // Two genes in each sample, fixed for different alleles at a single site, have cross 0, so
    // between is (1 x 2 x 2 - 0) / 4 = 1, within is 0 and F_ST is 1.
    const double between = (sites * ni * nj - cross) / (ni * nj);
    // Between is zero when no gene of one sample differs from one of the other. The result is not
    // clamped: it is negative when genes differ more within samples than between them.
    return between > 0 ? 1 - within / between : undefined;
}

}  // namespace

double tajimaD(int n, int S, double pi) {
    if (n < 4 || S == 0 || std::isnan(pi)) return undefined;
    double a1 = 0, a2 = 0;
    // The sums stop at n - 1: for n = 4, a1 is 1 + 1/2 + 1/3 = 1.833 and a2 is 1 + 1/4 + 1/9 =
    // 1.361.
    for (int i = 1; i < n; ++i) {
        a1 += 1.0 / i;
        // The cast comes before the product, so i squared is computed as a real and cannot
        // overflow an int.
        a2 += 1.0 / (static_cast<double>(i) * i);
    }
    const double nn = n;
    const double b1 = (nn + 1) / (3 * (nn - 1));
    const double b2 = 2 * (nn * nn + nn + 3) / (9 * nn * (nn - 1));
    const double c1 = b1 - 1 / a1;
    const double c2 = b2 - (nn + 2) / (a1 * nn) + a2 / (a1 * a1);
    const double e1 = c1 / a1;
    const double e2 = c2 / (a1 * a1 + a2);
    // The sign is that of pi minus S / a1: with n = 4 and S = 11, S / a1 is 6, so a pi above 6
    // gives a positive D.
    return (pi - S / a1) / std::sqrt(e1 * S + e2 * S * (S - 1.0));
}

bool fstFromPairwiseDifferences(int dataType) {
    return dataType == DNA || dataType == RFLP || dataType == SNP;
}

ReplicateStatistics computeStatistics(const GeneTable& genes) {
    // Simulated genes never lack an allele; observed ones take the slower path of per-site counts.
    if (std::find(genes.alleles.begin(), genes.alleles.end(), GeneTable::missing) != genes.alleles.end())
        return statisticsWithMissingAlleles(genes);
    const int groups = static_cast<int>(genes.samples.size());
    SiteCounter counter(genes, groups);
    for (int g = 0; g < groups; ++g) {
        const GeneTable::Sample& sample = genes.samples[static_cast<std::size_t>(g)];
        // Rows are added sample by sample, and the group number is the sample's index, which is
        // how the results keep the table's sample order.
        for (int row = sample.first; row < sample.first + sample.count; ++row) counter.addRow(row, g);
    }
    counter.countSites();

    std::vector<SampleStatistics> stats(static_cast<std::size_t>(groups) + 1);
    std::vector<int64_t> haplotypeSquares;
    // Needs countSites to have run, since haplotypes are compared at the variable sites it found.
    countHaplotypes(genes, counter, groups, stats, haplotypeSquares);
    for (int g = 0; g <= groups; ++g) {
        const Sums& sum = g < groups ? counter.sums(g) : counter.pooled();
        fillSample(stats[static_cast<std::size_t>(g)], sum, haplotypeSquares[static_cast<std::size_t>(g)],
                   genes.sites);
    }

    ReplicateStatistics result;
    // The pooled record is the last one and must be copied out and removed before the rest become
    // the samples.
    result.pooled = stats.back();
    stats.pop_back();
    result.samples = std::move(stats);
    const std::vector<PairDifferentiation> estimators = pairDifferentiation(genes, counter.variableSites());
    const bool hudson = fstFromPairwiseDifferences(genes.dataType);
    // Runs along with i and j and takes the estimators in the order of the pairs: for three
    // samples, 0, 1, 2 stand for (0,1), (0,2), (1,2).
    std::size_t pair = 0;
    for (int i = 0; i < groups; ++i) {
        for (int j = i + 1; j < groups; ++j, ++pair) {
            const PairDifferentiation& of = estimators[pair];
            result.pairFst.push_back(hudson ? hudsonFst(counter, i, j, genes.sites) : of.neiChesserGst);
            result.pairWcFst.push_back(of.weirCockerhamTheta);
            result.pairRst.push_back(of.slatkinRst);
        }
    }
    return result;
}

}  // namespace vandrel
