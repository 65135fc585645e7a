// The VCF and Genepop texts of small gene tables, worked out by hand: which sites become records and
// loci, REF as the ancestral state, how genotypes and allele codes are spelt, and what is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "genetics/GenepopWriter.h"
#include "genetics/VcfWriter.h"
#include "util/TException.h"

namespace vandrel {
namespace {

GeneTable table(int dataType, const std::vector<std::vector<int>>& genes,
                std::vector<GeneTable::Sample> samples, int loci, bool genotypic,
                std::vector<int> ancestral) {
    GeneTable t;
    t.dataType = dataType;
    t.sites = static_cast<int>(genes.front().size());
    t.loci = loci;
    t.genotypic = genotypic;
    t.genes = static_cast<int>(genes.size());
    for (const auto& gene : genes) t.alleles.insert(t.alleles.end(), gene.begin(), gene.end());
    t.samples = std::move(samples);
    t.ancestral = std::move(ancestral);
    return t;
}

const std::string header = std::string("##fileformat=VCFv4.2\n##source=Vandrel ") + VANDREL_VERSION + "\n";
const std::string format = "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";
const std::string columns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";

// DNA (A G C T = 0 1 2 3), two loci of two sites, genotypic: individuals A_1 (genes 0, 1) and B_1
// (genes 2, 3); the empty sample has no column. Site 1 and site 2 do not vary (site 2 keeps C where
// the root had T): no record. At site 3 the root's T is REF.
const GeneTable dna = table(DNA, {{0, 1, 2, 3}, {0, 1, 2, 0}, {1, 1, 2, 3}, {0, 1, 2, 3}},
                            {{"A", 0, 2}, {"none", 2, 0}, {"B", 2, 2}}, 2, true, {0, 1, 3, 3});

TEST(ExchangeFormats, VcfRecordsTheVariableSitesWithTheAncestralStateAsRef) {
    struct Case {
        const char* what;
        GeneTable genes;
        std::string expected;
    };
    const Case cases[] = {
        {"genotypic DNA, two loci", dna,
         header + "##contig=<ID=locus1,length=2>\n##contig=<ID=locus2,length=2>\n" + format + columns +
             "\tA_1\tB_1\n"
             "locus1\t1\t.\tA\tG\t.\tPASS\t.\tGT\t0|0\t1|0\n"
             "locus2\t2\t.\tT\tA\t.\tPASS\t.\tGT\t0|1\t0|0\n"},
        {"haplotypic RFLP",
         table(RFLP, {{0, 1}, {1, 1}, {0, 1}}, {{"Up", 0, 2}, {"Down", 2, 1}}, 1, false, {}),
         header + "##contig=<ID=locus1,length=2>\n" +
             "##states=A is the ancestral state 0 and T the derived state 1 of every site\n" + format +
             columns +
             "\tUp_1\tUp_2\tDown_1\n"
             "locus1\t1\t.\tA\tT\t.\tPASS\t.\tGT\t0\t1\t0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        writeVcf(out, c.genes);
        EXPECT_EQ(out.str(), c.expected);
    }
    std::ostringstream populations;
    writeVcfPopulations(populations, dna);
    EXPECT_EQ(populations.str(), "#IID\tPOP\nA_1\tA\nB_1\tB\n");
    EXPECT_TRUE(vcfHoldsDataType(SNP) && !vcfHoldsDataType(MICROSAT) && !vcfHoldsDataType(STANDARD));
}

TEST(ExchangeFormats, GenepopCodesEveryAlleleInThreeDigits) {
    std::ostringstream diploid;
    writeGenepop(diploid, dna);
    EXPECT_EQ(diploid.str(), std::string("Vandrel ") + VANDREL_VERSION +
                                 ": 3 samples, 2 loci\nlocus1_1\nlocus2_2\n"
                                 "Pop\nA_1 , 001001 004001\nPop\nB_1 , 002001 004004\n");

    // Microsatellites: every site is a locus, the ancestral repeat number is 100.
    std::ostringstream haploid;
    writeGenepop(haploid, table(MICROSAT, {{-2, 5}, {0, 5}, {3, 5}}, {{"M", 0, 3}}, 1, false, {}));
    EXPECT_EQ(haploid.str(), std::string("Vandrel ") + VANDREL_VERSION +
                                 ": 1 samples, 2 loci\nlocus1_1\nlocus1_2\n"
                                 "Pop\nM_1 , 098 105\nM_2 , 100 105\nM_3 , 103 105\n");

    // An allele beyond three digits is refused before anything is written.
    std::ostringstream refused;
    EXPECT_THROW(writeGenepop(refused, table(MICROSAT, {{0}, {900}}, {{"M", 0, 2}}, 1, false, {})),
                 TException);
    EXPECT_EQ(refused.str(), "");
    EXPECT_EQ(genepopCode(DNA, 3), 4);
    EXPECT_EQ(genepopCode(STANDARD, 0), 1);
    EXPECT_THROW(genepopCode(SNP, 2), TException);
}

}  // namespace
}  // namespace vandrel
