/*
 * Numbers every note of a written file, so that a run can tell its own files from leftovers. A run
 * takes a mark before it writes; afterwards the folder is searched for names with the run's prefix
 * whose last note is not newer than that mark. The result becomes one warning line for the log.
 */
#include "util/OutputFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vandrel {

namespace {

// Works on the text alone and follows no links: "out/./a" and "out/a" become one key.
std::string normal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

void OutputFileList::note(const std::string& path) {
    if (path.empty()) return;
    lastNote_[normal(path)] = ++notes_;
    if (known_.insert(path).second) files_.push_back(path);
}

bool OutputFileList::notedSince(const std::string& path, std::size_t mark) const {
    const auto found = lastNote_.find(normal(path));
    // A mark equals the number of the last note before it: after mark 5 the next note is 6, hence
    // the strict comparison.
    return found != lastNote_.end() && found->second > mark;
}

// Numbering restarts at 0, so marks taken before this call no longer fit the list.
void OutputFileList::clear() {
    files_.clear();
    known_.clear();
    lastNote_.clear();
    notes_ = 0;
}

std::vector<std::string> earlierFiles(const std::string& basePath, std::size_t runStart) {
    namespace fs = std::filesystem;
    const fs::path base(basePath);
    const std::string start = base.filename().string();
    const fs::path folder = base.has_parent_path() ? base.parent_path() : fs::path(".");
    std::vector<std::string> earlier;
    std::error_code error;
    // A folder that cannot be read hides nothing the run wrote; it ends the look, not the run.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Kept apart from `error`, so that one entry whose type cannot be read is skipped without
        // ending the loop.
        std::error_code typeError;
        if (name.rfind(start, 0) != 0 || !it->is_regular_file(typeError)) continue;
        if (!outputFilesWritten.notedSince((folder / name).string(), runStart)) earlier.push_back(name);
    }
    // Directory iteration has no defined order.
    std::sort(earlier.begin(), earlier.end());
    return earlier;
}

std::string earlierFilesNote(const std::string& basePath, std::size_t runStart) {
    const std::vector<std::string> earlier = earlierFiles(basePath, runStart);
    if (earlier.empty()) return "";
    const std::string folder = std::filesystem::path(basePath).parent_path().string();
    std::string note = "WARNING: " + std::to_string(earlier.size()) +
                       (earlier.size() == 1 ? " file" : " files") + " of an earlier run remain" +
                       (earlier.size() == 1 ? "s" : "") + " in '" + folder + "' beside this run's and " +
                       (earlier.size() == 1 ? "is" : "are") + " not part of it: ";
    // Five leftovers read "a, b, c, ...", while the count in front still says 5.
    constexpr std::size_t shown = 3;
    for (std::size_t k = 0; k < earlier.size() && k < shown; ++k) note += (k ? ", " : "") + earlier[k];
    if (earlier.size() > shown) note += ", ...";
    return note;
}

}  // namespace vandrel
