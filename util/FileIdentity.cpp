#include "util/FileIdentity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace vandrel {

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    if (path.empty()) return std::nullopt;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return FileIdentity{info.st_dev, info.st_ino, ""};
    // A link to a file still to be written names that file: its folder is the one the link points into.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error || !resolved.has_filename()) return std::nullopt;
    const std::filesystem::path folder = resolved.has_parent_path() ? resolved.parent_path() : ".";
    if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, resolved.filename().string()};
}

bool sameFile(const std::string& a, const std::string& b) {
    const std::optional<FileIdentity> first = fileIdentity(a);
    return first && first == fileIdentity(b);
}

}  // namespace vandrel
