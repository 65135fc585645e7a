// Tolvane project files and their batch list.
#include "genetics/TolvaneWriter.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iomanip>
#include <vector>

#include "genetics/WriterFormat.h"
#include "util/Log.h"
#include "util/OutputLedger.h"
#include "util/OutputPath.h"

namespace vandrel {

using namespace writer_format;

namespace {

// Turns one replicate of simulated samples into a text project, written front to back: commented
// header, profile, one block per non-empty deme, then the grouping of those demes.
// writeTolvaneProject sets that order and bundles its inputs in a GeneSource, which hides whether
// alleles come from tree leaves or from the haplotype matrix. A row counter passed by reference
// through writeSample keeps matrix rows in step with the demes, so demes must be visited in
// collection order. The file-level function wraps this in opening, closing and the batch entry.
void writeDataTypeComment(std::ostream& out, const GeneticOutputParameters& params,
                          const MutationState& mutations) {
    out << "\n#Data type: ";
    switch (params.dataType) {
        case MICROSAT:
            out << "MICROSAT";
            // A range of 0 stands for no constraint. Otherwise the stored bounds are shifted
            // before printing, so a lowest of -5 and a highest of 4 appear as [9995;10004].
            if (params.microsatRange != 0) {
                // The comment shows the bounds around 10000 although the alleles are written around
                // 50000; readers of older files rely on both.
                out << " (Range constraint : " << params.microsatRange << " ["
                    << mutations.microsatLowest + 10000 << ";" << mutations.microsatHighest + 10000 << "])\n";
            } else {
                out << " (No range constraint)\n";
            }
            break;
        case RFLP:
            out << "RFLP\n";
            break;
        case DNA:
            // The precision deliberately stays at 3 for the rest of the file (rates below included).
            out << "DNA (Transition rate=" << std::setprecision(3) << params.transitionFraction * 100.0f
                << "%)\n";
            break;
        case STANDARD:
            out << "STANDARD\n";
            break;
        case SNP:
            out << "SNP"
                << " Minimum Frequency = " << params.snpMinFreq
                << " (within Sample = " << params.snpMinFreqInSample << ")\n";
            break;
        default:
            out << "\n";
            break;
    }
}

void writeHeader(std::ostream& out, const GeneticOutputParameters& params, const TDemeCollection& demes,
                 const MutationState& mutations) {
    out << "#Tolvane input file written by the simulation program Korvath\n\n";
    out << "#" << params.demographicSimulation << ". of " << params.demographicSimulations
        << " Demographic simulation\n";
    out << "#" << params.replicate << ". of " << params.replicates << " Genetic simulation\n\n";
    // The cut at 2 has to agree with GeneSource::multiLocus(), which switches to the haplotype
    // matrix above 1.
    out << (params.independentLoci < 2 ? "#Multilocus: no\n\n" : "#Multilocus: yes\n\n");
    out << "#Simulation parameters:\n"
        << "#======================\n"
        << "\n#Deme sizes\n"
        << "\n#Sample sizes\n";
    // Demes with a sample size of 0 are listed here too, although they get no sample block and are
    // not counted in NbSamples.
    for (int i = 0; i < demes.sampledDemeCount; ++i) {
        const TDeme& deme = *demes.sampledDemes[static_cast<std::size_t>(i)];
        out << "#Location " << deme.name << "\t" << deme.sampleSize << "\n";
    }
    writeDataTypeComment(out, params, mutations);
    out << "\n#Mutation rate per generation : " << params.mutationRate
        << "\n#Number of linked loci        : " << params.linkedLoci
        << "\n#Number of independant loci   : " << params.independentLoci
        << "\n#Gamma parameter              : " << params.gammaA << "\n\n";
}

void writeProfile(std::ostream& out, const GeneticOutputParameters& params, const TDemeCollection& demes) {
    int nonEmpty = 0;
    for (int i = 0; i < demes.sampledDemeCount; ++i) {
        // NbSamples must equal the number of blocks that follow, so this applies the same
        // zero-size test as the loop in writeTolvaneProject. Sizes 10, 0 and 8 give 2.
        if (demes.sampledDemes[static_cast<std::size_t>(i)]->sampleSize != 0) ++nonEmpty;
    }
    out << "\n[Profile]\n"
        << "\tTitle=\"A series of simulated samples\"\n"
        << "\tNbSamples=" << nonEmpty << "\n"
        << "\n";
    out << (params.genotypic ? "\tGenotypicData=1\n" : "\tGenotypicData=0\n") << "\tGameticPhase=1\n";
    out << "\tRecessiveData=0\n"
        << "\tDataType=";
    switch (params.dataType) {
        case MICROSAT:
            out << "MICROSAT\n"
                << "\tLocusSeparator=WHITESPACE\n";
            break;
        case RFLP:
            out << "RFLP\n"
                << "\tLocusSeparator=WHITESPACE\n";
            break;
        case DNA:
            out << "DNA\n"
                << "\tLocusSeparator=NONE\n";
            break;
        default:  // STANDARD, and SNP, which Tolvane reads as standard data
            out << "STANDARD\n"
                << "\tLocusSeparator=WHITESPACE\n";
            break;
    }
    out << "\tMissingData='?'\n"
        << "\n[Data]\n"
        << "\t[[Samples]]\n\n";
}

// Where the alleles and hit counts of the replicate are: the leaves and the last pass for one locus,
// the haplotype matrix for several.
struct GeneSource {
    // These are references, not copies: a GeneSource is only usable while the arguments of
    // writeTolvaneProject live.
    const GeneticOutputParameters& params;
    const TDemeCollection& demes;
    const MutationState& mutations;

