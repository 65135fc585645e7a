// Where files go: the project folder in front of every project-relative name, and the
// numbered output paths whose folders are made on demand.
#pragma once

#include <string>

namespace vandrel {

// Directory part of the project file's path (with its last separator), empty before one is loaded.
inline std::string projectFolder;

// Where the outputs go instead of the project folder (with its last separator), so that many runs of
// one project can write side by side; empty: the project folder.
inline std::string outputFolderOverride;

inline const std::string& outputFolder() {
    return outputFolderOverride.empty() ? projectFolder : outputFolderOverride;
}

// outputFolder() + name, numbered "_<index>" (zero-padded to the digits of count unless count is -1)
// before the extension unless index is -1; missing folders are made. Empty when a folder cannot be made.
std::string makeOutputPath(const std::string& name, int index, int count);

}  // namespace vandrel
