#include "app/batch/BatchRunner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include "app/batch/BatchWindow.h"
#include "app/batch/Exports.h"
#include "app/batch/FileNames.h"
#include "app/batch/GeoJsonExport.h"
#include "app/batch/OutputFolderLock.h"
#include "app/batch/RunFiles.h"
#include "app/batch/StopSignals.h"
#include "core/GeneratorText.h"
#include "core/Priors.h"
#include "core/SampleDiagnosis.h"
#include "core/SettingsCheck.h"
#include "core/SumStatsTable.h"
#include "core/World.h"
#include "core/WorldOperations.h"
#include "demography/DrawSeed.h"
#include "network/Drainage.h"
#include "network/DrainageSave.h"
#include "network/Geography.h"
#include "network/Population.h"
#include "network/Transformations.h"
#include "util/Log.h"
#include "util/OutputFiles.h"
#include "util/OutputPath.h"
#include "util/TException.h"

namespace vandrel::batch {

namespace {

template <class Writer>
void exportTable(const std::string& fileName, World& world, Writer write) {
    if (fileName.empty()) return;
    std::ofstream out(fileName);
    if (!out) throw TException("File '" + fileName + "' could not be opened!");
    noteOutputFile(fileName);
    write(out, world);
    out.flush();
    if (!out) throw TException("File '" + fileName + "' could not be written!");
}

// The drainage's lines and the populations' points, each in a file of its own.
void exportGeoJsonFiles(const std::string& fileName, World& world) {
    exportTable(fileName, world, exportGeoJson);
    if (!fileName.empty()) exportTable(populationsFileName(fileName), world, exportGeoJsonPopulations);
}

// Runs started together must not share a seed, as clock seeds taken in one hundredth of a second do.
int32_t entropySeed() {
    std::random_device entropy;
    return std::uniform_int_distribution<int32_t>(1, 161803398)(entropy);
}

// Outputs go under DIR: made now, so that a folder that cannot be made stops the run before it starts.
void useOutputFolder(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir, error)) {
        throw TException("The output folder '" + dir + "' could not be created!");
    }
    outputFolderOverride = dir.back() == '/' ? dir : dir + "/";
}

void apply(World& world, const NetworkStep& step) {
    TSegmentVector* drainage = world.drainage.get();
    switch (step.operation) {
        case NetworkOperation::RemoveLoops:
            return resizeByRemovingLoops(world);
        case NetworkOperation::KeepSampled:
            return resizeToDrainageWithSample(world);
        case NetworkOperation::Trim:
            return resizeByDeletingUpperMostSeg(world, static_cast<int32_t>(step.value));
        case NetworkOperation::Smallest:
            return resizeSmallestDrainageWithSideSeg(world, static_cast<int32_t>(step.value));
        case NetworkOperation::DeleteSegment: {
            TSegment* segment = drainage->findSegment(static_cast<int32_t>(step.value));
            if (!segment) {
                throw TException("Segment '" + std::to_string(static_cast<long long>(step.value)) +
                                 "' does not exist in the drainage!");
            }
            return deleteSegment(world, segment);
        }
        case NetworkOperation::Cut:
            return resizeFixedLengthSegs(world, static_cast<float>(step.value));
        case NetworkOperation::LengthsFromGeography:
            return lengthsFromGeography(world);
        case NetworkOperation::PositionsFromNodes:
            return positionsFromNodes(world);
    }
}

void writeDistances(World& world, const std::string& fileName) {
    std::ofstream out(fileName);
    if (!out) throw TException("File '" + fileName + "' could not be opened!");
    noteOutputFile(fileName);
    writeSampleDistances(out, world);
    out.flush();
    if (!out) throw TException("File '" + fileName + "' could not be written!");
}

// A table named beside the genetic files goes into the folder the run makes for them: made now, so
// that the check of the outputs finds it. Any other folder a table names must exist.
void makeGeneticFolderFor(const std::string& table) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(table).parent_path();
    std::error_code error;
    if (table.empty() || folder.empty() || fs::exists(folder, error)) return;
    const fs::path genetic = outputFolder() + "GeneticOutput";
    if (fs::absolute(folder, error).lexically_normal() == fs::absolute(genetic, error).lexically_normal()) {
        fs::create_directories(genetic, error);
    }
}

// The files this run wrote in full, for the closing summary.
std::vector<std::string> filesWritten(const std::set<std::string>& unfinished) {
    std::vector<std::string> written;
    for (const std::string& file : outputFilesWritten.files()) {
        const std::string path = std::filesystem::path(file).lexically_normal().string();
        if (!unfinished.count(path)) written.push_back(path);
    }
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    return written;
}

