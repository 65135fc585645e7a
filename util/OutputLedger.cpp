/*
 * Opens and closes output files and records how each attempt ended. openRecorded reports a file
 * that did not open, closeRecorded one that did, so a file passed through both gets one record.
 */
#include "util/OutputLedger.h"

#include "util/OutputFiles.h"

namespace vandrel {

void OutputLedger::notOpened(const std::string& path, const std::string& name) {
    records_.push_back({path.empty() ? name : path, FileOutcome::NotOpened});
}

FileOutcome OutputLedger::close(std::ofstream& file, const std::string& path) {
    // A failure may only show when the last buffer is written out, at the flush or the close.
    file.flush();
    // Stream errors stick, so a write that failed long before the flush still shows here. The
    // close can fail too, so the state is checked again after it.
    bool written = file.good();
    file.close();
    written = written && !file.fail();
    const FileOutcome outcome = written ? FileOutcome::Complete : FileOutcome::Incomplete;
    records_.push_back({path, outcome});
    return outcome;
}

// `from` is a size() taken earlier; records before that point belong to earlier work.
std::vector<OutputRecord> OutputLedger::unfinishedSince(std::size_t from) const {
    std::vector<OutputRecord> unfinished;
    for (std::size_t i = from; i < records_.size(); ++i) {
        if (records_[i].outcome != FileOutcome::Complete) unfinished.push_back(records_[i]);
    }
    return unfinished;
}

std::ofstream openRecorded(OutputLedger* ledger, const std::string& path, const std::string& name,
                           std::ios::openmode mode) {
    std::ofstream file;
    if (!path.empty()) file.open(path, mode);
    if (file.is_open()) {
        // Noted once the file is open, so a failed attempt does not count as written.
        noteOutputFile(path);
    } else if (ledger) {
        ledger->notOpened(path, name);
    }
    return file;
}

void closeRecorded(OutputLedger* ledger, std::ofstream& file, const std::string& path) {
    // A file that never opened was already recorded by openRecorded.
    if (!file.is_open()) return;
    if (ledger) {
        ledger->close(file, path);
    } else {
        file.close();
    }
}

}  // namespace vandrel
