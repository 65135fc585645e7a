// Which file a path names, so that two names of one file (links, "./", another spelling of a folder)
// are known to be one before anything is written to either.
#pragma once

#include <optional>
#include <string>

namespace vandrel {

struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    // Empty for a file that exists; for one still to be written, its name in the folder that device
    // and inode name, so that two names of a file that does not exist yet still compare equal.
    std::string name;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names after following its links; nothing when neither it nor the
// folder it would go to exists.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// Whether two paths name one file (existing or to be written).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace vandrel