class Run {
public:
    Run(const BatchOptions& options, BatchWindow& window) : options_(options), window_(window) {}

    void execute() {
        // A failed run still names the files it finished, and never one it could not finish.
        try {
            runSteps();
        } catch (...) {
            listWritten();
            throw;
        }
        if (!stopNote_.empty()) logStream() << "\n" << stopNote_ << std::endl;
        const std::string negative = negativeSizesSummary(negativeSizes_, demographies_);
        if (!negative.empty()) logStream() << "\n" << negative << std::endl;
        if (unusableDraws_ > 0) {
            logStream() << "\nWARNING: " << unusableDraws_ << " of " << demographies_
                        << " parameter draws could not be used (status 'uncolonised' in the table)."
                        << std::endl;
        }
        listWritten();
    }

private:
    void listWritten() const {
        const std::vector<std::string> written = filesWritten(unfinished_);
        if (written.empty()) return;
        logStream() << "\nOutput files written (" << written.size() << "):" << std::endl;
        for (const std::string& file : written) logStream() << "  " << file << std::endl;
    }

    // The genetic outputs that are missing or cut short; the first of them, if any.
    std::string noteUnfinished(const World& world) {
        std::string first;
        for (const OutputRecord& record : world.outputs.records()) {
            if (record.outcome == FileOutcome::Complete) continue;
            unfinished_.insert(std::filesystem::path(record.path).lexically_normal().string());
            if (first.empty()) first = record.path;
        }
        return first;
    }

    void runSteps() {
        const int32_t runSeed = options_.drawSeed ? *options_.drawSeed
                                : options_.seed   ? *options_.seed
                                                  : entropySeed();
        World world(&window_, runSeed);
        // The window draws this World's pictures and turns stop signals into its stop request until it goes.
        window_.attach(&world);
        struct Detach {
            BatchWindow& window;
            ~Detach() { window.attach(nullptr); }
        } detach{window_};
        world.seedRandomStream();  // the seed opens the log, whatever the run does
        if (!options_.seed) {
            logStream() << "The seed was drawn from the system's entropy source; --seed repeats this run."
                        << std::endl;
        }
        world.settings.loadSettingsFile(options_.projectFile);
        const int sims =
            options_.drawSeed ? 1 : options_.demogSims.value_or(std::max(1, world.settings.nbDemogSims));
        world.settings.nbDemogSims = sims;
        world.settings.paupOutput = options_.paup;
        world.settings.genealogiesOutput = options_.genealogies;
        world.settings.immigrantsOutput = options_.immigrants;
        world.settings.vcfOutput = options_.vcf || options_.vcfGz;
        world.settings.vcfCompressed = options_.vcfGz;
        world.settings.genepopOutput = options_.genepop;
        std::optional<Generator> priorsGenerator;
        const std::vector<Prior> priors =
            options_.priors.empty() ? std::vector<Prior>{} : readPriors(options_.priors, &priorsGenerator);
        world.settings.generator = options_.generator.value_or(priorsGenerator.value_or(Generator::Exact));
        logStream() << generatorLogLine(world.settings.generator) << std::endl;
        for (int d = 1; d <= sims; ++d) {
            // Drawn before the drainage is built: the carrying capacity and the generations shape it.
            if (!priors.empty()) startDraw(world, priors, runSeed, d, sims);
            // Every demographic simulation starts from the network as read, maps included.
            window_.showStatus("Building drainage...");
            world.BuildWorld();
            if (d == 1) checkOutputs(world, sims, priors);
            // The table is made by the first draw's checks, after that draw's values are known.
            if (!priors.empty() && world.sumStatsTable) {
                world.sumStatsTable->setDraw(draw_.number, draw_.seed, draw_.sourceValues);
            }
            if (options_.reshapesNetwork()) {
                reshape(world, d == 1);
                // Without a step to run, the operations and the saves are the whole job.
                if (options_.stopsAfterReshaping()) {
                    stopNote_ =
                        "Stopped after the network operations and saves: without --until no simulation runs.";
                    return;
                }
            }
            world.BuildDB();
            if (stopSignal() != 0) return;
            if (options_.until == Step::Build) {
                exportGeoJsonFiles(options_.exportGeoJson, world);
                stopNote_ = "Stopped after the build (--until build): no simulation ran.";
                return;
            }

            window_.showStatus("Running demography simulation " + std::to_string(d) + " of " +
                               std::to_string(sims) + "...");
            logStream() << "Building and simulating a world with settings ..." << std::endl;
            window_.beginDemography(world.settings.nbGenerations);
            window_.setImageSuffix(simulationSuffix(d, sims));
            world.SimulateDemography();
            window_.endDemography();
            negativeSizes_ += world.negativeSizeCorrections();
            ++demographies_;
            // The generations simulated stay in the database, but a cut-short history is no result to export.
            if (world.wasStopped() || stopSignal() != 0) return;
            logStream() << "Demographic simulation done." << std::endl;
            exportTable(numbered(options_.exportSizes, d, sims), world, exportSizes);
            exportTable(numbered(options_.exportSegments, d, sims), world, exportSegments);
            exportGeoJsonFiles(numbered(options_.exportGeoJson, d, sims), world);
            if (options_.until == Step::Demography) {
                stopNote_ =
                    "Stopped after the demographic simulation (--until demography): no genetic "
                    "simulation ran.";
                continue;
            }

            world.demographicSimulation = d;
            world.outputSuffix = simulationSuffix(d, sims);
            if (!priors.empty()) {
                // A draw's files carry its number, whichever chunk made them.
                world.demographicSimulation = static_cast<int>(options_.firstDraw + d - 1);
                world.outputSuffix = "_" + std::to_string(options_.firstDraw + d - 1);
            }
            window_.showStatus("Running coalescence simulation...");
            window_.beginGenetics();
            try {
                world.SimulateGeneticData();
            } catch (const NoSampleColonised& unusable) {
                noteUnfinished(world);
                if (priors.empty() || !world.sumStatsTable) throw;
                window_.endGenetics();
                recordUnusableDraw(world, d, unusable.message());
                if (stopSignal() != 0) return;
                continue;
            } catch (...) {
                noteUnfinished(world);  // a file cut short is never listed as written
                throw;
            }
            window_.endGenetics();
            // The window only shows this in a box; for a script it is a failed command, and so is a
            // genetic output that is missing or cut short.
            const std::string unfinished = noteUnfinished(world);
            if (!world.geneticRunError.empty()) throw TException(world.geneticRunError);
            if (!unfinished.empty()) throw TException("File '" + unfinished + "' could not be written!");
            if (world.wasStopped() || stopSignal() != 0) return;
        }
    }

