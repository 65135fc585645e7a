#include "util/Log.h"

#include <iostream>

namespace vandrel {

namespace {
std::ostream* currentLog = nullptr;
}

std::ostream& logStream() { return currentLog ? *currentLog : std::cout; }

void setLogStream(std::ostream* stream) { currentLog = stream; }

}  // namespace vandrel
