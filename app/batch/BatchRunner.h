// Runs the window's commands on a project file, in order, up to the step asked for.
#pragma once

#include "app/batch/BatchOptions.h"

namespace vandrel::batch {

// Returns the exit status; errors are reported on standard error as "ERROR: <text>".
int runBatch(const BatchOptions& options);

}  // namespace vandrel::batch
