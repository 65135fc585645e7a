// The folders a run writes its outputs to, held for as long as it runs: two runs into one folder would
// leave a mix of both and files of neither, so a second run is refused at its start. The kernel drops
// the locks when the process ends, however it ends.
#pragma once

#include <string>
#include <vector>

namespace vandrel::batch {

class OutputFolderLock {
public:
    OutputFolderLock() = default;
    OutputFolderLock(const OutputFolderLock&) = delete;
    OutputFolderLock& operator=(const OutputFolderLock&) = delete;
    ~OutputFolderLock();

    // Makes `folder` when it is missing and locks it; throws TException naming it when another run
    // holds it, or it cannot be made or written.
    void lock(const std::string& folder);

private:
    std::vector<int> descriptors_;
    std::vector<std::string> made_;  // the folders made to be locked
};

// Throw TException naming the folder, or the file and its option, when the run could not write there;
// checked at the start, so that a run does not fail after hours of work for want of a folder.
void refuseUnwritableFolder(const std::string& folder);
void refuseUnwritableFile(const std::string& path, const std::string& role);

}  // namespace vandrel::batch
