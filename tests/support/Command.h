// Runs one of the programs as a user would, for the tests of the command-line tools.
#pragma once

#include <string>

#include "support/TestFiles.h"

namespace vandrel::test {

struct CommandResult {
    int status;       // exit status
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `command` through the shell; standard error goes through a file in `dir`.
CommandResult runCommand(const std::string& command, const TempDir& dir);

}  // namespace vandrel::test