    // Before anything is written, and before the first generation: the maps an environment file names
    // are known once the drainage is built.
    void checkOutputs(World& world, int sims, const std::vector<Prior>& priors) {
        const std::vector<RunFile> outputs = runOutputs(options_, sims);
        const std::vector<RunFile> inputs = runInputs(options_, world);
        std::string clash = fileClash(inputs, outputs);
        if (clash.empty() && options_.until == Step::Genetics && !options_.stopsAfterReshaping()) {
            const std::string folder = options_.outputDir.empty() ? projectFolder : options_.outputDir + "/";
            clash = geneticOutputClash(inputs, folder + "GeneticOutput", world.geneticOutputName());
        }
        if (!clash.empty()) throw TException(clash);
        useOutputFolder(options_.outputDir);
        lockOutputFolders();
        if (options_.until == Step::Genetics) makeGeneticFolderFor(options_.sumStats);
        // Many numbered outputs share a few folders: each folder is tried once.
        std::set<std::string> folders;
        for (const RunFile& output : outputs) {
            std::error_code error;
            const bool exists = std::filesystem::exists(output.path, error);
            if (!exists && !folders.insert(std::filesystem::path(output.path).parent_path().string()).second)
                continue;
            refuseUnwritableFile(output.path, output.role);
        }
        if (!options_.sumStats.empty()) {
            std::vector<const SettingsField*> drawn;
            DrawColumns draws;
            for (const Prior& prior : priors) {
                if (prior.field) {
                    drawn.push_back(prior.field);
                } else {
                    draws.sourceValues.push_back(prior.name());
                }
            }
            world.sumStatsTable =
                std::make_unique<SumStatsTable>(options_.sumStats, drawn, priors.empty() ? nullptr : &draws);
            window_.beginTable(int64_t{sims} * std::max(0, world.settings.nbGeneticSims));
        }
    }

    // The folders the genetic outputs and the pictures go to, held until the run ends.
    void lockOutputFolders() {
        if (!options_.outputDir.empty()) return folderLock_.lock(options_.outputDir);
        const ImageSeriesOptions& images = options_.images;
        if (options_.until == Step::Genetics && !options_.stopsAfterReshaping()) {
            folderLock_.lock(outputFolder() + "GeneticOutput");
        }
        if (images.density > 0 || images.migration > 0 || images.occupation > 0) {
            folderLock_.lock(outputFolder() + "DemographyOutput");
        }
    }

