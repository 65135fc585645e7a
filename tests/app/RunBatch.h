// vandrel-batch run as a user runs it, for the tests of its command line.
#pragma once

#include <string>

#include "support/Command.h"
#include "support/TestFiles.h"

namespace vandrel::test {

inline CommandResult runBatch(const std::string& arguments, const TempDir& dir) {
    return runCommand(std::string(VANDREL_BATCH) + " " + arguments, dir);
}

}  // namespace vandrel::test
