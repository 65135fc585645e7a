#include "network/SaveJournal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* savingMark = ".saving-";

bool processAlive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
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

bool writeDurably(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

struct Journal {
    long pid = 0;
    std::vector<std::pair<std::string, std::string>> renames;
};

bool readJournal(const std::string& path, Journal& journal) {
    std::string text;
    try {
        text = loadTextFile(path);
    } catch (const TextFileError&) {
        return false;
    }
    NumberScanner in(text);
    int64_t pid = 0;
    if (!in.read(pid)) return false;
    in.skipLines(1);
    journal.pid = static_cast<long>(pid);
    std::string_view temporary, target;
    while (in.line(temporary) && in.line(target)) journal.renames.emplace_back(temporary, target);
    return true;
}

void removeDeadTemporaries(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = entry.path().filename().string();
        const long pid = pidInName(name);
        if (pid != 0 && !processAlive(pid) && entry.is_regular_file(error)) fs::remove(entry.path(), error);
    }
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

void writeSaveJournal(const std::string& segmentFile,
                      const std::vector<std::pair<std::string, std::string>>& renames) {
    std::ostringstream text;
    text << ::getpid() << "\n";
    for (const auto& [temporary, target] : renames) text << temporary << "\n" << target << "\n";
    // Written aside and renamed into place, so that a journal is either whole or not there at all.
    const std::string journal = saveJournalPath(segmentFile);
    const std::string aside = temporaryNameFor(journal, 0, &renames);
    Journal other;
    if (readJournal(journal, other) && processAlive(other.pid) && other.pid != ::getpid()) {
        throw TException("File '" + segmentFile + "' is being saved by another process!");
    }
    if (!writeDurably(aside, text.str()) || ::rename(aside.c_str(), journal.c_str()) != 0) {
        ::unlink(aside.c_str());
        throw TException("File '" + segmentFile + "' could not be written!");
    }
    syncFolder(journal);
}

void removeSaveJournal(const std::string& segmentFile) {
    const std::string journal = saveJournalPath(segmentFile);
    ::unlink(journal.c_str());
    syncFolder(journal);
}

std::string recoverInterruptedSave(const std::string& segmentFile, const std::vector<std::string>& folders) {
    std::string note;
    Journal journal;
    const std::string path = saveJournalPath(segmentFile);
    if (readJournal(path, journal) && !processAlive(journal.pid)) {
        // Every new file was complete before the journal was written: putting the rest in place
        // finishes the save as it was meant.
        for (const auto& [temporary, target] : journal.renames) {
            if (::access(temporary.c_str(), F_OK) == 0) ::rename(temporary.c_str(), target.c_str());
        }
        removeSaveJournal(segmentFile);
        note = "WARNING: an interrupted save of '" + segmentFile + "' was completed.";
    }
    for (const std::string& folder : folders) removeDeadTemporaries(folder);
    return note;
}

}  // namespace vandrel
