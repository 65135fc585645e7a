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

// The bundled example in a scratch folder with `replicates` genetic simulations (line 17) and `outputs`
// (0 or 1) on the output lines 31, 33-35. Line 32, the coalescence pictures, stays off: a build without
// images refuses it.
inline std::string exampleWithOutputs(const TempDir& dir, const std::string& replicates,
                                      const std::string& outputs) {
    std::string project = withProjectLine(dir, copyExample(dir), 17, replicates, "example.txt");
    for (int line : {31, 33, 34, 35}) project = withProjectLine(dir, project, line, outputs, "example.txt");
    return project;
}

}  // namespace vandrel::test