    bool multiLocus() const { return params.independentLoci > 1; }
    int siteTotal() const {
        // Three independent loci with ten linked sites each make 30 columns; with a single locus
        // the linked sites are all there is.
        return multiLocus() ? params.independentLoci * params.linkedLoci : params.linkedLoci;
    }
    int hits(int site) const {
        if (multiLocus()) {
            if (demes.haplotypeMatrix.empty()) return 0;
            // Row 0 of the matrix holds the hit counts, not a gene, which is why
            // writeTolvaneProject starts reading genes at row 1. Sites beyond the stored row count
            // as 0 hits.
            const std::vector<int>& row = demes.haplotypeMatrix.front();
            return site < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(site)] : 0;
        }
        return site < mutations.hitsPerSite.count() ? mutations.hitsPerSite[site] : 0;
    }
};

void writeGeneAlleles(std::ostream& out, const GeneSource& source, const TDeme& deme, int gene,
                      int matrixRow) {
    // Both positions are passed, but only one is used: matrixRow with several loci, the gene's
    // index within its deme with one.
    const int dataType = source.params.dataType;
    if (source.multiLocus()) {
        // A missing row writes no alleles. The caller has already written the label and still ends
        // the line, so the number of lines stays as announced.
        if (matrixRow >= static_cast<int>(source.demes.haplotypeMatrix.size())) return;
        const std::vector<int>& row = source.demes.haplotypeMatrix[static_cast<std::size_t>(matrixRow)];
        const int r = source.params.linkedLoci;
        const int sites = std::min(source.siteTotal(), static_cast<int>(row.size()));
        for (int s = 0; s < sites; ++s) {
            writeAllele(out, dataType, row[static_cast<std::size_t>(s)], true);
            // A blank closes each block of linked sites, the last one included: with r = 2 and
            // four sites it follows sites 2 and 4.
            if (r > 0 && (s + 1) % r == 0) out << ' ';
        }
        return;
    }
    // The index is checked against the list's capacity before it is read; an empty slot or a leaf
    // without alleles then ends the gene with nothing written.
    if (gene >= deme.sampledLineages.capacity) return;
    const TNode* leaf = deme.sampledLineages[gene];
    if (leaf == nullptr || !leaf->alleles) return;
    // The shortest of the three lengths wins, so a leaf that holds fewer alleles than the
    // parameters announce is not read past its end.
    const int sites = std::min({source.siteTotal(), leaf->siteCount, leaf->alleles->count()});
    for (int s = 0; s < sites; ++s) writeAllele(out, dataType, (*leaf->alleles)[s], true);
}

// Writes the sample of one deme; `matrixRow` is the next unread row of the haplotype matrix and moves
// past every gene of the sample, written or not.
void writeSample(std::ostream& out, const GeneSource& source, const TDeme& deme, int position,
                 int& matrixRow) {
    const GeneticOutputParameters& params = source.params;
    const int genes = deme.sampleSize;
    // Genotypic data only knows whole individuals; an unpaired last gene cannot be written.
    const int written = params.genotypic ? genes - genes % 2 : genes;
    if (written < genes) {
        logStream() << "\n\t\tWARNING: sample '" << deme.name << "' has an odd number of genes; gene "
                    << genes << " is left out of the genotypic data!";
    }

    out << "\t\tSampleName=\"" << deme.name << "\"\n"
        << "\t\tSampleSize=" << (params.genotypic ? genes / 2 : genes) << "\n\t\tSampleData= {\n";

    // The 5 covers the underscore and the four characters of " 1  ". For position 3 and 12 genes
    // the width is 1 + 2 + 5 = 8, exactly the length of "3_12 1  "; shorter labels are padded on
    // the left so that the alleles line up.
    const int width = digitCount(position) + digitCount(genes) + 5;
    const int sites = source.siteTotal();
    out << "#Number of mutation hits per site\n";
    // At width 7 the difference is -1. Without max the cast to an unsigned size would ask for an
    // enormous string.
    out << "#Sites" << std::string(static_cast<std::size_t>(std::max(width - 8, 0)), ' ');
    for (int s = 1; s <= sites; ++s) out << std::setw(7) << s;
    out << "\n";
    out << "#Hits" << std::string(static_cast<std::size_t>(std::max(width - 7, 0)), ' ');
    for (int s = 0; s < sites; ++s) out << std::setw(7) << source.hits(s);
    out << "\n";

    for (int j = 0; j < written; ++j) {
        std::string label;
        if (!params.genotypic) {
            // Haploid samples number every gene, and each line stands for one copy.
            label = std::to_string(position) + "_" + std::to_string(j + 1) + " 1  ";
        } else if (j % 2 == 0) {
            // Only the first gene of a pair carries a label, numbered by individual: j = 0 gives 1
            // and j = 2 gives 2. The second keeps an empty label, which setw fills with blanks so
            // its alleles sit under those of the first.
            label = std::to_string(position) + "_" + std::to_string(j / 2 + 1) + " 1  ";
        }
        out << std::setw(width) << label;
        writeGeneAlleles(out, source, deme, j, matrixRow + j);
        out << "\n";
    }
    // This advances by all genes, not by those written. If 6 of 7 were written and the counter
    // moved by 6, the next deme would start on the unpaired gene of this one.
    matrixRow += genes;
    out << "\n}\n";
}

void writeGroup(std::ostream& out, const TDemeCollection& demes, int from, int to) {
    // The range includes `from` and excludes `to`. Empty demes are left out because no sample
    // block bears their name.
    out << "\n\tGroup={";
    for (int i = from; i < to; ++i) {
        const TDeme& deme = *demes.sampledDemes[static_cast<std::size_t>(i)];
        if (deme.sampleSize != 0) out << "\n\t   \"" << deme.name << "\"";
    }
    out << "\n\t}\n";
}

void writeStructure(std::ostream& out, const TDemeCollection& demes) {
    out << "\n[[Structure]]\n"
        << "\n\tStructureName=\"Simulated data\"";
    const int count = demes.sampledDemeCount;
    auto nameOf = [&demes](int i) -> const std::string& {
        return demes.sampledDemes[static_cast<std::size_t>(i)]->name;
    };
    // The first name alone decides whether groups are used. The count is tested first because
    // nameOf(0) must not be called on an empty list.
    if (count == 0 || nameOf(0).empty() || nameOf(0)[0] != '$') {
        out << "\n\tNbGroups=1";
        writeGroup(out, demes, 0, count);
        return;
    }
    std::vector<int> group(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) group[static_cast<std::size_t>(i)] = sampleGroupNumber(nameOf(i));
    int groups = 1;
    // Groups are runs of equal neighbours, not distinct numbers: 1, 1, 2, 1 makes three. The
    // writing loop below splits in the same way, so NbGroups matches the groups written. Names
    // without a valid number share -1 and form runs as well.
    for (int i = 1; i < count; ++i) {
        if (group[static_cast<std::size_t>(i)] != group[static_cast<std::size_t>(i - 1)]) ++groups;
    }
    out << "\n\tNbGroups=" << groups;
    int start = 0;
    // The loop goes one step past the last deme so that the final run is written too; testing i ==
    // count first keeps group[i] from being read there.
    for (int i = 1; i <= count; ++i) {
        if (i == count || group[static_cast<std::size_t>(i)] != group[static_cast<std::size_t>(start)]) {
            writeGroup(out, demes, start, i);
            start = i;
        }
    }
}

}  // namespace

