// Saving the drainage through temporary files that are renamed into place once written in full.
#include "network/DrainageSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "network/Drainage.h"
#include "network/SaveJournal.h"
#include "util/Log.h"
#include "util/TException.h"

namespace vandrel {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void cannotWrite(const std::string& name) {
    throw TException("File '" + name + "' could not be written!");
}

// One target: the file name as the caller gave it (for messages), the path the data must end up at
// and the temporary file beside it while it is being written.
class StagedFile {
public:
    explicit StagedFile(std::string name) : name_(std::move(name)) {}
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile() {
        if (!temporary_.empty() && !kept_) ::unlink(temporary_.c_str());
    }

    // Fails before anything is written when the target can never be replaced by a file.
    void check() {
        if (name_.empty()) cannotWrite(name_);
        std::error_code error;
        fs::path path(name_);
        // A file that does not exist yet is fine; any other failure to look at it is not.
        const auto missingOrFailed = [&](const fs::file_status& status) {
            if (error && status.type() != fs::file_type::not_found) cannotWrite(name_);
            error.clear();
        };
        const fs::file_status link = fs::symlink_status(path, error);
        missingOrFailed(link);
        // Saving through a link replaces the file it names, not the link.
        if (fs::is_symlink(link)) {
            path = fs::weakly_canonical(path, error);
            if (error) cannotWrite(name_);
        }
        const fs::file_status status = fs::status(path, error);
        missingOrFailed(status);
        if (fs::exists(status) && !fs::is_regular_file(status)) cannotWrite(name_);
        if (!path.has_filename()) cannotWrite(name_);
        target_ = path.string();
    }

    void write(const std::string& content) {
        int fd = -1;
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            const std::string candidate = temporaryNameFor(target_, attempt, this);
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                temporary_ = candidate;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (fd < 0) cannotWrite(name_);

        bool ok = true;
        // A replaced file keeps its permissions.
        struct stat old {};
        if (::stat(target_.c_str(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        const char* data = content.data();
        std::size_t left = content.size();
        while (ok && left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                ok = false;
                break;
            }
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        // Only data that has reached the disk may replace the old file.
        if (ok) ok = ::fsync(fd) == 0;
        if (::close(fd) != 0) ok = false;
        if (!ok) cannotWrite(name_);
    }

    // With `keepOnFailure` a temporary that cannot be renamed stays for the journal to put in place.
    void commit(bool keepOnFailure = false) {
        kept_ = keepOnFailure;
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) cannotWrite(name_);
        temporary_.clear();
        // Make the rename itself durable; a folder that cannot be synced changes nothing for the data.
        const std::string folder = fs::path(target_).parent_path().string();
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temporary_; }
    std::string folder() const { return fs::path(target_).parent_path().string(); }

private:
    std::string name_;
    std::string target_;
    std::string temporary_;
    bool kept_ = false;
};

// One file under two names would hold only the nodes, and a drainage saved over its project file
// would lose the settings: both are refused before anything is written.
void refuseClashes(const StagedFile& nodes, const StagedFile& segments, const std::string& nodeFile,
                   const std::string& segmentFile, const std::string& projectFile) {
    std::error_code error;
    if (nodes.target() == segments.target() || fs::equivalent(nodeFile, segmentFile, error)) {
        throw TException("The node file and the segment file cannot both be '" + segmentFile + "'!");
    }
    if (projectFile.empty()) return;
    const fs::path project = fs::weakly_canonical(projectFile, error);
    for (const StagedFile* file : {&nodes, &segments}) {
        if (!error && fs::weakly_canonical(file->target(), error) == project) {
            throw TException("'" + file->target() +
                             "' is the project file; the drainage is not saved over it!");
        }
    }
}

}  // namespace

void saveDrainage(const TSegmentVector& drainage, const std::string& nodeFile, const std::string& segmentFile,
                  const std::string& projectFile) {
    // An empty drainage would replace both files by an error line that no reader accepts.
    if (drainage.segments.empty()) {
        throw TException("The drainage contains no segments; '" + segmentFile + "' and '" + nodeFile +
                         "' were not replaced!");
    }
    StagedFile segments(segmentFile);
    StagedFile nodes(nodeFile);
    segments.check();
    nodes.check();
    refuseClashes(nodes, segments, nodeFile, segmentFile, projectFile);
    const std::string note = recoverInterruptedSave(segments.target(), {segments.folder(), nodes.folder()});
    if (!note.empty()) logStream() << "\n" << note << std::endl;

    std::ostringstream segmentText;
    writeSegments(segmentText, drainage);
    segments.write(segmentText.str());
    std::ostringstream nodeText;
    writeNodes(nodeText, *drainage.nodes);
    nodes.write(nodeText.str());

    // Once the journal stands, the save is as good as done: if the process dies between the two
    // renames, or the second one fails, the next save or read of this drainage puts the second file
    // in place. A first rename that fails leaves both old files: nothing is to be finished.
    SaveJournal journal(segments.target(),
                        {{segments.temporary(), segments.target()}, {nodes.temporary(), nodes.target()}});
    try {
        segments.commit();
    } catch (...) {
        journal.remove();
        throw;
    }
    nodes.commit(true);
    journal.remove();
}

}  // namespace vandrel
