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
std::string simulationSuffix(int d, int count) {
    if (count <= 1) return "";
    std::string number = std::to_string(d);
    number.insert(0, std::size_t(std::max(0, digits(count) - digits(d))), '0');
    return "_" + number;
}

std::string numbered(const std::string& name, int d, int count) {
    if (name.empty()) return name;
    const auto slash = name.find_last_of('/');
    const auto point = name.find_last_of('.');
    const bool hasExtension = point != std::string::npos && (slash == std::string::npos || point > slash);
    const std::string suffix = simulationSuffix(d, count);
    return hasExtension ? name.substr(0, point) + suffix + name.substr(point) : name + suffix;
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
        world.settings.nbDemogSims = sims;
        world.settings.paupOutput = options_.paup;
        world.settings.genealogiesOutput = options_.genealogies;
        world.settings.immigrantsOutput = options_.immigrants;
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

            world.demographicSimulation = d;
            world.outputSuffix = simulationSuffix(d, sims);
            window_.showStatus("Running coalescence simulation...");
            world.SimulateGeneticData();
            window_.finishProgress();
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
