#include "app/batch/BatchRunner.h"

#include <iostream>
#include <unistd.h>

#include "app/batch/BatchWindow.h"
#include "core/TException.h"
#include "core/World.h"
#include "util/Log.h"

namespace vandrel::batch {

namespace {

void buildNetwork(World& world) {
    world.BuildWorld();
    world.BuildDB();
}

}  // namespace

int runBatch(const BatchOptions& options) {
    const bool progress = !options.quiet && (options.progress || ::isatty(STDERR_FILENO));
    BatchWindow window(options.strict, progress, 10);
    try {
        World world(&window, options.seed);
        world.settings.loadSettingsFile(options.projectFile);
        window.showStatus("Building drainage...");
        buildNetwork(world);
        if (options.until != Step::Build) {
            throw TException("Simulating the demography and the genetics is not available in this version; "
                             "use --until build");
        }
    } catch (const TException& e) {
        window.finishProgress();
        logStream() << std::flush;
        if (window.stoppedByStrict()) {
            std::cerr << "ERROR: " << e.message() << " (stopped by --strict)" << std::endl;
            return StoppedByStrict;
        }
        std::cerr << "ERROR: " << e.message() << std::endl;
        return CommandFailed;
    } catch (const std::exception& e) {
        window.finishProgress();
        std::cerr << "ERROR: " << e.what() << std::endl;
        return CommandFailed;
    }
    window.finishProgress();
    logStream() << std::flush;
    return Success;
}

}  // namespace vandrel::batch
