// How many bits a stored history carries against the bits its packed blocks spend: for each kind
// of series (sizes, migrant counts), the entropy of the values' offsets from their column's median
// in the block and of their steps from one generation to the next, both pooled over the whole
// history (one code table per kind, so that 256 values a column do not understate it).
#pragma once

#include <benchmark/benchmark.h>

namespace vandrel {
class StateDB;
}

namespace vandrel::bench {

// Adds the counters of the blocks that generations 0 ... generations fill completely.
void countInformation(benchmark::State& state, const StateDB& db, int generations);

}  // namespace vandrel::bench
