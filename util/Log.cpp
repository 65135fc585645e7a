/*
 * Sends log text through one process-wide stream pointer, which failure reports use as well.
 */
#include "util/Log.h"

#include <iostream>

#include "util/TException.h"

namespace vandrel {

namespace {
// Not owned: a stream set here must outlive its use.
std::ostream* currentLog = nullptr;
}

std::ostream& logStream() {
    return currentLog ? *currentLog : std::cout;
}

void setLogStream(std::ostream* stream) {
    currentLog = stream;
}

void logFailureCause(const char* failureText, const char* cause) {
    logStream() << "\nERROR: " << failureText << "\n\tcause: " << cause << std::endl;
}

}  // namespace vandrel
