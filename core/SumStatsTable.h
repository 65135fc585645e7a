// The summary-statistics table: one tab-separated row per replicate with the demographic simulation,
// the replicate, the parameters of the run and the statistics of the genes written for it. The rows
// of several runs (the demographic simulations of a batch) go into one table under one header. A
// table of drawn parameters has a `status` column after them: "ok", or why the draw gave no genes.
#pragma once

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/SettingsFields.h"
#include "genetics/WrittenGenes.h"

namespace vandrel {

class SumStatsTable {
public:
    // Creates the file anew; throws TException when it cannot. `drawnFields` get columns of their own
    // after the fixed parameters (carrying capacity, growth rate, migrations, generations).
    SumStatsTable(const std::string& fileName, const std::vector<const SettingsField*>& drawnFields);
    // Writes to a stream the caller keeps alive (tests).
    SumStatsTable(std::ostream& out, const std::vector<const SettingsField*>& drawnFields);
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
    // Rows 1 ... `replicates` of a run whose history gave no genes: its parameters, `status` and NA
    // for every statistic, so that the table keeps a row for every draw. Follows startRun.
    void addUnusableRun(int replicates, const std::string& status);

private:
    void writeHeader();
    void endRow();

    std::ofstream file_;
    std::ostream* out_;
    std::string name_;
    std::vector<const SettingsField*> parameters_;
    std::vector<std::string> sampleNames_;
    int dataType_ = -1;
    int demographicSimulation_ = 1;
    std::string parameterValues_;  // the current run's, each after a tab
    bool status_ = false;          // whether the rows say if their draw could be used
};

}  // namespace vandrel
