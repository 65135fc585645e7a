// VCF files of the written genes.
#include "genetics/VcfWriter.h"

#include <htslib/bgzf.h>
#include <htslib/tbx.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "genetics/TolvaneWriter.h"
#include "genetics/WriterFormat.h"
#include "util/Log.h"
#include "util/OutputFiles.h"
#include "util/OutputLedger.h"
#include "util/OutputPath.h"

namespace vandrel {

using namespace writer_format;

namespace {

// A stream buffer that hands what is written to an open BGZF file.
class BgzfBuffer : public std::streambuf {
public:
    // The whole array becomes the put area, so characters reach the BGZF file in large blocks. The
    // buffer neither closes the file nor writes out its remainder when destroyed; the user must
    // flush first and close afterwards.
    explicit BgzfBuffer(BGZF* file) : file_(file) { setp(buffer_, buffer_ + sizeof buffer_); }
    bool failed() const { return failed_; }

protected:
    // Called when the put area is full. Writing it out makes room for the pending character; an
    // eof argument means there is none to store, and not_eof then turns it into a value that
    // signals success.
    int_type overflow(int_type c) override {
        if (!writeOut()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return writeOut() ? 0 : -1; }

private:
    bool writeOut() {
        const std::ptrdiff_t pending = pptr() - pbase();
        // A short write sets a flag that is not cleared again, so every later call reports failure
        // too. The put area is reset in either case, which drops the characters that could not be
        // written.
        if (pending > 0 && bgzf_write(file_, pbase(), static_cast<std::size_t>(pending)) != pending)
            failed_ = true;
        setp(buffer_, buffer_ + sizeof buffer_);
        return !failed_;
    }

    BGZF* file_;
    char buffer_[1 << 16];
    bool failed_ = false;
};

std::string withoutBlanks(std::string name) {
    for (char& c : name) {
        // Sample names become columns of tab-separated text, where a tab inside a name would shift
        // all that follow. The cast matters because isspace is undefined for negative char values.
        if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// The rows of the written genes in VCF column order: sample by sample, gene by gene.
std::vector<int> rowsInOrder(const GeneTable& genes) {
    std::vector<int> rows;
    for (const GeneTable::Sample& sample : genes.samples) {
        // An unpaired last gene is dropped: 5 genes starting at row 10 give rows 10 to 13. This
        // must stay in step with forEachVcfSample, which names 5 / 2 = 2 individuals for them.
        const int count = genes.genotypic ? sample.count - sample.count % 2 : sample.count;
        for (int row = sample.first; row < sample.first + count; ++row) rows.push_back(row);
    }
    return rows;
}

// The letter of an allele: DNA bases as they are, the two states of RFLP and SNP as A and T.
char alleleLetter(int dataType, int allele) {
    if (dataType == DNA) return dnaLetter(allele);
    // '?' marks a state without a letter; writeRecord keeps such alleles out of ALT and writes
    // their genotype as missing.
    return allele == 0 ? 'A' : allele == 1 ? 'T' : '?';
}

int ancestralAllele(const GeneTable& genes, int site) {
    return static_cast<std::size_t>(site) < genes.ancestral.size()
               ? genes.ancestral[static_cast<std::size_t>(site)]
               : 0;
}

void writeRecord(std::ostream& out, const GeneTable& genes, const std::vector<int>& rows, int site,
                 std::vector<int>& present) {
    present.clear();
    for (int row : rows) present.push_back(genes.gene(row)[site]);
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    // A site where all written genes agree gets no record, even when their shared state differs
    // from the ancestral one.
    if (present.size() < 2) return;
    // REF is the ancestral state; ALT lists the other states the genes carry, in code order.
    const int ancestral = ancestralAllele(genes, site);
    // The place in this list is the genotype number, so the ancestral state must come first even
    // if no gene carries it. With ancestral 0 and genes carrying 1 and 2, the order is 0, 1, 2 and
    // the genes are coded 1 and 2.
    std::vector<int> order{ancestral};
    for (int allele : present) {
        if (allele != ancestral && alleleLetter(genes.dataType, allele) != '?') order.push_back(allele);
    }
    // writeVcf returns before calling this when perLocus would be 0, so the divisions below are
    // defined. With 20 sites in 2 loci, site 13 becomes locus2, position 4.
    const int perLocus = genes.sites / std::max(genes.loci, 1);
    out << "locus" << site / perLocus + 1 << '\t' << site % perLocus + 1 << "\t.\t"
        << alleleLetter(genes.dataType, ancestral) << '\t';
    for (std::size_t k = 1; k < order.size(); ++k)
        out << (k > 1 ? "," : "") << alleleLetter(genes.dataType, order[k]);
    out << "\t.\tPASS\t.\tGT";
    const auto code = [&](int row) -> std::string {
        const int allele = genes.gene(row)[site];
        const auto at = std::find(order.begin(), order.end(), allele);
        // An allele left out of the list has no number and becomes the missing value ".".
        return at == order.end() ? "." : std::to_string(at - order.begin());
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!genes.genotypic) {
            out << '\t' << code(rows[k]);
        } else if (k % 2 == 0) {
            // rows[k + 1] exists because rowsInOrder adds an even number of rows per sample, which
            // also keeps a pair from spanning two samples.
            out << '\t' << code(rows[k]) << '|' << code(rows[k + 1]);
        }
    }
    out << '\n';
}

// Calls `visit(name, sample)` for every VCF sample in column order.
template <class Visit>
void forEachVcfSample(const GeneTable& genes, Visit visit) {
    // The VCF header and the population file both take their names from this walk, so they agree
    // in spelling and order.
    for (const GeneTable::Sample& sample : genes.samples) {
        const int count = genes.genotypic ? sample.count / 2 : sample.count;
        for (int n = 1; n <= count; ++n) visit(vcfSampleName(sample.name, n), sample);
    }
}

std::string replaceExtension(const std::string& name, const std::string& extension) {
    // Expects a name ending in a four-character extension, as tolvaneFileName gives: "x_1-1.arp"
    // becomes "x_1-1.vcf".
    return name.substr(0, name.size() - 4) + extension;
}

void writeCompressed(const std::string& path, const std::string& name, const GeneTable& genes,
                     OutputLedger* ledger) {
    BGZF* file = path.empty() ? nullptr : bgzf_open(path.c_str(), "w");
    if (file == nullptr) {
        if (ledger) ledger->notOpened(path, name);
        return;
    }
    noteOutputFile(path);
    bool written = false;
    {
        // The inner block destroys the stream and its buffer before the BGZF file is closed. The
        // flush has to precede the success test, since the last characters may still be waiting
        // and their write can fail.
        BgzfBuffer buffer(file);
        std::ostream out(&buffer);
        useClassicLocale(out);
        writeVcf(out, genes);
        out.flush();
        written = out.good() && !buffer.failed();
    }
    // The close stands first in the condition so that it runs even after a failed write. It can
    // fail as well, and the file then counts as incomplete.
    written = bgzf_close(file) == 0 && written;
    if (ledger) ledger->note(path, written ? FileOutcome::Complete : FileOutcome::Incomplete);
    if (!written) return;
    const std::string index = path + ".tbi";
    noteOutputFile(index);
    // The index is built by reading the closed file back, and only if it is complete. It needs
    // records grouped by contig with rising positions, which writeVcf provides by going through
    // the sites in order. The 0 selects the TBI format, matching the name given above.
    const bool indexed = tbx_index_build(path.c_str(), 0, &tbx_conf_vcf) == 0;
    if (ledger) ledger->note(index, indexed ? FileOutcome::Complete : FileOutcome::Incomplete);
}

}  // namespace

bool vcfHoldsDataType(int dataType) {
    // Microsatellite and standard alleles are turned away here, because alleleLetter knows only
    // bases and two-state sites.
    return dataType == DNA || dataType == RFLP || dataType == SNP;
}

std::string vcfSampleName(const std::string& sample, int number) {
    return withoutBlanks(sample) + "_" + std::to_string(number);
}

void writeVcf(std::ostream& out, const GeneTable& genes) {
    const int loci = std::max(genes.loci, 1);
    const int perLocus = genes.sites / loci;
    out << "##fileformat=VCFv4.2\n"
        << "##source=Vandrel " << VANDREL_VERSION << "\n";
    for (int locus = 1; locus <= loci; ++locus)
        out << "##contig=<ID=locus" << locus << ",length=" << perLocus << ">\n";
    if (genes.dataType != DNA) {
        out << "##states=A is the ancestral state 0 and T the derived state 1 of every site\n";
    }
    out << "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
        << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    forEachVcfSample(genes, [&](const std::string& name, const GeneTable::Sample&) { out << '\t' << name; });
    out << '\n';
    // Without sites the file ends after its header, which also keeps writeRecord from dividing by
    // zero.
    if (perLocus == 0) return;
    const std::vector<int> rows = rowsInOrder(genes);
    // One scratch vector serves all sites, so its memory is reused instead of being allocated for
    // each record.
    std::vector<int> present;
    for (int site = 0; site < genes.sites; ++site) writeRecord(out, genes, rows, site, present);
}

void writeVcfPopulations(std::ostream& out, const GeneTable& genes) {
    // plink2 reads the header as naming a categorical phenotype POP (--pheno, then --fst POP).
    out << "#IID\tPOP\n";
    forEachVcfSample(genes, [&](const std::string& name, const GeneTable::Sample& sample) {
        out << name << '\t' << withoutBlanks(sample.name) << '\n';
    });
}

std::string vcfFileName(const GeneticOutputParameters& params, VcfCompression compression) {
    return replaceExtension(tolvaneFileName(params),
                            compression == VcfCompression::Bgzip ? ".vcf.gz" : ".vcf");
}

std::string vcfPopulationFileName(const GeneticOutputParameters& params) {
    return replaceExtension(tolvaneFileName(params), "_pops.txt");
}

void writeVcfFiles(const GeneticOutputParameters& params, const GeneTable& genes, VcfCompression compression,
                   OutputLedger* ledger) {
    // Leaves before logging or naming anything, so an unsupported data type produces neither a VCF
    // nor a population file.
    if (!vcfHoldsDataType(genes.dataType)) return;
    logStream() << "\n\t\tWriting VCF output ...";
    const std::string name = vcfFileName(params, compression);
    const std::string path = makeOutputPath(name, -1, -1);
    if (compression == VcfCompression::Bgzip) {
        writeCompressed(path, name, genes, ledger);
    } else {
        writeRecorded(ledger, path, name, [&](std::ostream& out) { writeVcf(out, genes); });
    }
    const std::string populations = vcfPopulationFileName(params);
    const std::string populationPath = makeOutputPath(populations, -1, -1);
    // The population list is written whatever became of the VCF file; the ledger is handed each
    // file separately.
    writeRecorded(ledger, populationPath, populations,
                  [&](std::ostream& out) { writeVcfPopulations(out, genes); });
    logStream() << " done!";
}

}  // namespace vandrel
