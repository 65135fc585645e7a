// Genepop files of the written genes.
#include "genetics/GenepopWriter.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <vector>

#include "genetics/TolvaneWriter.h"
#include "genetics/VcfWriter.h"
#include "genetics/WriterFormat.h"
#include "util/Log.h"
#include "util/OutputLedger.h"
#include "util/OutputPath.h"
#include "util/TException.h"

namespace vandrel {

using namespace writer_format;

namespace {

// Samples are scanned as one pool, so a site fixed for different alleles in two samples counts as
// variable. Since the scan stops at the first difference, `first` can be overwritten at each gene
// and still equal the first allele seen.
bool variable(const GeneTable& genes, int site) {
    int first = 0;
    bool seen = false;
    for (const GeneTable::Sample& sample : genes.samples) {
        for (int row = sample.first; row < sample.first + sample.count; ++row) {
            const int allele = genes.gene(row)[site];
            if (seen && allele != first) return true;
            first = allele;
            seen = true;
        }
    }
    return false;
}

// The sites written as loci: every one for marker data, the variable ones for sequence-like data.
std::vector<int> lociOf(const GeneTable& genes) {
    std::vector<int> sites;
    const bool markers = genes.dataType == MICROSAT || genes.dataType == STANDARD;
    for (int s = 0; s < genes.sites; ++s) {
        if (markers || variable(genes, s)) sites.push_back(s);
    }
    return sites;
}

// Every allele is coded before the first line, so that no file is left half written.
void checkCodes(const GeneTable& genes, const std::vector<int>& loci) {
    for (const GeneTable::Sample& sample : genes.samples) {
        for (int row = sample.first; row < sample.first + sample.count; ++row) {
            // The code is dropped here; the call is made for the exception it throws on an allele
            // that cannot be coded.
            for (int site : loci) genepopCode(genes.dataType, genes.gene(row)[site]);
        }
    }
}

}  // namespace

int genepopCode(int dataType, int allele) {
    // The shift by one keeps allele 0 off code 0, which Genepop reads as missing data: DNA alleles
    // 0 to 3 become 1 to 4.
    const int code = dataType == MICROSAT ? allele + genepopMicrosatOffset : allele + 1;
    // The last case covers microsatellites and the remaining types; its limit of 999 keeps a code
    // within the three digits writeGenepop pads to.
    const bool known = dataType == DNA                       ? allele >= 0 && allele <= 3
                       : dataType == RFLP || dataType == SNP ? allele == 0 || allele == 1
                                                             : code >= 1 && code <= 999;
    if (!known) {
        throw TException("Allele " + std::to_string(allele) + " has no Genepop code (1 to 999)!");
    }
    return code;
}

void writeGenepop(std::ostream& out, const GeneTable& genes) {
    const std::vector<int> loci = lociOf(genes);
    checkCodes(genes, loci);
    const int perLocus = genes.sites / std::max(genes.loci, 1);
    out << "Vandrel " << VANDREL_VERSION << ": " << genes.samples.size() << " samples, " << loci.size()
        << " loci\n";
    // Names count from 1: with 10 sites per locus, site 13 is written as locus2_4.
    for (int site : loci) out << "locus" << site / perLocus + 1 << '_' << site % perLocus + 1 << '\n';
    const auto code = [&](int row, int site) {
        // The width lasts for one output only, so it is set again for each allele; code 4 becomes
        // 004.
        out << std::setw(3) << std::setfill('0') << genepopCode(genes.dataType, genes.gene(row)[site]);
    };
    for (const GeneTable::Sample& sample : genes.samples) {
        const int ploidy = genes.genotypic ? 2 : 1;
        // Integer division leaves an unpaired last gene of genotypic data unwritten: 5 genes give
        // 2 individuals.
        const int individuals = sample.count / ploidy;
        if (individuals == 0) continue;
        out << "Pop\n";
        for (int n = 0; n < individuals; ++n) {
            out << vcfSampleName(sample.name, n + 1) << " ,";
            const int row = sample.first + ploidy * n;
            for (int site : loci) {
                out << ' ';
                code(row, site);
                // The second gene follows without a space, so codes 4 and 1 form the single
                // genotype 004001.
                if (ploidy == 2) code(row + 1, site);
            }
            out << '\n';
        }
    }
}

std::string genepopFileName(const GeneticOutputParameters& params) {
    const std::string name = tolvaneFileName(params);
    // Relies on the Tolvane name ending in a four-character extension, dot included, which is
    // replaced.
    return name.substr(0, name.size() - 4) + ".gen";
}

void writeGenepopFile(const GeneticOutputParameters& params, const GeneTable& genes, OutputLedger* ledger) {
    logStream() << "\n\t\tWriting Genepop output ...";
    const std::string name = genepopFileName(params);
    const std::string path = makeOutputPath(name, -1, -1);
    try {
        // Checking before writeRecorded lets the error name the path; writeGenepop repeats the
        // check for callers that pass their own stream.
        checkCodes(genes, lociOf(genes));
    } catch (const TException& error) {
        throw TException("File '" + path + "' is not written: " + error.message());
    }
    writeRecorded(ledger, path, name, [&](std::ostream& out) { writeGenepop(out, genes); });
    logStream() << " done!";
}

}  // namespace vandrel
