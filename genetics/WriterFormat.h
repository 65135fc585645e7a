// Small text pieces shared by the genetic output writers: digit counts, zero padding and how one
// allele of each data type is spelt.
#pragma once

#include <cstddef>
#include <locale>
#include <ostream>
#include <string>

#include "genetics/GeneticParameters.h"

namespace vandrel::writer_format {

// Decimal digits of a value, the sign not counted; 1 for 0.
inline int digitCount(long value) {
    unsigned long rest =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    int digits = 1;
    while (rest >= 10) {
        rest /= 10;
        ++digits;
    }
    return digits;
}

// value with zeros on the left up to the digits of count (as the numbered output paths pad).
inline std::string zeroPadded(int value, int count) {
    std::string digits = std::to_string(value);
    const int width = digitCount(count);
    if (value < 0 || static_cast<int>(digits.size()) >= width) return digits;
    return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

// Bases 0 ... 3 are A, G, C, T; anything else can only be a missing value.
inline char dnaLetter(int base) {
    return base >= 0 && base <= 3 ? "AGCT"[base] : '?';
}

// Microsatellite alleles are differences from the ancestral allele and may be negative; the files
// shift them so that every written allele is a positive repeat number.
constexpr int microsatAlleleOffset = 50000;

// One allele: DNA letters run together, microsatellites (shifted) are each followed by a blank, and the
// other types are followed by one only where the format separates loci by white space (Tolvane), not
// in a NEXUS matrix.
inline void writeAllele(std::ostream& out, int dataType, int allele, bool blankAfterEveryLocus) {
    switch (dataType) {
        case DNA:
            out << dnaLetter(allele);
            break;
        case MICROSAT:
            out << allele + microsatAlleleOffset << ' ';
            break;
        default:
            out << allele;
            if (blankAfterEveryLocus) out << ' ';
            break;
    }
}

// Every file is written in the C locale, whatever the program's global locale is.
inline void useClassicLocale(std::ios_base& stream) {
    stream.imbue(std::locale::classic());
}

}  // namespace vandrel::writer_format
