// Which output files of a run were written in full. A writer that opens its own file closes it
// through the ledger, so that a full disk or a vanished folder is known to the run instead of
// leaving a cut-short file that looks like a result.
#pragma once

#include <fstream>
#include <locale>
#include <string>
#include <vector>

namespace vandrel {

enum class FileOutcome { Complete, NotOpened, Incomplete };

struct OutputRecord {
    std::string path;
    FileOutcome outcome;
};

class OutputLedger {
public:
    // Notes a file that could not be created; an empty path is a folder that could not be made.
    void notOpened(const std::string& path, const std::string& name);
    // Notes a file that a writer of its own (a compressing one) created and closed.
    void note(const std::string& path, FileOutcome outcome) { records_.push_back({path, outcome}); }
    // Closes the file and notes whether everything written to it reached it.
    FileOutcome close(std::ofstream& file, const std::string& path);

    const std::vector<OutputRecord>& records() const { return records_; }
    // The files noted since `from` that are not complete.
    std::vector<OutputRecord> unfinishedSince(std::size_t from) const;
    std::size_t size() const { return records_.size(); }
    void clear() { records_.clear(); }

private:
    std::vector<OutputRecord> records_;
};

// Opens `path` for a writer that reports to `ledger` (when there is one); a file that cannot be
// created is noted there and left closed.
std::ofstream openRecorded(OutputLedger* ledger, const std::string& path, const std::string& name,
                           std::ios::openmode mode = std::ios::out | std::ios::trunc);

// Closes a file opened with openRecorded; without a ledger it is just closed.
void closeRecorded(OutputLedger* ledger, std::ofstream& file, const std::string& path);

// A whole file in one call: opened as openRecorded does, written by `write(stream)` in the C locale when
// it could be created, and closed through the ledger.
template <class Write>
void writeRecorded(OutputLedger* ledger, const std::string& path, const std::string& name, Write write) {
    std::ofstream file = openRecorded(ledger, path, name);
    file.imbue(std::locale::classic());
    if (file) write(file);
    closeRecorded(ledger, file, path);
}

}  // namespace vandrel
