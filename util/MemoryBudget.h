// How much memory one table of a run may claim, so that an absurd request is refused with a clear
// message before it is allocated: on Linux a huge allocation may seem to succeed and the process is
// only killed when its pages are touched.
#pragma once

#include <string>

namespace vandrel {

// Four fifths of this computer's physical memory, in bytes.
double memoryBudgetBytes();

// Bytes as whole megabytes for a message, "1234 MB".
std::string megabytes(double bytes);

}  // namespace vandrel
