// vandrel-batch run as a user runs it, on a copy of the small example in a scratch folder.
#pragma once

#include <filesystem>
#include <string>

#include "support/Command.h"
#include "support/TestFiles.h"

namespace vandrel::test {

inline CommandResult runBatch(const std::string& arguments, const TempDir& dir) {
    return runCommand(std::string(VANDREL_BATCH) + " " + arguments, dir);
}

// The bundled example copied into a scratch folder, so that outputs land there.
inline std::string copyExample(const TempDir& dir) {
    for (const char* name : {"example.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"}) {
        std::filesystem::copy_file(std::string(VANDREL_EXAMPLES) + "/" + name, dir.file(name));
    }
    return dir.file("example.txt");
}

// Writes `name` as a copy of the project file with the value of line `line` (1-based) replaced.
inline std::string withProjectLine(const TempDir& dir, const std::string& project, int line,
                                   const std::string& value, const std::string& name) {
    std::string text = readFile(project);
    std::size_t start = 0;
    for (int k = 1; k < line; ++k) start = text.find('\n', start) + 1;
    text.replace(start, text.find('\t', start) - start, value);
    return dir.write(name, text);
}

}  // namespace vandrel::test
