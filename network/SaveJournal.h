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

// Records the renames of one save (temporary file, target) before the first of them is made.
// Throws TException when another live process is saving onto the same segment file.
void writeSaveJournal(const std::string& segmentFile,
                      const std::vector<std::pair<std::string, std::string>>& renames);

void removeSaveJournal(const std::string& segmentFile);

// Finishes a save onto `segmentFile` whose process died between its renames, and removes the
// temporary files that dead saves left in the folders of the given files. Returns a note for the
// log when a save was finished, empty otherwise.
std::string recoverInterruptedSave(const std::string& segmentFile, const std::vector<std::string>& folders);

// The name of a temporary file that the running process writes beside `target`.
std::string temporaryNameFor(const std::string& target, int attempt, const void* owner);

}  // namespace vandrel
