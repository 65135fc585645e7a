// The genes of a replicate as the Tolvane writer lists them.
#include "genetics/WrittenGenes.h"

#include <algorithm>

namespace vandrel {

namespace {

// The leaf's alleles, as many as the writer writes; a site it would not write (a leaf without a
// mutation pass, which the driver never leaves) keeps the ancestral allele 0.
void copyLeaf(const TDeme& deme, int gene, int sites, int* row) {
    if (gene >= deme.sampledLineages.capacity) return;
    const TNode* leaf = deme.sampledLineages[gene];
    if (leaf == nullptr || !leaf->alleles) return;
    const int written = std::min({sites, leaf->siteCount, leaf->alleles->count()});
    for (int s = 0; s < written; ++s) row[s] = (*leaf->alleles)[s];
}

void copyMatrixRow(const TDemeCollection& demes, int matrixRow, int sites, int* row) {
    if (matrixRow >= static_cast<int>(demes.haplotypeMatrix.size())) return;
    const std::vector<int>& source = demes.haplotypeMatrix[static_cast<std::size_t>(matrixRow)];
    const int written = std::min(sites, static_cast<int>(source.size()));
    std::copy_n(source.begin(), written, row);
}

// The root's alleles: those of the tree with one locus, those kept beside the matrix with several.
// Sites the root does not hold keep the ancestral 0 of every type but DNA.
std::vector<int> ancestralAlleles(const TDemeCollection& demes, bool multiLocus, int sites) {
    std::vector<int> ancestral(static_cast<std::size_t>(sites), 0);
    if (multiLocus) {
        const int known = std::min(sites, static_cast<int>(demes.ancestralAlleles.size()));
        std::copy_n(demes.ancestralAlleles.begin(), known, ancestral.begin());
        return ancestral;
    }
    const TNode* root = demes.tree.leafCount > 0 ? demes.tree.root() : nullptr;
    if (root == nullptr || !root->alleles) return ancestral;
    const int known = std::min({sites, root->siteCount, root->alleles->count()});
    for (int s = 0; s < known; ++s) ancestral[static_cast<std::size_t>(s)] = (*root->alleles)[s];
    return ancestral;
}

}  // namespace

GeneTable writtenGenes(const GeneticOutputParameters& params, const TDemeCollection& demes) {
    const bool multiLocus = params.independentLoci > 1;
    GeneTable table;
    table.dataType = params.dataType;
    table.sites = std::max(multiLocus ? params.independentLoci * params.linkedLoci : params.linkedLoci, 0);
    table.loci = table.sites > 0 && multiLocus ? params.independentLoci : 1;
    table.genotypic = params.genotypic;
    table.ancestral = ancestralAlleles(demes, multiLocus, table.sites);

    int matrixRow = 1;  // row 0 of the haplotype matrix holds the hit counts
    for (int i = 0; i < demes.sampledDemeCount; ++i) {
        const TDeme& deme = *demes.sampledDemes[static_cast<std::size_t>(i)];
        const int genes = deme.sampleSize;
        // Genotypic data only know whole individuals: an unpaired last gene is not written.
        const int written = params.genotypic ? genes - genes % 2 : genes;
        table.samples.push_back({deme.name, table.genes, std::max(written, 0)});
        for (int j = 0; j < written; ++j) {
            table.alleles.resize(table.alleles.size() + static_cast<std::size_t>(table.sites), 0);
            int* row = table.alleles.data() + table.alleles.size() - static_cast<std::size_t>(table.sites);
            if (multiLocus) {
                copyMatrixRow(demes, matrixRow + j, table.sites, row);
            } else {
                copyLeaf(deme, j, table.sites, row);
            }
            ++table.genes;
        }
        matrixRow += std::max(genes, 0);
    }
    return table;
}

}  // namespace vandrel
