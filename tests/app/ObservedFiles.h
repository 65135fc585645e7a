// Observed data written by the tests: the genes of a sample set as a VCF file with its sample map and
// as a Genepop file, so that vandrel-stats can read the same genes in every format.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/stats/ObservedData.h"

namespace vandrel::test {

// The distinct alleles of a site over every gene, ascending, missing ones left out.
inline std::vector<int> siteAlleles(const stats::ObservedData& data, std::size_t site) {
    std::vector<int> alleles;
    for (const auto& sample : data.samples) {
        for (const auto& gene : sample.genes) {
            if (gene[site] != GeneTable::missing) alleles.push_back(gene[site]);
        }
    }
    std::sort(alleles.begin(), alleles.end());
    alleles.erase(std::unique(alleles.begin(), alleles.end()), alleles.end());
    return alleles;
}

inline std::size_t siteCount(const stats::ObservedData& data) {
    return data.samples.empty() || data.samples[0].genes.empty() ? 0 : data.samples[0].genes[0].size();
}

// Individuals of `ploidy` consecutive genes, named "<sample>_<k>".
struct Individual {
    std::string id;
    const stats::ObservedSample* sample;
    std::size_t first;
};
inline std::vector<Individual> individualsOf(const stats::ObservedData& data, int ploidy) {
    std::vector<Individual> individuals;
    for (const auto& sample : data.samples) {
        for (std::size_t g = 0; g + static_cast<std::size_t>(ploidy) <= sample.genes.size();
             g += static_cast<std::size_t>(ploidy))
            individuals.push_back(
                {sample.name + "_" + std::to_string(g / static_cast<std::size_t>(ploidy) + 1), &sample, g});
    }
    return individuals;
}

// One record per site; an allele of a site is spelt as (allele - the site's smallest + 1) bases, so
// that a reader that takes sizes from lengths sees the sizes shifted by a constant.
inline std::string vcfText(const stats::ObservedData& data, int ploidy) {
    std::ostringstream out;
    out << "##fileformat=VCFv4.2\n##contig=<ID=1>\n"
        << "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
        << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    const std::vector<Individual> individuals = individualsOf(data, ploidy);
    for (const Individual& i : individuals) out << '\t' << i.id;
    out << '\n';
    for (std::size_t s = 0; s < siteCount(data); ++s) {
        const std::vector<int> alleles = siteAlleles(data, s);
        const auto spelt = [&](std::size_t k) {
            return std::string(static_cast<std::size_t>(alleles[k] - alleles[0] + 1), "ACGT"[s % 4]);
        };
        out << "1\t" << s + 1 << "\t.\t" << spelt(0) << '\t';
        for (std::size_t k = 1; k < alleles.size(); ++k) out << (k > 1 ? "," : "") << spelt(k);
        out << (alleles.size() < 2 ? "." : "") << "\t.\tPASS\t.\tGT";
        for (const Individual& i : individuals) {
            out << '\t';
            for (int c = 0; c < ploidy; ++c) {
                const int allele = i.sample->genes[i.first + static_cast<std::size_t>(c)][s];
                if (c > 0) out << '|';
                if (allele == GeneTable::missing) {
                    out << '.';
                } else {
                    out << std::lower_bound(alleles.begin(), alleles.end(), allele) - alleles.begin();
                }
            }
        }
        out << '\n';
    }
    return out.str();
}

inline std::string sampleMapText(const stats::ObservedData& data, int ploidy) {
    std::string text = "# VCF sample, sample\n";
    for (const Individual& i : individualsOf(data, ploidy)) text += i.id + "\t" + i.sample->name + "\n";
    return text;
}

// Alleles as 3-digit codes: the allele less the site's smallest, plus 1 (0 is missing).
inline std::string genepopText(const stats::ObservedData& data, int ploidy) {
    std::ostringstream out;
    out << "Written by a test\n";
    for (std::size_t s = 0; s < siteCount(data); ++s) out << (s ? "," : "") << "L" << s + 1;
    out << '\n';
    std::vector<int> lowest;
    for (std::size_t s = 0; s < siteCount(data); ++s) {
        const std::vector<int> alleles = siteAlleles(data, s);
        lowest.push_back(alleles.empty() ? 0 : alleles.front());
    }
    const stats::ObservedSample* current = nullptr;
    for (const Individual& i : individualsOf(data, ploidy)) {
        if (i.sample != current) out << "Pop\n";
        current = i.sample;
        out << i.sample->name << " ,";
        for (std::size_t s = 0; s < siteCount(data); ++s) {
            out << ' ';
            for (int c = 0; c < ploidy; ++c) {
                const int allele = i.sample->genes[i.first + static_cast<std::size_t>(c)][s];
                const int code = allele == GeneTable::missing ? 0 : allele - lowest[s] + 1;
                out << (code < 100 ? "0" : "") << (code < 10 ? "0" : "") << code;
            }
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace vandrel::test
