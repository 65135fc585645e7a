// vandrel-stats: the summary statistics of observed genetic data, as vandrel-batch --sumstats writes them.
#include "app/stats/StatsCommand.h"

int main(int argc, char** argv) {
    return vandrel::stats::runStats(argc, argv);
}
