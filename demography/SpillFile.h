// A scratch file for the parts of the generation database that do not stay in memory. It lives in
// the system's temporary folder without a name (or is unlinked at once), so a killed run leaves
// nothing behind, and only this process can read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vandrel {

// The folder for scratch files: $TMPDIR when it is set and not empty (as the shell's ${TMPDIR:-/tmp}),
// else /tmp. It is not looked at here: only a history that spills needs it, and a run that never
// does must not fail for a folder it never uses.
std::filesystem::path scratchFolder();
// The folder for a message, with where it comes from: "'/x' (TMPDIR)", "'/tmp' (TMPDIR is not set)".
std::string scratchFolderText(const std::filesystem::path& folder);
// Why no scratch file can be made in `folder` (the system's words); empty when one can.
std::string scratchFolderFault(const std::filesystem::path& folder);

class SpillFile {
public:
    explicit SpillFile(std::filesystem::path folder = scratchFolder());
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Appends `bytes` bytes and returns where they start. Throws TException naming the folder and
    // the bytes when they cannot all be written (a full disk).
    uint64_t append(const void* data, std::size_t bytes);
    // Reads back what `append` wrote; throws TException when that fails.
    void read(uint64_t offset, void* data, std::size_t bytes) const;
    // Asks the system to start reading a range that will be needed soon.
    void readAhead(uint64_t offset, std::size_t bytes) const;
    // Empties the file (its disk space is given back).
    void clear();
    uint64_t size() const { return end_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    void open();
    std::filesystem::path folder_;
    int fd_ = -1;
    uint64_t end_ = 0;
};

}  // namespace vandrel
