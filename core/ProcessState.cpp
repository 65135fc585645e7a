/*
 * Puts process-wide variables owned by several modules back to their starting values, through a
 * module's own reset function or by direct assignment.
 */
#include "core/ProcessState.h"

#include "demography/Random.h"
#include "demography/StartingConditions.h"
#include "genetics/Coalescent.h"
#include "util/Clock.h"
#include "util/OutputFiles.h"
#include "util/OutputPath.h"

namespace vandrel {

void resetProcessState() {
    resetClock();
    resetRandomState();
    overflowFactor = 0;
    resetCoalescentState();
    projectFolder.clear();
    outputFolderOverride.clear();
    outputFilesWritten.clear();
}

}  // namespace vandrel
