/*
 * Stores runs of bytes on disk and hands them back by offset, in a file that the first append
 * creates. append writes at end_ and returns the old end, the offset that read and readAhead take
 * later. Both directions pass their position explicitly, so they share no file cursor. clear cuts
 * the file to nothing but keeps the descriptor; offsets given out earlier are void from then on.
 */
#include "demography/SpillFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/MemoryBudget.h"
#include "util/TException.h"

namespace vandrel {

namespace {

// An unnamed file in `folder`, or -1 with errno set.
int createScratchFile(const std::filesystem::path& folder) {
    // O_TMPFILE takes the folder itself as the path and makes a file with no entry in it, so
    // nothing has to be unlinked.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {  // a file system without unnamed files: create, then unlink at once
        std::string name = (folder / "vandrel-history-XXXXXX").string();
        // mkostemp writes the name it chose over the XXXXXX in place, so the unlink below hits the
        // right file; the open descriptor keeps the data until it is closed.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    return fd;
}

const char* tmpdir() {
    const char* value = std::getenv("TMPDIR");
    return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path scratchFolder() {
    const char* value = tmpdir();
    return value ? std::filesystem::path(value) : std::filesystem::path("/tmp");
}

std::string scratchFolderText(const std::filesystem::path& folder) {
    const char* value = tmpdir();
    const std::string quoted = "'" + folder.string() + "'";
    if (value && folder == value) return quoted + " (TMPDIR)";
    if (!value && folder == "/tmp") return quoted + " (TMPDIR is not set)";
    return quoted;
}

std::string scratchFolderFault(const std::filesystem::path& folder) {
    if (folder.empty()) return "no folder is named";
    // Creating a file the way open() does tests the folder for real; closing it removes it again.
    const int fd = createScratchFile(folder);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return "";
}

SpillFile::SpillFile(std::filesystem::path folder) : folder_(std::move(folder)) {}

SpillFile::~SpillFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Opened on first use: a history that fits in memory never touches the disk.
void SpillFile::open() {
    fd_ = createScratchFile(folder_);
    if (fd_ < 0) {
        throw TException(
            "Could not create a scratch file for the generation database, which is larger than "
            "its memory limit, in " +
            scratchFolderText(folder_) + " (" + std::strerror(errno) +
            "); set TMPDIR to a writable folder with room!");
    }
}

uint64_t SpillFile::append(const void* data, std::size_t bytes) {
    if (fd_ < 0) open();
    const uint64_t start = end_;
    const char* from = static_cast<const char*>(data);
    std::size_t done = 0;
    // pwrite may take less than asked: if 60 of 100 bytes go out, the next call writes 40 at start
    // + 60.
    while (done < bytes) {
        const ssize_t n = ::pwrite(fd_, from + done, bytes - done, off_t(start + done));
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            const std::string cause = n < 0 ? std::strerror(errno) : "nothing written";
            throw TException("Could not write " + std::to_string(bytes) + " bytes (" +
                             megabytes(double(bytes)) +
                             ") of the generation database to its scratch file in " + folder_.string() +
                             " after " + megabytes(double(start)) + " (" + cause + ")!");
        }
    }
    // Moved only when every byte is written, so after a throw the next append starts at the same
    // place and overwrites the partial data.
    end_ = start + bytes;
    return start;
}

void SpillFile::read(uint64_t offset, void* data, std::size_t bytes) const {
    char* to = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd_, to + done, bytes - done, off_t(offset + done));
        if (n > 0) {
            done += std::size_t(n);
        } else if (!(n < 0 && errno == EINTR)) {
            // A result of 0 means the range runs past the end of the file; trying again would loop
            // for ever.
            const std::string cause = n < 0 ? std::strerror(errno) : "end of file";
            throw TException("Could not read the generation database back from its scratch file in " +
                             folder_.string() + " (" + cause + ")!");
        }
    }
}

void SpillFile::clear() {
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
        throw TException("Could not empty the generation database's scratch file in " + folder_.string() +
                         " (" + std::strerror(errno) + ")!");
    }
    end_ = 0;
}

void SpillFile::readAhead(uint64_t offset, std::size_t bytes) const {
    // Only a hint: its result is ignored because read works without it.
    if (fd_ >= 0) ::posix_fadvise(fd_, off_t(offset), off_t(bytes), POSIX_FADV_WILLNEED);
}

}  // namespace vandrel
