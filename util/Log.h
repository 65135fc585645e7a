// The program's log: one text stream, standard output unless a test redirects it.
#pragma once

#include <ostream>

namespace vandrel {

std::ostream& logStream();

// Redirects the log (tests, batch runner); nullptr restores standard output.
void setLogStream(std::ostream* stream);

}  // namespace vandrel
