// The summary-statistics table.
#include "core/SumStatsTable.h"

#include <algorithm>
#include <locale>

#include "genetics/StatisticsColumns.h"
#include "genetics/SummaryStatistics.h"
#include "util/OutputFiles.h"
#include "util/TException.h"

namespace vandrel {

namespace {

// Looked up by name in the settings fields; their order here is the order of these columns in
// every table.
const char* const fixedParameters[] = {"carrCap", "growthRate", "migrCol",
                                       "migrOcc", "migrUpDown", "nbGenerations"};

// The fixed parameters come first, then the drawn fields in the order given. Fields are compared
// by address, so a drawn field that is also fixed, or given twice, keeps a single column:
// growthRate and one other drawn field make seven columns, not eight.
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
        // Only the names before position i are searched, so the first of several equal names keeps
        // its plain form: A, B, A becomes A, B, A#3.
        const bool repeated = std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i),
                                        names[i]) != names.begin() + static_cast<std::ptrdiff_t>(i);
        labels.push_back(repeated ? names[i] + "#" + std::to_string(i + 1) : names[i]);
    }
    return labels;
}

}  // namespace

void writeStatisticsHeader(std::ostream& out, int dataType, const std::vector<std::string>& sampleNames) {
    for (const std::string& column : statisticsColumns(dataType, sampleLabels(sampleNames)))
        out << '\t' << column;
}

// The genes are taken by value because their sample list is replaced below by one entry per name
// of the sample file.
void writeStatisticsRow(std::ostream& out, int dataType, const std::vector<std::string>& sampleNames,
                        GeneTable genes) {
    // The run's samples (the usable ones, in file order) take the columns of their names.
    std::vector<GeneTable::Sample> columns(sampleNames.size());
    // First column not yet taken. The search starts there, so equal names are told apart by their
    // order: with columns A, B, A and a run of B, A, the sample B takes index 1 and A index 2,
    // while index 0 stays empty.
    std::size_t next = 0;
    for (const GeneTable::Sample& sample : genes.samples) {
        const auto at = std::find(sampleNames.begin() + static_cast<std::ptrdiff_t>(next), sampleNames.end(),
                                  sample.name);
        // A sample without a column is left out of the row, and the search for the next one starts
        // at the same place.
        if (at == sampleNames.end()) continue;
        next = static_cast<std::size_t>(at - sampleNames.begin());
        columns[next++] = sample;
    }
    // Columns that no sample took stay default-constructed, so the row still has an entry for each
    // name in the header.
    genes.samples = std::move(columns);
    writeStatistics(out, dataType, computeStatistics(genes));
}

SumStatsTable::SumStatsTable(const std::string& fileName,
                             const std::vector<const SettingsField*>& drawnFields, const DrawColumns* draws)
    : file_(fileName, std::ios::out | std::ios::trunc),
      out_(&file_),
      name_(fileName),
      parameters_(parameterColumns(drawnFields)),
      numberedDraws_(draws != nullptr),
      sourceColumns_(draws ? draws->sourceValues : std::vector<std::string>{}),
      status_(draws != nullptr || !drawnFields.empty()) {
    // Opening with trunc has already emptied an existing file of this name.
    if (!file_) throw TException("File '" + fileName + "' could not be opened!");
    // Numbers get a decimal point and no digit grouping, whatever the locale of the program.
    file_.imbue(std::locale::classic());
}

// The file stays closed here, which is how startRun knows that there is no output file to note.
// The caller's stream keeps the classic locale afterwards.
SumStatsTable::SumStatsTable(std::ostream& out, const std::vector<const SettingsField*>& drawnFields,
                             const DrawColumns* draws)
    : out_(&out),
      name_("summary statistics"),
      parameters_(parameterColumns(drawnFields)),
      numberedDraws_(draws != nullptr),
      sourceColumns_(draws ? draws->sourceValues : std::vector<std::string>{}),
      status_(draws != nullptr || !drawnFields.empty()) {
    out.imbue(std::locale::classic());
}

// Call it before startRun, which copies the source values into the text of the run; the draw and
// its seed are read only when a row is written. Draw 7 with seed 42 gives "7<tab>42".
void SumStatsTable::setDraw(int64_t draw, int32_t seed, const std::vector<std::string>& sourceValues) {
    drawValues_ = std::to_string(draw) + "\t" + std::to_string(seed);
    sourceValues_.clear();
    for (const std::string& value : sourceValues) sourceValues_ += "\t" + value;
}

void SumStatsTable::startRun(const TSettings& settings, const std::vector<std::string>& sampleNames,
                             int demographicSimulation) {
    // Every run that adds rows writes the table, however many runs before it did.
    if (file_.is_open()) noteOutputFile(name_);
    // A data type of -1 means that no header has been written. The first run fixes the columns;
    // later runs are compared with it, including the order of the names.
    if (dataType_ < 0) {
        dataType_ = settings.dataType;
        sampleNames_ = sampleNames;
        writeHeader();
    } else if (dataType_ != settings.dataType || sampleNames_ != sampleNames) {
        throw TException("The table '" + name_ +
                         "' has the columns of other samples or another data type than this run!");
    }
    demographicSimulation_ = demographicSimulation;
    // Put together once per run, since its replicates share these values. Each value brings its
    // own leading tab, and the source values come last, as in the header.
    parameterValues_ = std::string("\t") + generatorName(settings.generator);
    for (const SettingsField* field : parameters_) parameterValues_ += "\t" + field->text(settings);
    parameterValues_ += sourceValues_;
}

// The order of the columns has to match writeRowStart, then the status, then the statistics; a
// change here needs the same change in the rows.
void SumStatsTable::writeHeader() {
    std::ostream& out = *out_;
    out << (numberedDraws_ ? "draw\tseed\treplicate" : "demogSim\treplicate") << "\tgenerator";
    for (const SettingsField* field : parameters_) out << '\t' << field->name;
    for (const std::string& column : sourceColumns_) out << '\t' << column;
    if (status_) out << "\tstatus";
    writeStatisticsHeader(out, dataType_, sampleNames_);
    out << '\n';
}

void SumStatsTable::addReplicate(int replicate, GeneTable genes) {
    std::ostream& out = *out_;
    writeRowStart(replicate);
    if (status_) out << "\tok";
    writeStatisticsRow(out, dataType_, sampleNames_, std::move(genes));
    endRow();
}

void SumStatsTable::addUnusableRun(int replicates, const std::string& status) {
    // Counted with the same call that names the columns in the header, so the NA entries fill the
    // row exactly.
    const std::size_t columns = statisticsColumns(dataType_, sampleLabels(sampleNames_)).size();
    std::string missing;
    for (std::size_t k = 0; k < columns; ++k) missing += "\tNA";
    for (int replicate = 1; replicate <= replicates; ++replicate) {
        writeRowStart(replicate);
        *out_ << '\t' << status << missing;
        endRow();
    }
}

// The draw or demographic simulation, the replicate, the generator and the parameters.
void SumStatsTable::writeRowStart(int replicate) {
    std::ostream& out = *out_;
    if (numberedDraws_) {
        out << drawValues_ << '\t' << replicate << parameterValues_;
    } else {
        out << demographicSimulation_ << '\t' << replicate << parameterValues_;
    }
}

void SumStatsTable::endRow() {
    std::ostream& out = *out_;
    // The flush comes before the test because a failed write may show only when the buffer goes
    // out to the file.
    out << '\n';
    out.flush();
    if (!out) throw TException("File '" + name_ + "' could not be written!");
}

}  // namespace vandrel
