// The log's line that names the generator of a run, the same from every front end.
#pragma once

#include <string>

#include "demography/FastRandom.h"

namespace vandrel {

inline std::string generatorLogLine(Generator generator) {
    return std::string("Generator: ") + generatorName(generator) +
           (generator == Generator::Fast
                ? " (xoshiro256++ seeded from the seed; exact in distribution, not the exact stream)"
                : " (the exact stream of the seed)");
}

}  // namespace vandrel
