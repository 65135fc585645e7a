// The population reader on a file body after a generated header, so that the fuzzer spends its time
// on the population lines and their placement; the first byte chooses source or sample file, and
// with its second bit the input is taken whole, header included.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "network/Population.h"
#include "util/TException.h"

namespace vandrel::fuzz {

inline int readPopulations(const uint8_t* data, std::size_t size, bool byPosition) {
    if (size == 0) return 0;
    static const std::unique_ptr<TSegmentVector> drainage = smallDrainage();
    const PopulationKind kind = data[0] & 1 ? PopulationKind::Source : PopulationKind::GeneticSample;
    std::string body = textOf(data + 1, size - 1);
    if (!(data[0] & 2)) {
        const auto lines = std::count(body.begin(), body.end(), '\n') + 1;
        body = std::to_string(lines) + "\n" + (byPosition ? "1" : "0") + "\nheading\n" + body;
    }
    PopulationVector populations(drainage.get());
    try {
        // A population that cannot be placed throws, so a count returned is the whole file.
        const int32_t read = ReadPopulationsText(populations, &body, "pops.txt", kind);
        require(read == populations.nbPops(), "every population of the count is read");
        for (int32_t i = 0; i < read; ++i) {
            const PopulationSource& pop = *populations.pops[std::size_t(i)];
            require(pop.segment && pop.segment->id == pop.segId, "a population read stands on its segment");
            require(pop.size >= 0, "a population is never negative");
        }
    } catch (const TException&) {
    }
    for (auto& [id, segment] : drainage->segments) segment->sourcePop = nullptr;
    return 0;
}

}  // namespace vandrel::fuzz
