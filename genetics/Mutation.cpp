// Mutation passes over a genealogy for the five marker types, the DNA site rates and the
// microsatellite range. Every draw comes from the run's generator (the ran3 stream, or the fast
// one), in a fixed order, so a seed reproduces a run exactly.
#include "genetics/Mutation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "demography/Deviates.h"
#include "demography/Draws.h"
#include "demography/GammaFunctions.h"
#include "demography/Random.h"
#include "genetics/GeneticParameters.h"
#include "util/Log.h"
#include "util/TException.h"

namespace vandrel {

void GammaRates::build(const int n, const double& a, int c, Generator g) {
    generator = g;
    siteCount = n > 0 ? n : 0;
    alpha = a;
    categories = c;
    rates.clear();
    if (siteCount == 0) return;
    try {
        rates.assign(static_cast<std::size_t>(siteCount), 0.0);
    } catch (const std::bad_alloc&) {
        logStream() << "\nGammaRates::build(const int n, const double& a): unable to allocate memory\n";
        rates.clear();
        siteCount = 0;
        return;
    }
    fill();
}

void GammaRates::rebuild(int n, double a, int c, Generator g) {
    if (n != siteCount) {
        build(n, a, c, g);
        return;
    }
    generator = g;
    alpha = a;
    categories = c;
    fill();
}

void GammaRates::fill() {
    if (alpha > 0) {
        const std::vector<double> drawn =
            categories != 0 ? gamma_rates_by_categories(siteCount, alpha, categories, generator)
                            : gamma_rates_by_sampling(siteCount, alpha, generator);
        // A generator that returns fewer rates than sites leaves the rest unmutable.
        for (std::size_t i = 0; i < rates.size(); ++i) rates[i] = i < drawn.size() ? drawn[i] : 0.0;
    } else {
        std::fill(rates.begin(), rates.end(), 1.0);
    }
    double sum = 0;
    for (const double rate : rates) sum += rate;
    if (sum > 0) {
        for (double& rate : rates) rate /= sum;
    }
}

void MutationState::setMicrosatBounds(int R) {
    if (R == 0) return;
    if (R % 2 != 0) {
        microsatLowest = (1 - R) / 2;
        microsatHighest = (R - 1) / 2;
    } else {
        microsatLowest = 1 - R / 2;
        microsatHighest = R / 2;
    }
}

namespace {

// ⌊u·count⌋ for a fresh u.
template <class Draws>
int uniformIndex(int count, Draws& draws) {
    return static_cast<int>(std::floor(draws.uniform() * count));
}

// Makes sure the node holds at least r alleles; new entries are 0.
IntList& allelesOf(TNode& node, int r) {
    if (!node.alleles) node.alleles = std::make_unique<IntList>(r - 1, 10);
    while (node.alleles->count() < r) node.alleles->add(0);
    node.siteCount = r;
    return *node.alleles;
}

// A node on the way down, with the node whose branch leads to it (null at the root).
struct Visit {
    TNode* node;
    const TNode* parent;
};

// Pre-order walk, left subtree before right. The branch above a node is handled when the node is
// reached, which gives the same draw order as recursing into each child right after its Poisson draw.
template <class OnNode>
void walkDown(TTree& tree, OnNode&& onNode) {
    std::vector<Visit> stack{{tree.root(), nullptr}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        onNode(visit);
        if (visit.node->right) stack.push_back({visit.node->right, visit.node});
        if (visit.node->left) stack.push_back({visit.node->left, visit.node});
    }
}

// Expected mutations on the branch above a node at a rate per generation, as a float like every
// Poisson mean of the passes.
float branchMean(const Visit& visit, double rate) {
    const int length = visit.parent->time - visit.node->time;
    return static_cast<float>(length * rate);
}

constexpr float maxMutationsPerBranch = 1e6f;

// Mutations on the branch above the node: one Poisson draw with mean length x branch rate.
template <class Draws>
int mutationsAbove(const Visit& visit, double branchRate, Draws& draws) {
    if (visit.parent == nullptr) return 0;
    const float mean = branchMean(visit, branchRate);
    // No marker model holds a million mutations on one branch; a draw that large would not even fit
    // the count, so such a rate is refused where it shows instead of running for ever.
    if (!(mean <= maxMutationsPerBranch)) {
        const int length = visit.parent->time - visit.node->time;
        throw TException("Setting 'mutationRate' cannot be used: it puts " + std::to_string(mean) +
                         " mutations on one branch of " + std::to_string(length) + " generations!");
    }
    return static_cast<int>(draws.poisson(mean));
}

// Sum of the branch means at the rate mu, in the order the site pass draws them. Every marker type
// reports this one length, so that the tree files' mean line and the PAUP comment describe the very
// trees written beside them (whose branches are generations x mu / r): the microsatellite loci draw
// their own rates around mu, and the SNP placement uses no rate at all.
double expectedTreeLength(TTree& tree, double mu) {
    double length = 0;
    walkDown(tree, [&](const Visit& visit) {
        if (visit.parent != nullptr) length += branchMean(visit, mu);
    });
    return length;
}

template <class Draws>
int chooseSite(int r, bool weighted, const GammaRates& siteRates, Draws& draws) {
    if (!weighted) return uniformIndex(r, draws);
    // Walk the cumulative rates from the last site down; rounding can leave u uncovered.
    const double u = draws.uniform();
    double sum = 0;
    for (int k = r - 1; k >= 0; --k) {
        if (k < siteRates.siteCount) sum += siteRates.rates[static_cast<std::size_t>(k)];
        if (sum > u) return k;
    }
    return 0;
}

// Bases are coded by their place in "AGCT": A and G are purines, C and T pyrimidines.
template <class Draws>
int substitute(int base, float kappa, Draws& draws) {
    if (draws.uniform() < kappa) return base ^ 1;  // A <-> G, C <-> T
    const bool lowHalf = draws.uniform() < 0.5;
    if (base < 2) return lowHalf ? 2 : 3;
    return lowHalf ? 0 : 1;
}

template <class Draws>
int sitePass(TTree& tree, int r, int dataType, float alpha, float kappa, MutationState& state, Draws& draws) {
    const bool weighted = std::fabs(alpha) >= 1e-7 && dataType == DNA;
    int total = 0;
    walkDown(tree, [&](const Visit& visit) {
        const int m = mutationsAbove(visit, state.branchRate, draws);
        IntList& alleles = allelesOf(*visit.node, r);
        if (visit.parent) {
            const IntList& from = *visit.parent->alleles;
            for (int k = 0; k < r; ++k) alleles[k] = from[k];
        } else {
            for (int k = 0; k < r; ++k) alleles[k] = dataType == DNA ? uniformIndex(4, draws) : 0;
        }
        visit.node->mutationCount = m;
        // Without sites a mutation has nowhere to land; it is still counted.
        for (int i = 0; i < m && r > 0; ++i) {
            const int site = chooseSite(r, weighted, state.siteRates, draws);
            ++state.hitsPerSite[site];
            int& allele = alleles[site];
            if (dataType == RFLP) {
                allele = allele == 0 ? 1 : 0;
            } else if (dataType == STANDARD) {
                ++allele;
            } else {
                allele = substitute(allele, kappa, draws);
            }
        }
        total += m;
    });
    return total;
}

template <class Draws>
int microsatPass(TTree& tree, int r, int site, double gsmParameter, int R, MutationState& state,
                 Draws& draws) {
    const int lowest = state.microsatLowest;
    const int highest = state.microsatHighest;
    int total = 0;
    walkDown(tree, [&](const Visit& visit) {
        const int m = mutationsAbove(visit, state.branchRate, draws);
        IntList& alleles = allelesOf(*visit.node, r);
        int& allele = alleles[site];
        allele = visit.parent ? (*visit.parent->alleles)[site] : 0;
        // A branch carries the mutations of every locus, as the hits of every site are counted.
        visit.node->mutationCount += m;
        for (int i = 0; i < m; ++i) {
            ++total;
            ++state.hitsPerSite[site];
            const int step = 1 + (gsmParameter != 0 ? draws.geometric(gsmParameter) : 0);
            if (R != 0) {
                if (allele == lowest) {
                    allele += step;
                } else if (allele == highest) {
                    allele -= step;
                } else {
                    allele += draws.uniform() < 0.5 ? -step : step;
                }
                allele = std::max(lowest, std::min(highest, allele));
            } else {
                allele += draws.uniform() < 0.5 ? -step : step;
            }
        }
    });
    return total;
}

template <class Draws>
int microsatellites(TTree& tree, float mu, float g, int r, int R, MutationState& state, Draws& draws) {
    for (int i = 0; i < tree.nodeCount(); ++i) tree.node(i).mutationCount = 0;
    int total = 0;
    for (int site = 0; site < r; ++site) {
        // Locus rates are gamma with shape 2 and mean mu; GSM parameters are beta with mean g.
        const double rate = draws.gamma(2, 2 / mu);
        double gsmParameter = 0;
        if (g >= 0.001) {
            const double a = 199 * g + 0.5;
            const double b = (1 - g) * a / g;
            gsmParameter = draws.beta(a, b);
        }
        state.branchRate = rate;
        total += microsatPass(tree, r, site, gsmParameter, R, state, draws);
    }
    return total;
}

struct Branch {
    TNode* below;
    int64_t start;
    int64_t length;
};

// The node below the branch that covers position x of the layout; null where none does.
TNode* branchAt(const std::vector<Branch>& branches, int64_t x) {
    for (const Branch& b : branches) {
        if (b.start <= x && x < b.start + b.length) return b.below;
    }
    return nullptr;
}

void markSubtree(TNode* top, int site) {
    std::vector<TNode*> stack{top};
    while (!stack.empty()) {
        TNode* n = stack.back();
        stack.pop_back();
        (*n->alleles)[site] = 1;
        if (n->right) stack.push_back(n->right);
        if (n->left) stack.push_back(n->left);
    }
}

int derivedLeaves(TTree& tree, int from, int to, int site) {
    int v = 0;
    for (int i = from; i < to; ++i) v += (*tree.node(i).alleles)[site] == 1 ? 1 : 0;
    return v;
}

bool polymorphicEnough(int derived, int size, float threshold) {
    const int minor = std::min(derived, size - derived);
    return static_cast<float>(minor) / static_cast<float>(size) >= threshold;
}

bool someSamplePolymorphic(TTree& tree, const std::vector<int>& sampleSizes, int site, float fs) {
    int first = 0;
    for (const int size : sampleSizes) {
        const int last = std::min(first + size, tree.leafCount);
        const int nd = last - first;
        if (nd > 0 && polymorphicEnough(derivedLeaves(tree, first, last, site), nd, fs)) return true;
        first = last;
    }
    return false;
}

// Returns the number of SNPs that stayed on the tree; each is counted on the branch that carries it.
template <class Draws>
int snps(TTree& tree, const std::vector<int>& sampleSizes, int r, float f, float fs, int simulationNumber,
         MutationState& state, Draws& draws) {
    for (int i = 0; i < tree.nodeCount(); ++i) {
        IntList& alleles = allelesOf(tree.node(i), r);
        for (int k = 0; k < r; ++k) alleles[k] = 0;
        tree.node(i).mutationCount = 0;
    }
    // Branches end to end in depth-first order, left before right; integer generations.
    std::vector<Branch> branches;
    int64_t totalLength = 0;
    walkDown(tree, [&](const Visit& visit) {
        if (visit.parent == nullptr) return;
        const int64_t length = visit.parent->time - visit.node->time;
        branches.push_back({visit.node, totalLength, length});
        totalLength += length;
    });

    constexpr int maxTries = 20000;
    const int n = tree.leafCount;
    bool someSiteFailed = false;
    int placed = 0;
    for (int site = 0; site < r; ++site) {
        bool accepted = false;
        for (int attempt = 0; attempt < maxTries && !accepted; ++attempt) {
            const auto x =
                static_cast<int64_t>(std::floor(draws.uniform() * static_cast<double>(totalLength)));
            TNode* carrier = branchAt(branches, x);
            if (carrier != nullptr) markSubtree(carrier, site);
            state.hitsPerSite[site] = 1;
            accepted = polymorphicEnough(derivedLeaves(tree, 0, n, site), n, f) ||
                       (fs > 0 && someSamplePolymorphic(tree, sampleSizes, site, fs));
            if (!accepted) {
                for (int i = 0; i < n; ++i) (*tree.node(i).alleles)[site] = 0;
            } else if (carrier != nullptr) {
                ++carrier->mutationCount;
                ++placed;
            }
        }
        if (!accepted) someSiteFailed = true;
    }
    if (someSiteFailed) {
        logStream() << "ERROR: {TDemeCollection::sprinkle_mutations} [Impossible to generate enough snp "
                       "polymorphisms for simulation "
                    << simulationNumber << " !]" << std::endl;
    }
    return placed;
}

}  // namespace

int sprinkle_mutations(TTree& tree, const std::vector<int>& sampleSizes, const MutationModel& model,
                       int simulationNumber, MutationState& state) {
    // The model's values in the types and order the passes have always been handed them.
    const float mu = model.mu;
    const float g = model.gsm;
    const int r = model.sites;
    const int dataType = model.dataType;
    const float alpha = model.alpha;
    const float kappa = model.kappa;
    const int R = model.microsatRange;
    const float f = model.snpMinFreq;
    const float fs = model.snpMinFreqInSample;
    state.treeLength = 0;
    state.hitsPerSite.clear();
    for (int k = 0; k < r; ++k) state.hitsPerSite.add(0);
    if (tree.root() == nullptr) return state.mutationCount = 0;

    withDraws(model.generator, [&](auto& draws) {
        switch (dataType) {
            case MICROSAT:
                state.mutationCount = microsatellites(tree, mu, g, r, R, state, draws);
                break;
            case SNP:
                state.mutationCount = snps(tree, sampleSizes, r, f, fs, simulationNumber, state, draws);
                break;
            default:
                state.branchRate = mu;
                state.mutationCount = sitePass(tree, r, dataType, alpha, kappa, state, draws);
                break;
        }
    });
    state.treeLength = expectedTreeLength(tree, mu);
    return state.mutationCount;
}

}  // namespace vandrel