    // Each draw has a stream of its own, given by the run's seed and its number, so that a study cut
    // into chunks gives the rows of one run; --draw-seed gives the stream of one row directly.
    void startDraw(World& world, const std::vector<Prior>& priors, int32_t runSeed, int d, int sims) {
        const int64_t draw = options_.firstDraw + d - 1;
        const int32_t seed = options_.drawSeed ? *options_.drawSeed : drawSeed(runSeed, draw);
        logStream() << "\nDraw " << draw << " (" << d << " of " << sims << "), seed " << seed << ":"
                    << std::endl;
        world.seedDraw(seed);
        world.sourceOverrides = drawPriors(priors, world.settings);
        draw_ = {draw, seed, {}};
        for (const SourceOverride& o : world.sourceOverrides)
            draw_.sourceValues.push_back(std::to_string(o.value));
    }

    // A draw whose history colonised no sample keeps its rows in the table, marked, and the study
    // goes on: one such corner of the priors must not end a reference table.
    void recordUnusableDraw(World& world, int d, const std::string& why) {
        std::vector<std::string> names;
        for (const auto& sample : world.getSamplePopulations()->pops) names.push_back(sample->name);
        world.sumStatsTable->startRun(world.settings, names, d);
        world.sumStatsTable->addUnusableRun(world.settings.nbGeneticSims, "uncolonised");
        ++unusableDraws_;
        logStream() << "\nWARNING: the parameters of draw " << draw_.number
                    << " give no genes, its rows in the table say 'uncolonised': " << why << std::endl;
    }

    void reshape(World& world, bool save) {
        for (const NetworkStep& step : options_.networkSteps) {
            apply(world, step);
            logStream() << "\nDrainage now has " << world.drainage->size() << " segments." << std::endl;
        }
        if (!save) return;
        if (options_.saveDrainage.size() == 2) {
            saveDrainage(*world.drainage, options_.saveDrainage[0], options_.saveDrainage[1],
                         options_.projectFile);
            noteOutputFile(options_.saveDrainage[0]);
            noteOutputFile(options_.saveDrainage[1]);
            logStream() << "\nDrainage saved to '" << options_.saveDrainage[0] << "' and '"
                        << options_.saveDrainage[1] << "'." << std::endl;
        }
        if (!options_.distances.empty()) writeDistances(world, options_.distances);
        if (!options_.untilGiven) exportGeoJsonFiles(options_.exportGeoJson, world);
    }

    const BatchOptions& options_;
    BatchWindow& window_;
    struct Draw {
        int64_t number = 0;
        int32_t seed = 0;
        std::vector<std::string> sourceValues;
    } draw_;                // the current draw of a run with priors
    std::string stopNote_;  // the one line that says the run stopped before the genetic simulation
    int64_t negativeSizes_ = 0;
    int demographies_ = 0;
    int unusableDraws_ = 0;             // demographic simulations whose drawn parameters gave no genes
    std::set<std::string> unfinished_;  // output files that are missing or cut short
    OutputFolderLock folderLock_;
};

}  // namespace

int runBatch(const BatchOptions& options) {
    const bool progress = !options.quiet && (options.progress || ::isatty(STDERR_FILENO));
    BatchWindow window(options.strict, progress, options.refresh, options.images);
    installStopSignals();
    int status = Success;
    try {
        Run(options, window).execute();
    } catch (const TException& e) {
        window.finishProgress();
        std::cout << std::flush;
        std::cerr << "ERROR: " << e.message() << std::endl;
        // A setting is named as the project file holds it: its line and that line's comment.
        if (const auto* refused = dynamic_cast<const SettingRefused*>(&e);
            refused && refused->row().line > 0) {
            std::cerr << "\tproject file '" << options.projectFile << "', line " << refused->row().line
                      << ": " << refused->row().comment << std::endl;
        }
        status = window.stoppedByStrict() ? StoppedByStrict : CommandFailed;
    } catch (const std::exception& e) {
        window.finishProgress();
        std::cout << std::flush;
        std::cerr << "ERROR: " << e.what() << std::endl;
        status = CommandFailed;
    }
    window.finishProgress();
    if (status == Success && stopSignal() != 0) {
        logStream() << "\nStopped by signal " << stopSignal() << "; the files written are complete."
                    << std::endl;
        status = stoppedBySignal(stopSignal());
    }
    // A log that did not reach its file (a full disk, a closed output) fails the run for a script.
    std::cout << std::flush;
    if (status == Success && (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout))) {
        std::cerr << "ERROR: The log could not be written to standard output!" << std::endl;
        status = CommandFailed;
    }
    return status;
}

}  // namespace vandrel::batch
