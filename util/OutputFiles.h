// The files this process has written, in the order it first opened them: a run lists exactly its own
// files, and tells them apart from files of earlier runs in the same folders.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vandrel {

class OutputFileList {
public:
    // Notes a file opened for writing; an empty path (no file) is passed over, a path noted before
    // keeps its first place in `files` but counts as written again.
    void note(const std::string& path);
    bool contains(const std::string& path) const { return known_.count(path) != 0; }
    const std::vector<std::string>& files() const { return files_; }
    std::size_t size() const { return files_.size(); }
    // A point in the notes: the files noted after it, for the first time or again, are the ones a run
    // that starts here writes. A second run of the same outputs writes every file anew.
    std::size_t mark() const { return notes_; }
    bool notedSince(const std::string& path, std::size_t mark) const;
    void clear();

private:
    std::vector<std::string> files_;
    std::unordered_set<std::string> known_;
    std::unordered_map<std::string, std::size_t> lastNote_;  // by the path made lexically normal
    std::size_t notes_ = 0;
};

// Process-wide, as the folders the files go to are.
inline OutputFileList outputFilesWritten;

inline void noteOutputFile(const std::string& path) {
    outputFilesWritten.note(path);
}

// The files beside `basePath` (a path up to the start of a file name, as the outputs of a run are named)
// whose names start like it but that were not written since `runStart` (a `mark()` of the list): what an
// earlier run with more replicates, loci or pictures left behind. Sorted by name.
std::vector<std::string> earlierFiles(const std::string& basePath, std::size_t runStart);

// The log line that says so, or empty when there are none.
std::string earlierFilesNote(const std::string& basePath, std::size_t runStart);

}  // namespace vandrel
