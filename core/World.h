// The one object that holds a whole simulation: settings, drainage, generation database,
// populations and genetic demes, and the operations that build and run it. It is where the layers
// below are put together; the window and vandrel-batch call nothing else, and read what a run stored
// through core/WorldView.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "genetics/TDemeCollection.h"
#include "network/Population.h"
#include "util/OutputLedger.h"

namespace vandrel {

class WindowLink;
class TSegmentVector;
class StateDB;
struct TSegment;
class DemographicModel;
class SumStatsTable;

class World {
public:
    // The random stream is seeded by the first simulation that draws from it: from `seed`
    // (1 ... 161803398) when given, otherwise from the computer's clock as it stood at construction.
    explicit World(WindowLink* window, std::optional<int32_t> seed = std::nullopt);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Commands. Each refuses to start while another one runs (the window pumps its messages during a
    // run, so a click may land here): TException "Another command is still running!".
    void LoadSettings(const std::string& projectFile);
    void ClearWorld();
    void BuildWorld();
    void BuildDB();
    void SetStartingConditions();
    void SimulateDemography();
    // One generation at currentGeneration; its states go back to the segments. When no other
    // command ran since the last IterateCells, the next one starts from the states that one kept
    // instead of reading the segments again: a segment's state written directly in between (not
    // through a command) is not seen.
    void IterateCells();
    void SimulateGeneticData();

    // Ends the running demographic or genetic simulation at the next generation or replicate
    // boundary; nothing happens when no simulation runs. The database keeps the generations
    // simulated, the genetic files the complete replicates.
    void requestStop();
    bool isRunning() const { return running_; }
    // Whether the last simulation ended on a stop.
    bool wasStopped() const { return stopped_; }
    // Where the last simulation stopped, as the log says it ("after generation 120 of 300"); empty
    // when it was not stopped.
    const std::string& stopPlace() const { return stopPlace_; }
    // The last generation the database holds from the last demographic simulation; -1 while the
    // database holds none (before a simulation, after BuildDB or a change of the drainage).
    int32_t lastStoredGeneration() const { return lastStoredGeneration_; }
    // How often the last demographic simulation set a negative size to 0 (a segment that sent more
    // migrants than it held; each one is logged as it happens).
    int64_t negativeSizeCorrections() const { return negativeSizeCorrections_; }

    // Seeds the random stream now (and logs the seed) unless it was seeded already; the simulations
    // call it before their first draw.
    void seedRandomStream();
    // Starts the random streams afresh from `seed` (1 ... 161803398) for one draw of a study, whatever
    // ran before; the simulations that follow draw from it.
    void seedDraw(int32_t seed);

    // The populations of the current drainage, read from their files on first request.
    PopulationVector* getSourcePopulations();
    PopulationVector* getSamplePopulations();
    // Both collections of the current drainage, read if they were not yet.
    Populations populations();
    void writeImmigrants(const TSegment& segment);

    int32_t getTime(const TSegmentVector* drainage) const;
    void setTime(const TSegmentVector* drainage, int32_t generation);
    void nextGeneration();
    void previousGeneration();

    std::string geneticOutputName() const;

    // Destroys the populations placed on the current drainage; they are read again on demand.
    void destroyPopulations();
    // The fixed-length cut of the drainage as read, without the command check (BuildWorld cuts as part of
    // its own command; resizeFixedLengthSegs is the command). Refused when the drainage was reshaped
    // after the last cut: cutting the drainage as read again would silently undo that.
    void cutDrainage(float length);
    // Any operation other than the cut that changes the drainage tells the World so.
    void noteReshaped() { reshapedSinceCut_ = inputDrainage != nullptr; }
    // The database and the demes link into the segments: they go before any segment does.
    void releaseSegmentLinks();

    // Holds `running` for the length of one command; refuses to start while another one runs.
    class Command {
    public:
        explicit Command(World& world);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        World& world_;
    };

    std::unique_ptr<TSegmentVector> drainage;
    std::unique_ptr<TSegmentVector> inputDrainage;
    std::unique_ptr<StateDB> stateDB;
    std::unique_ptr<PopulationVector> sourcePopulations;
    std::unique_ptr<PopulationVector> samplePopulations;
    WindowLink* window;  // the window that owns this World; outlives it
    TSettings settings;
    bool dbFresh = false;
    TDemeCollection demes;
    std::string outputBaseName;
    // A batch of several demographic simulations numbers each one's outputs: d, and "_d" after the base name.
    int demographicSimulation = 1;
    std::string outputSuffix;
    // The error that ended the last genetic run's replicates early (shown, not thrown); empty when all ran.
    std::string geneticRunError;
    // The summary-statistics table that every genetic run adds its replicates to (vandrel-batch's one
    // table for all its runs); without it a run with sumStatsOutput on writes its own beside its files.
    std::unique_ptr<SumStatsTable> sumStatsTable;
    // Values set on the source populations by name whenever they are read (drawn from priors).
    std::vector<SourceOverride> sourceOverrides;
    // The output files of the last genetic run, each with whether it was written in full. Immigrant
    // series written while the samples are read are noted here too.
    OutputLedger outputs;

private:
    friend class GeneticRun;

    // The length of one simulation: a stop may be asked for while it lasts, and only then.
    class Simulation {
    public:
        explicit Simulation(World& world);
        ~Simulation();
        Simulation(const Simulation&) = delete;
        Simulation& operator=(const Simulation&) = delete;

    private:
        World& world_;
    };

    void clearWorld();
    void buildDrainage();
    void setStartingConditions();
    void iterateCells(bool segmentsAsLeft = false);
    void simulateDemography();
    bool stopDue() const { return stopRequested_; }
    void markStopped(const std::string& where);

    std::unique_ptr<DemographicModel> model_;  // the model of the running demographic simulation
    int32_t seed_;                             // the control value ran3 is seeded with, once
    bool seeded_ = false;
    bool running_ = false;
    bool simulating_ = false;  // a stop request is only taken while a simulation runs
    bool stopRequested_ = false;
    bool stopped_ = false;
    std::string stopPlace_;
    int32_t lastStoredGeneration_ = -1;
    // Commands started so far, and the count when the last IterateCells ended: when the next one
    // follows with no other command between, the segments hold what it left in them.
    int64_t commandsStarted_ = 0;
    int64_t commandsAtLastIteration_ = -1;
    int64_t negativeSizeCorrections_ = 0;
    bool reshapedSinceCut_ = false;
};

// The one line that sums up the negative sizes set to 0 in `simulations` demographic simulations;
// empty when there were none.
std::string negativeSizesSummary(int64_t corrections, int simulations = 1);

}  // namespace vandrel
