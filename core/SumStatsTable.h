// The summary-statistics table: one tab-separated row per replicate with the demographic simulation,
// the replicate, the generator of its random numbers, the parameters of the run and the statistics of the
// genes written for it. The rows of several runs (the demographic simulations of a batch) go into one table
// under one header. A table of drawn parameters has a `status` column after them: "ok", or why the draw
// gave no genes.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/SettingsFields.h"
#include "genetics/WrittenGenes.h"

namespace vandrel {

// The statistic columns of the table alone, each after a tab, for the samples of a sample file
// (`sampleNames`, in file order): their names, and the values of `genes`, whose samples take the
// columns of their names (vandrel-stats writes observed data with them).
void writeStatisticsHeader(std::ostream& out, int dataType, const std::vector<std::string>& sampleNames);
void writeStatisticsRow(std::ostream& out, int dataType, const std::vector<std::string>& sampleNames,
                        GeneTable genes);

// The columns of a study whose draws are numbered (vandrel-batch --priors): `draw` and `seed` take the
// place of `demogSim`, and the values drawn for the source populations follow the drawn fields.
struct DrawColumns {
    std::vector<std::string> sourceValues;  // their column names
};

class SumStatsTable {
public:
    // Creates the file anew; throws TException when it cannot. `drawnFields` get columns of their own
    // after the fixed parameters (carrying capacity, growth rate, migrations, generations).
    SumStatsTable(const std::string& fileName, const std::vector<const SettingsField*>& drawnFields,
                  const DrawColumns* draws = nullptr);
    // Writes to a stream the caller keeps alive (tests).
    SumStatsTable(std::ostream& out, const std::vector<const SettingsField*>& drawnFields,
                  const DrawColumns* draws = nullptr);
    SumStatsTable(const SumStatsTable&) = delete;
    SumStatsTable& operator=(const SumStatsTable&) = delete;

    // At the start of a genetic run, once its samples are read: every sample of the sample file
    // (`sampleNames`, in file order) has its columns, whether the run could use it or not. The first
    // run writes the header; a later run must have the same samples and data type.
    void startRun(const TSettings& settings, const std::vector<std::string>& sampleNames,
                  int demographicSimulation);
    // The replicate's row, flushed at once so that a run stopped later keeps it. A sample of the
    // file that has no genes in `genes` is written with 0 genes and NA.
    void addReplicate(int replicate, GeneTable genes);
    // The draw the next run belongs to, its seed and its source values (in the order of the columns).
    void setDraw(int64_t draw, int32_t seed, const std::vector<std::string>& sourceValues);
    // Rows 1 ... `replicates` of a run whose history gave no genes: its parameters, `status` and NA
    // for every statistic, so that the table keeps a row for every draw. Follows startRun.
    void addUnusableRun(int replicates, const std::string& status);

private:
    void writeHeader();
    void writeRowStart(int replicate);
    void endRow();

    std::ofstream file_;
    std::ostream* out_;
    std::string name_;
    std::vector<const SettingsField*> parameters_;
    std::vector<std::string> sampleNames_;
    int dataType_ = -1;
    int demographicSimulation_ = 1;
    std::string parameterValues_;  // the current run's generator and parameters, each after a tab
    bool numberedDraws_ = false;
    std::vector<std::string> sourceColumns_;
    std::string drawValues_;    // "draw<tab>seed" of the current draw
    std::string sourceValues_;  // each after a tab
    bool status_ = false;       // whether the rows say if their draw could be used
};

}  // namespace vandrel
