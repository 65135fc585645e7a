// vandrel-stats: the summary-statistics columns of vandrel-batch --sumstats for observed data.
#pragma once

namespace vandrel::stats {

// Runs the program; returns its exit status (0, 1 on bad input, 2 on wrong usage).
int runStats(int argc, const char* const* argv);

}  // namespace vandrel::stats