std::string tolvaneFileName(const GeneticOutputParameters& params) {
    // The VCF names are made by cutting the last four characters off this one, so the extension
    // has to stay four characters long.
    return params.baseName + "_" + zeroPadded(params.demographicSimulation, params.demographicSimulations) +
           "-" + zeroPadded(params.replicate, params.replicates) + ".arp";
}

int sampleGroupNumber(const std::string& name) {
    if (name.empty() || name[0] != '$') return -1;
    const std::size_t underscore = name.find('_');
    if (underscore == std::string::npos) return -1;
    const char* first = name.data() + 1;
    const char* last = name.data() + underscore;
    int value = 0;
    // "$12_north" gives 12. Text such as "$12a_x" stops before the underscore and is rejected, as
    // are an empty number and one too large for int. A minus sign is accepted, so "$-3_x" gives
    // -3.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return -1;
    return value;
}

void writeTolvaneProject(std::ostream& out, const GeneticOutputParameters& params,
                         const TDemeCollection& demes, const MutationState& mutations) {
    useClassicLocale(out);
    // The DNA comment changes the precision for the rest of the file only.
    const std::streamsize precision = out.precision();
    writeHeader(out, params, demes, mutations);
    writeProfile(out, params, demes);

    const GeneSource source{params, demes, mutations};
    int matrixRow = 1;
    for (int i = 0; i < demes.sampledDemeCount; ++i) {
        const TDeme& deme = *demes.sampledDemes[static_cast<std::size_t>(i)];
        // An empty deme owns no matrix rows, so the counter stays where it is. Its position is
        // still used up: sizes 5, 0 and 5 label their genes 1_ and 3_.
        if (deme.sampleSize == 0) continue;
        writeSample(out, source, deme, i + 1, matrixRow);
    }
    writeStructure(out, demes);
    out.precision(precision);
}

int writeTolvaneProjectFile(const GeneticOutputParameters& params, const TDemeCollection& demes,
                            std::ostream& batch, const MutationState& mutations, OutputLedger* ledger) {
    logStream() << "\n\t\tWritting Tolvane oputput ...";
    const std::string path = makeOutputPath(tolvaneFileName(params), -1, -1);
    {
        std::ofstream file = openRecorded(ledger, path, tolvaneFileName(params));
        if (file) writeTolvaneProject(file, params, demes, mutations);
        // This runs whether or not the file opened. The enclosing block then ends the stream's
        // life before the batch list is touched.
        closeRecorded(ledger, file, path);
    }
    logStream() << " done!";
    // The list names the file even when it could not be created, so a missing replicate shows up in
    // Tolvane rather than being skipped unnoticed.
    const std::string name = tolvaneFileName(params);
    useClassicLocale(batch);
    // Only the part after the last slash or backslash is listed. Without either, npos + 1 wraps to
    // 0 and the whole name is kept.
    batch << name.substr(name.find_last_of("/\\") + 1) << "\n";
    return 1;
}

}  // namespace vandrel
