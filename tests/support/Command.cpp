/*
 * Runs a shell command to its end, emptying the standard output pipe before pclose waits for the
 * exit.
 */
#include "support/Command.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace vandrel::test {

CommandResult runCommand(const std::string& command, const TempDir& dir) {
    const std::string errFile = dir.file("stderr.txt");
    FILE* pipe = ::popen((command + " 2>" + errFile).c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    while (const size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // The error file is read after pclose, when the shell has ended.
    return {WEXITSTATUS(status), out, readFile(errFile)};
}

}  // namespace vandrel::test
