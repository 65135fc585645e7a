#include "app/batch/BatchRunner.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "app/batch/BatchWindow.h"
#include "app/batch/Exports.h"
#include "core/TException.h"
#include "core/World.h"
#include "util/Log.h"

namespace vandrel::batch {

namespace {

int digits(int value) { return static_cast<int>(std::to_string(value).size()); }

// With several demographic simulations every output of simulation d gets "_d" (zero-padded to the
// digits of their number) before its extension, so that nothing is overwritten.
std::string numbered(const std::string& name, int d, int count) {
    if (count <= 1) return name;
    std::string number = std::to_string(d);
    number.insert(0, std::size_t(std::max(0, digits(count) - digits(d))), '0');
    const auto slash = name.find_last_of('/');
    const auto point = name.find_last_of('.');
    const bool hasExtension = point != std::string::npos && (slash == std::string::npos || point > slash);
    return hasExtension ? name.substr(0, point) + "_" + number + name.substr(point) : name + "_" + number;
}

template <class Writer>
void exportTable(const std::string& fileName, const World& world, Writer write) {
    if (fileName.empty()) return;
    std::ofstream out(fileName);
    if (!out) throw TException("File '" + fileName + "' could not be opened!");
    write(out, world);
    out.flush();
    if (!out) throw TException("File '" + fileName + "' could not be written!");
}

class Run {
public:
    Run(const BatchOptions& options, BatchWindow& window) : options_(options), window_(window) {}

    void execute() {
        World world(&window_, options_.seed);
        world.settings.loadSettingsFile(options_.projectFile);
        const int sims = options_.demogSims.value_or(std::max(1, world.settings.nbDemogSims));
        for (int d = 1; d <= sims; ++d) {
            // Every demographic simulation starts from the network as read, maps included.
            window_.showStatus("Building drainage...");
            world.BuildWorld();
            world.BuildDB();
            if (options_.until == Step::Build) return;

            window_.showStatus("Running demography simulation " + std::to_string(d) + " of " +
                               std::to_string(sims) + "...");
            logStream() << "Building and simulating a world with settings ..." << std::endl;
            world.SimulateDemography();
            logStream() << "Demographic simulation done." << std::endl;
            window_.finishProgress();
            exportTable(numbered(options_.exportSizes, d, sims), world, exportSizes);
            exportTable(numbered(options_.exportSegments, d, sims), world, exportSegments);
            if (options_.until == Step::Demography) continue;
            throw TException("Simulating the genetics is not available in this version; use --until demography");
        }
    }

private:
    const BatchOptions& options_;
    BatchWindow& window_;
};

}  // namespace

int runBatch(const BatchOptions& options) {
    const bool progress = !options.quiet && (options.progress || ::isatty(STDERR_FILENO));
    BatchWindow window(options.strict, progress, options.refresh);
    int status = Success;
    try {
        Run(options, window).execute();
    } catch (const TException& e) {
        window.finishProgress();
        std::cout << std::flush;
        std::cerr << "ERROR: " << e.message() << std::endl;
        status = window.stoppedByStrict() ? StoppedByStrict : CommandFailed;
    } catch (const std::exception& e) {
        window.finishProgress();
        std::cout << std::flush;
        std::cerr << "ERROR: " << e.what() << std::endl;
        status = CommandFailed;
    }
    window.finishProgress();
    std::cout << std::flush;
    return status;
}

}  // namespace vandrel::batch
