#include "app/batch/OutputFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "util/TException.h"

namespace vandrel::batch {

OutputFolderLock::~OutputFolderLock() {
    for (const int descriptor : descriptors_) ::close(descriptor);
    // A run that wrote nothing leaves no folder behind; a folder that holds anything is not removed.
    for (const std::string& folder : made_) ::rmdir(folder.c_str());
}

void OutputFolderLock::lock(const std::string& folder) {
    std::error_code error;
    if (std::filesystem::create_directories(folder, error)) made_.push_back(folder);
    if (!std::filesystem::is_directory(folder, error)) {
        throw TException("The output folder '" + folder + "' could not be created!");
    }
    // The folder itself is locked, so that no lock file is left among the outputs.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throw TException("The output folder '" + folder + "' could not be opened: " + std::strerror(errno) +
                         "!");
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(descriptor);
        if (cause == EWOULDBLOCK) {
            throw TException("Another run is writing to the output folder '" + folder +
                             "'; give this run a folder of its own (--output-dir)!");
        }
        // A file system without locks (some network ones) must not stop every run on it.
    } else {
        descriptors_.push_back(descriptor);
    }
    refuseUnwritableFolder(folder);
}

namespace {

// Why nothing can be written in `folder`, or empty. Permissions alone do not tell (a read-only file
// system, or root, who may write where the bits say no): a file made and removed at once does.
std::string writeFailure(const std::string& folder) {
    std::string probe = (folder.empty() ? std::string(".") : folder) + "/.vandrel-write-check-XXXXXX";
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) return std::strerror(errno);
    ::close(descriptor);
    ::unlink(probe.c_str());
    return "";
}

}  // namespace

void refuseUnwritableFolder(const std::string& folder) {
    const std::string failure = writeFailure(folder);
    if (!failure.empty())
        throw TException("The output folder '" + folder + "' cannot be written: " + failure + "!");
}

void refuseUnwritableFile(const std::string& path, const std::string& role) {
    std::error_code error;
    std::string failure;
    if (!std::filesystem::exists(path, error)) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (!std::filesystem::is_directory(folder.empty() ? "." : folder, error)) {
            // A relative name is taken from the folder the program runs in, not from the project's.
            const std::string where =
                std::filesystem::path(path).is_relative()
                    ? " '" + std::filesystem::absolute(folder, error).lexically_normal().string() + "'"
                    : "";
            throw TException(role + " '" + path + "' cannot be written: its folder" + where +
                             " does not exist!");
        }
        failure = writeFailure(folder);
    } else if (std::filesystem::is_regular_file(path, error)) {
        // Opened without truncation: the check must not change the file. A device or a pipe is the
        // user's own business and is not opened before its time.
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0) failure = std::strerror(errno);
        if (descriptor >= 0) ::close(descriptor);
    }
    if (!failure.empty()) throw TException(role + " '" + path + "' cannot be written: " + failure + "!");
}

}  // namespace vandrel::batch
