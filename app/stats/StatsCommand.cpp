// The command line of vandrel-stats and the one row it writes.
#include "app/stats/StatsCommand.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <locale>
#include <map>
#include <sstream>

#include "app/CommandLine.h"
#include "app/stats/ObservedData.h"
#include "core/SumStatsTable.h"
#include "genetics/GeneticParameters.h"
#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel::stats {

namespace {

// Computes summary statistics for observed genetic data and writes them as a tab-separated header
// and one row. runStats fills an Options from the command line and hands it to run, which reads
// the sample names, picks a reader by format, settles the data type and builds the gene table that
// the statistics writers need. Errors in run travel as exceptions up to runStats, which prints
// them and returns 1.
enum class Format { Guess, Arp, Vcf, Genepop };

// The size test must come first: for a.vcf and .vcf.gz the unsigned difference 5 - 7 would wrap
// round and compare would throw.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Case counts: obs.vcf.gz is a VCF, but obs.VCF and a bare obs.gz match no ending and throw.
Format formatOf(const std::string& input) {
    if (endsWith(input, ".arp")) return Format::Arp;
    if (endsWith(input, ".vcf") || endsWith(input, ".vcf.gz") || endsWith(input, ".bcf")) return Format::Vcf;
    if (endsWith(input, ".gen")) return Format::Genepop;
    throw TException(
        "The format of '" + input +
        "' does not follow from its extension (.arp, .vcf, .vcf.gz, .bcf, .gen): give --format!");
}

std::string load(const std::string& fileName) {
    try {
        return loadTextFile(fileName);
    } catch (const TextFileError&) {
        throw TException("File '" + fileName + "' could not be opened!");
    }
}

// A negative dataType, Format::Guess and an empty string each mean that the option was not given.
struct Options {
    std::string samples, map, output, input;
    int dataType = -1;
    Format format = Format::Guess;
};

void run(const Options& options) {
    const std::vector<SampleName> names = readSampleNames(load(options.samples), options.samples);
    const Format format = options.format == Format::Guess ? formatOf(options.input) : options.format;
    ObservedData data;
    int defaultType = MICROSAT;
    switch (format) {
        case Format::Arp:
            data = readArp(load(options.input), options.input);
            break;
        case Format::Genepop:
            data = readGenepop(load(options.input), options.input);
            break;
        default:
            if (options.map.empty())
                throw TException("A VCF file needs --map: which sample each VCF sample belongs to!");
            // The reader gets the file's name, not its text, because htslib opens plain,
            // compressed and binary files itself. Alleles become sequence lengths only when
            // MICROSAT was asked for by option; otherwise they stay allele numbers.
            data = readVcf(options.input, load(options.map), options.map, options.dataType == MICROSAT);
            defaultType = SNP;
            break;
    }
    // The option outranks what the file says, and that outranks the format's default: a Genepop
    // file with neither ends up as MICROSAT.
    const int dataType = options.dataType >= 0 ? options.dataType
                         : data.dataType >= 0  ? data.dataType
                                               : defaultType;
    const GeneTable genes = geneTableOf(data, names, options.samples, dataType);
    std::ostringstream header, row;
    // A new stream takes the global locale; the classic one keeps the decimal point a point and
    // leaves digits ungrouped.
    header.imbue(std::locale::classic());
    row.imbue(std::locale::classic());
    // Header and row need the same type and the same names in the same order, or values would
    // stand under the wrong column.
    writeStatisticsHeader(header, dataType, sampleNamesOf(names));
    writeStatisticsRow(row, dataType, sampleNamesOf(names), genes);
    // The columns are written each after a tab; a table of its own starts without one.
    const std::string text = header.str().substr(1) + "\n" + row.str().substr(1) + "\n";
    if (options.output.empty()) {
        std::cout << text << std::flush;
        return;
    }
    // Opening empties an existing file, so it waits until the statistics have succeeded.
    std::ofstream out(options.output, std::ios::out | std::ios::trunc);
    if (!out) throw TException("File '" + options.output + "' could not be opened!");
    out << text;
    // close writes out what is still buffered, so a full disk may show in the stream only after
    // it.
    out.close();
    if (!out) throw TException("File '" + options.output + "' could not be written!");
}

}  // namespace

std::vector<std::string> sampleNamesOf(const std::vector<SampleName>& names) {
    std::vector<std::string> plain;
    for (const SampleName& name : names) plain.push_back(name.name);
    return plain;
}

int runStats(int argc, const char* const* argv) {
    CLI::App app{
        "Writes the summary statistics of vandrel-batch --sumstats for observed genetic data: a header "
        "line and one row."};
    app.name("vandrel-stats");
    app.set_version_flag("--version", std::string("vandrel-stats ") + VANDREL_VERSION);
    Options options;
    app.add_option("INPUT", options.input, "The observed data: .arp, .vcf, .vcf.gz, .bcf or .gen")
        ->required();
    app.add_option("--samples", options.samples, "The project's genetic sample file (the table's samples)")
        ->required()
        ->option_text("FILE");
    app.add_option("--map", options.map, "VCF input: lines 'VCF-sample sample-name'")->option_text("FILE");
    const std::map<std::string, int> types{
        {"DNA", DNA}, {"RFLP", RFLP}, {"MICROSAT", MICROSAT}, {"STANDARD", STANDARD}, {"SNP", SNP}};
    app.add_option(
           "--data-type", options.dataType,
           "DNA, RFLP, MICROSAT, STANDARD or SNP (default: what the file says; VCF SNP, Genepop MICROSAT)")
        ->transform(CLI::CheckedTransformer(types, CLI::ignore_case));
    // Guess has no word here, so only leaving the option out leads to it.
    const std::map<std::string, Format> formats{
        {"arp", Format::Arp}, {"vcf", Format::Vcf}, {"genepop", Format::Genepop}};
    app.add_option("--format", options.format, "arp, vcf or genepop (default: from the extension)")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
    app.add_option("-o,--output", options.output, "Write to FILE instead of standard output")
        ->option_text("FILE");
    if (const auto status = parseCommandLine(app, argc, argv, 2)) return *status;
    try {
        run(options);
    } catch (const TException& e) {
        std::cerr << "ERROR: " << e.message() << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "ERROR: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace vandrel::stats
