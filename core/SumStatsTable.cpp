// The summary-statistics table.
#include "core/SumStatsTable.h"

#include <algorithm>
#include <locale>

#include "genetics/StatisticsColumns.h"
#include "genetics/SummaryStatistics.h"
#include "util/TException.h"

namespace vandrel {

namespace {

const char* const fixedParameters[] = {"carrCap", "growthRate", "migrCol",
                                       "migrOcc", "migrUpDown", "nbGenerations"};

std::vector<const SettingsField*> parameterColumns(const std::vector<const SettingsField*>& drawn) {
    std::vector<const SettingsField*> columns;
    for (const char* name : fixedParameters) columns.push_back(findSettingsField(name));
    for (const SettingsField* field : drawn) {
        if (std::find(columns.begin(), columns.end(), field) == columns.end()) columns.push_back(field);
    }
    return columns;
}

// Column labels of the samples: their names, a name given before followed by "#" and the
// sample's number in the file, so that every column stays unique.
std::vector<std::string> sampleLabels(const std::vector<std::string>& names) {
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool repeated = std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i),
                                        names[i]) != names.begin() + static_cast<std::ptrdiff_t>(i);
        labels.push_back(repeated ? names[i] + "#" + std::to_string(i + 1) : names[i]);
    }
    return labels;
}

}  // namespace

SumStatsTable::SumStatsTable(const std::string& fileName,
                             const std::vector<const SettingsField*>& drawnFields)
    : file_(fileName, std::ios::out | std::ios::trunc),
      out_(&file_),
      name_(fileName),
      parameters_(parameterColumns(drawnFields)),
      status_(!drawnFields.empty()) {
    if (!file_) throw TException("File '" + fileName + "' could not be opened!");
    file_.imbue(std::locale::classic());
}

SumStatsTable::SumStatsTable(std::ostream& out, const std::vector<const SettingsField*>& drawnFields)
    : out_(&out),
      name_("summary statistics"),
      parameters_(parameterColumns(drawnFields)),
      status_(!drawnFields.empty()) {
    out.imbue(std::locale::classic());
}

void SumStatsTable::startRun(const TSettings& settings, const std::vector<std::string>& sampleNames,
                             int demographicSimulation) {
    if (dataType_ < 0) {
        dataType_ = settings.dataType;
        sampleNames_ = sampleNames;
        writeHeader();
    } else if (dataType_ != settings.dataType || sampleNames_ != sampleNames) {
        throw TException("The table '" + name_ +
                         "' has the columns of other samples or another data type than this run!");
    }
    demographicSimulation_ = demographicSimulation;
    parameterValues_.clear();
    for (const SettingsField* field : parameters_) parameterValues_ += "\t" + field->text(settings);
}

void SumStatsTable::writeHeader() {
    std::ostream& out = *out_;
    out << "demogSim\treplicate";
    for (const SettingsField* field : parameters_) out << '\t' << field->name;
    if (status_) out << "\tstatus";
    for (const std::string& column : statisticsColumns(dataType_, sampleLabels(sampleNames_)))
        out << '\t' << column;
    out << '\n';
}

void SumStatsTable::addReplicate(int replicate, GeneTable genes) {
    // The run's samples (the usable ones, in file order) take the columns of their names.
    std::vector<GeneTable::Sample> columns(sampleNames_.size());
    std::size_t next = 0;
    for (const GeneTable::Sample& sample : genes.samples) {
        const auto at = std::find(sampleNames_.begin() + static_cast<std::ptrdiff_t>(next),
                                  sampleNames_.end(), sample.name);
        if (at == sampleNames_.end()) continue;
        next = static_cast<std::size_t>(at - sampleNames_.begin());
        columns[next++] = sample;
    }
    genes.samples = std::move(columns);

    std::ostream& out = *out_;
    out << demographicSimulation_ << '\t' << replicate << parameterValues_;
    if (status_) out << "\tok";
    writeStatistics(out, dataType_, computeStatistics(genes));
    endRow();
}

void SumStatsTable::addUnusableRun(int replicates, const std::string& status) {
    const std::size_t columns = statisticsColumns(dataType_, sampleLabels(sampleNames_)).size();
    std::string missing;
    for (std::size_t k = 0; k < columns; ++k) missing += "\tNA";
    for (int replicate = 1; replicate <= replicates; ++replicate) {
        *out_ << demographicSimulation_ << '\t' << replicate << parameterValues_ << '\t' << status << missing;
        endRow();
    }
}

void SumStatsTable::endRow() {
    std::ostream& out = *out_;
    out << '\n';
    out.flush();
    if (!out) throw TException("File '" + name_ + "' could not be written!");
}

}  // namespace vandrel
