// Names and values of the statistics' columns.
#include "genetics/StatisticsColumns.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vandrel {

namespace {

// A count over the genes, which a sample without genes does not have.
double counted(const SampleStatistics& sample, int count) {
    // NaN ends up as "NA" in statisticText, so a sample without genes shows n as 0 but its
    // haplotypes and S as missing.
    return sample.genes > 0 ? double(count) : std::numeric_limits<double>::quiet_NaN();
}

// The order of the table below is the column order within each block.
struct Statistic {
    const char* name;
    double (*value)(const SampleStatistics&);
    bool microsatOnly;
    bool pooledOnly;  // Tajima's D, for DNA and SNP
};

const Statistic statistics[] = {
    {"n", [](const SampleStatistics& s) { return double(s.genes); }, false, false},
    {"haplotypes", [](const SampleStatistics& s) { return counted(s, s.haplotypes); }, false, false},
    {"S", [](const SampleStatistics& s) { return counted(s, s.segregatingSites); }, false, false},
    {"pi", [](const SampleStatistics& s) { return s.pairwiseDifferences; }, false, false},
    {"H", [](const SampleStatistics& s) { return s.haplotypeDiversity; }, false, false},
    {"alleles", [](const SampleStatistics& s) { return s.meanAlleles; }, true, false},
    {"geneDiversity", [](const SampleStatistics& s) { return s.meanGeneDiversity; }, true, false},
    {"sizeVariance", [](const SampleStatistics& s) { return s.meanSizeVariance; }, true, false},
    {"TajimaD", [](const SampleStatistics& s) { return s.tajimaD; }, false, true},
};

// `pooled` tells whether the column is for all samples together; a pooledOnly statistic gets no
// column per sample.
bool applies(const Statistic& statistic, int dataType, bool pooled) {
    if (statistic.microsatOnly && dataType != MICROSAT) return false;
    if (statistic.pooledOnly) return pooled && (dataType == DNA || dataType == SNP);
    return true;
}

// Names and values both go through this walk, which keeps header and rows aligned. Index -1 stands
// for the pooled sample, whose block comes first. DNA with two samples gives 6 pooled columns,
// then 5 for each sample, 16 before the pair columns.
template <class Visit>
void forEachColumn(int dataType, int sampleCount, Visit visit) {
    for (const Statistic& s : statistics) {
        if (applies(s, dataType, true)) visit(s, -1);
    }
    for (int sample = 0; sample < sampleCount; ++sample) {
        for (const Statistic& s : statistics) {
            if (applies(s, dataType, false)) visit(s, sample);
        }
    }
}

// The pair columns, one block per estimator: F_ST, Weir and Cockerham's theta, and for
// microsatellites Slatkin's R_ST.
std::vector<const char*> pairEstimators(int dataType) {
    // This order has to match the order of the pair loops in writeStatistics.
    if (dataType == MICROSAT) return {"Fst", "WCFst", "Rst"};
    return {"Fst", "WCFst"};
}

}  // namespace

// to_chars gives the shortest text that reads back as the same double, whatever the locale; 32
// characters hold even the longest. It writes no terminating zero, so the string is built up to
// result.ptr.
std::string statisticText(double value) {
    if (std::isnan(value)) return "NA";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    return std::string(text, result.ptr);
}

std::vector<std::string> statisticsColumns(int dataType, const std::vector<std::string>& sampleLabels) {
    std::vector<std::string> names;
    forEachColumn(dataType, static_cast<int>(sampleLabels.size()), [&](const Statistic& s, int sample) {
        // The parentheses make "_" + label a std::string first; two plain character pointers could
        // not be added.
        names.push_back(sample < 0 ? s.name
                                   : s.name + ("_" + sampleLabels[static_cast<std::size_t>(sample)]));
    });
    for (const char* estimator : pairEstimators(dataType)) {
        // Each unordered pair appears once, the earlier sample first: A, B, C give A_B, A_C, B_C.
        for (std::size_t i = 0; i < sampleLabels.size(); ++i) {
            for (std::size_t j = i + 1; j < sampleLabels.size(); ++j) {
                names.push_back(estimator + ("_" + sampleLabels[i]) + "_" + sampleLabels[j]);
            }
        }
    }
    return names;
}

// Every value brings its own leading tab and no line end is written, so the caller starts and
// finishes the row. To match the header, stats.samples must follow the labels in number and order,
// and each pair vector must hold its n(n-1)/2 values in the order of statisticsColumns.
void writeStatistics(std::ostream& out, int dataType, const ReplicateStatistics& stats) {
    forEachColumn(dataType, static_cast<int>(stats.samples.size()), [&](const Statistic& s, int sample) {
        const SampleStatistics& of =
            sample < 0 ? stats.pooled : stats.samples[static_cast<std::size_t>(sample)];
        out << '\t' << statisticText(s.value(of));
    });
    for (double fst : stats.pairFst) out << '\t' << statisticText(fst);
    for (double theta : stats.pairWcFst) out << '\t' << statisticText(theta);
    if (dataType == MICROSAT) {
        for (double rst : stats.pairRst) out << '\t' << statisticText(rst);
    }
}

}  // namespace vandrel
