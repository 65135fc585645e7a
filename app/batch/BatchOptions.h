// The command line of vandrel-batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/ImageSeries.h"
#include "demography/FastRandom.h"

namespace vandrel::batch {

enum class Step { Build = 0, Demography = 1, Genetics = 2 };

// The window's network transformations and geography commands, in the order the command line gives them.
enum class NetworkOperation {
    RemoveLoops,
    KeepSampled,
    Trim,           // value: rounds
    Smallest,       // value: depth of side branches
    DeleteSegment,  // value: SegID
    Cut,            // value: length in metres
    LengthsFromGeography,
    PositionsFromNodes,
};

struct NetworkStep {
    NetworkOperation operation;
    double value = 0;
};

struct BatchOptions {
    std::string projectFile;
    std::optional<int32_t> seed;
    Step until = Step::Genetics;
    bool untilGiven = false;
    bool quiet = false;
    bool progress = false;
    bool strict = false;
    std::optional<int32_t> demogSims;  // default: the project file's nbDemogSims (at least 1)
    int refresh = 10;                  // generations between progress updates
    std::string exportSizes;
    std::string exportSegments;
    std::string exportGeoJson;
    bool paup = false;         // NEXUS/PAUP files of every replicate
    bool genealogies = false;  // Tree.tri dumps
    bool immigrants = false;   // immigrant series of the sampled segments
    bool vcf = false;          // a VCF file of every replicate
    bool vcfGz = false;        // ... bgzipped and indexed
    bool genepop = false;      // a Genepop file of every replicate
    std::vector<NetworkStep> networkSteps;
    std::vector<std::string> saveDrainage;  // node file, segment file
    std::string distances;
    std::string sumStats;             // the summary-statistics table of every replicate
    std::string priors;               // fields drawn before every demographic simulation
    int64_t firstDraw = 1;            // with priors: the number of the first draw
    std::optional<int32_t> drawSeed;  // with priors: the one draw's own seed, in place of the derived one
    // The stream of the simulations' random numbers; default: the priors file's, else exact.
    std::optional<Generator> generator;
    std::string outputDir;  // GeneticOutput/ and DemographyOutput/ go here instead of the project's folder
    ImageSeriesOptions images;  // the image series and their file format

    // Network operations or saves: the drainage is loaded and reshaped before anything else runs.
    bool reshapesNetwork() const {
        return !networkSteps.empty() || !saveDrainage.empty() || !distances.empty();
    }
    // Without --until, such a run ends after the operations and saves.
    bool stopsAfterReshaping() const { return reshapesNetwork() && !untilGiven; }
};

// Why an option asks for an output that the run will not reach (its step comes after the run stops),
// for the usage error; empty when every output asked for is reached.
std::string unreachableOutput(const BatchOptions& options);

// Exit statuses of vandrel-batch.
enum ExitStatus : int { Success = 0, CommandFailed = 1, WrongUsage = 2, StoppedByStrict = 3 };
// A run stopped by a signal exits with 128 plus the signal's number (130 for SIGINT, 143 for SIGTERM).
constexpr int stoppedBySignal(int signal) {
    return 128 + signal;
}

// Fills `options` from the command line. Returns an exit status when the run ends here
// (help, version or wrong usage, reported on the way), nothing when the run should go on.
std::optional<int> parseOptions(int argc, const char* const* argv, BatchOptions& options);

}  // namespace vandrel::batch
