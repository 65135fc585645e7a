// The files this process has written, in the order it first opened them: a run lists exactly its own
// files, and tells them apart from files of earlier runs in the same folders.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace vandrel {

class OutputFileList {
public:
    // Notes a file opened for writing; an empty path (no file) is passed over, a path noted before
    // keeps its first place.
    void note(const std::string& path);
    bool contains(const std::string& path) const { return known_.count(path) != 0; }
    const std::vector<std::string>& files() const { return files_; }
    std::size_t size() const { return files_.size(); }
    void clear();

private:
    std::vector<std::string> files_;
    std::unordered_set<std::string> known_;
};

// Process-wide, as the folders the files go to are.
inline OutputFileList outputFilesWritten;

inline void noteOutputFile(const std::string& path) {
    outputFilesWritten.note(path);
}

// The files beside `basePath` (a path up to the start of a file name, as the outputs of a run are named)
// whose names start like it but that were not written since the list held `firstOfRun` files: what an
// earlier run with more replicates, loci or pictures left behind. Sorted by name.
std::vector<std::string> earlierFiles(const std::string& basePath, std::size_t firstOfRun);

// The log line that says so, or empty when there are none.
std::string earlierFilesNote(const std::string& basePath, std::size_t firstOfRun);

}  // namespace vandrel
