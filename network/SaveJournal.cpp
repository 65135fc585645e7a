#include "network/SaveJournal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* savingMark = ".saving-";

// When the process started, in clock ticks after boot (field 22 of /proc/<pid>/stat); 0 when this
// cannot be read. With the process id it names one process: a reused id comes with a later start.
uint64_t processStart(long pid) {
    std::string text;
    try {
        text = loadTextFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const TextFileError&) {
        return 0;
    }
    // The command name in parentheses may hold blanks and parentheses itself; the fields after it
    // start with the third.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    NumberScanner fields(std::string_view(text).substr(close + 1));
    for (int field = 3; field < 22; ++field) fields.word();
    int64_t start = 0;
    return fields.read(start) && start > 0 ? static_cast<uint64_t>(start) : 0;
}

// Whether process `pid` still runs; with a known start time, whether it is still the process that
// started then.
bool processAlive(long pid, uint64_t start = 0) {
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
    const uint64_t now = start != 0 ? processStart(pid) : 0;
    return now == 0 || now == start;
}

// The process id in a temporary or journal name ".<file>.saving-<pid>-..."; 0 when there is none.
long pidInName(const std::string& name) {
    const std::size_t mark = name.rfind(savingMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos) return 0;
    const std::string rest = name.substr(mark + std::char_traits<char>::length(savingMark));
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || digits > 9) return 0;
    return std::stol(rest.substr(0, digits));
}

void syncFolder(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

struct Journal {
    long pid = 0;
    uint64_t start = 0;  // 0 in journals of earlier versions, which hold the process id alone
    std::vector<std::pair<std::string, std::string>> renames;
};

bool parseJournal(std::string_view text, Journal& journal) {
    NumberScanner in(text);
    int64_t pid = 0;
    if (!in.read(pid)) return false;
    int64_t start = 0;
    if (!in.lineEndsHere() && in.read(start) && start > 0) journal.start = static_cast<uint64_t>(start);
    in.skipLines(1);
    journal.pid = static_cast<long>(pid);
    std::string_view temporary, target;
    while (in.line(temporary) && in.line(target)) journal.renames.emplace_back(temporary, target);
    return true;
}

bool readJournal(const std::string& path, Journal& journal) {
    try {
        return parseJournal(loadTextFile(path), journal);
    } catch (const TextFileError&) {
        return false;
    }
}

// What the lock on an open journal says of the save that wrote it.
enum class Owner { Gone, Running, Unknown };

Owner lockOwner(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Owner::Gone;
    return errno == EWOULDBLOCK ? Owner::Running : Owner::Unknown;
}

// Whether the open file is still the one under `path` (and not one that a finished save removed
// or a newer one replaced).
bool stillNamed(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Whether the save of the journal under `path` still runs. A journal that is gone has no save.
bool saveRunning(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    Owner owner = lockOwner(fd);
    Journal journal;
    if (owner == Owner::Unknown)
        owner = readJournal(path, journal) && processAlive(journal.pid, journal.start) ? Owner::Running
                                                                                       : Owner::Gone;
    ::close(fd);
    return owner == Owner::Running;
}

void removeDeadTemporaries(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = entry.path().filename().string();
        const long pid = pidInName(name);
        if (pid != 0 && !processAlive(pid) && entry.is_regular_file(error)) fs::remove(entry.path(), error);
    }
}

std::string absolute(const std::string& path) {
    std::error_code error;
    const fs::path full = fs::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

}  // namespace

std::string saveJournalPath(const std::string& segmentFile) {
    const fs::path target(segmentFile);
    return (target.parent_path() / ("." + target.filename().string() + ".saving-journal")).string();
}

std::string temporaryNameFor(const std::string& target, int attempt, const void* owner) {
    const fs::path path(target);
    return (path.parent_path() /
            ("." + path.filename().string() + savingMark + std::to_string(::getpid()) + "-" +
             std::to_string(reinterpret_cast<std::uintptr_t>(owner)) + "-" + std::to_string(attempt)))
        .string();
}

SaveJournal::SaveJournal(const std::string& segmentFile,
                         const std::vector<std::pair<std::string, std::string>>& renames)
    : path_(saveJournalPath(segmentFile)) {
    if (saveRunning(path_)) throw TException("File '" + segmentFile + "' is being saved by another process!");
    const long pid = ::getpid();
    std::ostringstream text;
    text << pid << " " << processStart(pid) << "\n";
    for (const auto& [temporary, target] : renames)
        text << absolute(temporary) << "\n" << absolute(target) << "\n";
    const std::string content = text.str();

    // Written aside, locked, and renamed into place, so that a journal is whole and locked from the
    // moment it can be seen.
    const std::string aside = temporaryNameFor(path_, 0, this);
    fd_ = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = fd_ >= 0;
    // A file system without locks leaves the process id and start time to tell.
    if (ok) ::flock(fd_, LOCK_EX | LOCK_NB);
    ok = ok && ::write(fd_, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ok = ok && ::fsync(fd_) == 0;
    ok = ok && ::rename(aside.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::unlink(aside.c_str());
        if (fd_ >= 0) ::close(fd_);
        throw TException("File '" + segmentFile + "' could not be written!");
    }
    syncFolder(path_);
}

SaveJournal::~SaveJournal() {
    if (fd_ >= 0) ::close(fd_);
}

void SaveJournal::remove() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    syncFolder(path_);
    ::close(fd_);
    fd_ = -1;
}

std::string recoverInterruptedSave(const std::string& segmentFile, const std::vector<std::string>& folders) {
    std::string note;
    const std::string path = saveJournalPath(segmentFile);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        Journal journal;
        const bool read = readJournal(path, journal);
        Owner owner = lockOwner(fd);
        if (owner == Owner::Unknown)
            owner = read && processAlive(journal.pid, journal.start) ? Owner::Running : Owner::Gone;
        // Holding the lock, with the journal still the one read, no other process finishes it too.
        if (read && owner == Owner::Gone && stillNamed(fd, path)) {
            // Every new file was complete before the journal was written: putting the rest in place
            // finishes the save as it was meant.
            for (const auto& [temporary, target] : journal.renames) {
                if (::access(temporary.c_str(), F_OK) != 0) continue;  // in place already
                if (::rename(temporary.c_str(), target.c_str()) != 0) {
                    ::close(fd);
                    throw TException("An interrupted save of '" + segmentFile +
                                     "' could not be completed: '" + temporary +
                                     "' could not be renamed to '" + target + "'!");
                }
            }
            ::unlink(path.c_str());
            syncFolder(path);
            note = "WARNING: an interrupted save of '" + segmentFile + "' was completed.";
        }
        ::close(fd);
    }
    for (const std::string& folder : folders) removeDeadTemporaries(folder);
    return note;
}

}  // namespace vandrel
