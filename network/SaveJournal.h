// The journal that makes a drainage save all or nothing across its two files: written once both new
// files lie complete beside their targets, removed once both are in place. A save that was killed
// in between is finished by whoever next saves or reads that drainage, so that a new segment file
// never stays beside an old node file.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vandrel {

// Where the journal of a save onto `segmentFile` lies: beside it, hidden.
std::string saveJournalPath(const std::string& segmentFile);

// The journal of one running save. It holds its paths made absolute, so that a save made in one
// folder is finished from any other, and the saving process keeps a lock on it: the system drops
// the lock when the process ends however it ends, so a journal whose lock is free belongs to a save
// that is over, whatever process now has its process id. (Where the file system has no locks, the
// process id and its start time, kept in the journal, stand in.)
class SaveJournal {
public:
    // Records the renames of one save (temporary file, target) before the first of them is made.
    // Throws TException when another live process is saving onto the same segment file, or when the
    // journal cannot be written.
    SaveJournal(const std::string& segmentFile,
                const std::vector<std::pair<std::string, std::string>>& renames);
    // Gives up the lock and leaves the journal: a save that failed between its renames is finished
    // by the next save or read.
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // Every rename is made: the journal goes.
    void remove();

private:
    std::string path_;
    int fd_ = -1;
};

// Finishes a save onto `segmentFile` whose process died between its renames, and removes the
// temporary files that dead saves left in the folders of the given files. Returns a note for the
// log when a save was finished, empty otherwise; throws TException naming the file when one that a
// dead save left cannot be put in place, so that a half-replaced pair is never read as whole.
std::string recoverInterruptedSave(const std::string& segmentFile, const std::vector<std::string>& folders);

// The name of a temporary file that the running process writes beside `target`.
std::string temporaryNameFor(const std::string& target, int attempt, const void* owner);

}  // namespace vandrel
