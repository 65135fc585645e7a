// The World's forward demographic simulation: starting conditions, the generation loop and the
// populations it starts from.
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "core/SettingsCheck.h"
#include "core/WindowLink.h"
#include "core/World.h"
#include "demography/DemographicModel.h"
#include "demography/Dynamic.h"
#include "demography/StartingConditions.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/OutputFiles.h"
#include "util/OutputPath.h"
#include "util/TException.h"
#include "util/Timer.h"

namespace vandrel {

namespace {

// Reads an interval from the window; 0 or less would never (or always) fire.
int positiveInterval(int value) {
    // The value becomes the divisor of a remainder, which is undefined for 0.
    if (value < 1) throw std::invalid_argument("interval must be at least 1");
    return value;
}

// The deterministic model maps the state of a generation to the next one and nothing else: once a
// generation repeats the one before it (the same stored row and the same states), every later one
// would too, and is stored without being computed again.
class SettledDetector {
public:
    // For any other model afterGeneration returns at its first test, so no generation is ever
    // skipped.
    explicit SettledDetector(bool deterministic) : deterministic_(deterministic) {}

    // Never goes back to false: once it holds, the generation loop repeats rows and no longer
    // calls afterGeneration.
    bool settled() const { return settled_; }

    // Needs two repeats in a row. If the rows of 49 and 50 are equal, the states of 50 are kept;
    // if row 51 is equal again and its states match the kept ones, the run is settled and 52 is
    // the first generation that is not computed.
    void afterGeneration(const StateDB& db, const ForwardState& state, int32_t t, bool mapsPending) {
        // A map still to come can change a state that seems at rest, so nothing settles before the
        // last one is applied. Dropping the snapshot keeps a later generation from being compared
        // with an outdated one.
        if (!deterministic_ || mapsPending || !db.sameAsPrevious(t)) {
            snapshotOf_ = -1;
            return;
        }
        // The arrays count only if they were kept one generation ago. growthRest is compared
        // exactly as well: a state that still changes there alone is not yet a repeat, even with
        // equal N and K.
        if (snapshotOf_ == t - 1 && state.N == n_ && state.K == k_ && state.growthRest == rest_) {
            settled_ = true;
            return;
        }
        // Copied only when the stored row repeats, so generations that still change the row cost
        // no copy.
        n_ = state.N;
        k_ = state.K;
        rest_ = state.growthRest;
        snapshotOf_ = t;
    }

private:
    bool deterministic_;
    bool settled_ = false;
    std::vector<int16_t> n_, k_;
    std::vector<float> rest_;
    // The generation whose states are kept, or -1 for none; generations are checked from 1 on, so
    // -1 never passes for the one before.
    int32_t snapshotOf_ = -1;
};

// The model holds the segments' states in its flat arrays for a whole run; they go back to the
// segments however the run ends.
class HeldState {
public:
    HeldState(DemographicModel& model, const StateDB& db) : model_(model), db_(db) { model.holdState(db); }
    // Runs on normal end, stop and exception alike, so the segments are not left with the states
    // from before the run.
    ~HeldState() { model_.releaseState(db_); }
    HeldState(const HeldState&) = delete;
    HeldState& operator=(const HeldState&) = delete;

private:
    // References only: the model and the database must outlive this object. During the loop
    // iterateCells keeps the model, since it makes one only when there is none.
    DemographicModel& model_;
    const StateDB& db_;
};

struct BitmapSeries {
    DisplayMode mode;
    const char* name;
};
// The generation loop goes through this list, asking the window for the switch and the interval of
// each mode.
constexpr BitmapSeries bitmapSeries[] = {
    {Density, "DemographyOutput/Density/Density.bmp"},
    {Migration, "DemographyOutput/Migration/Migration.bmp"},
    {Occupation, "DemographyOutput/Occupation/Occupation.bmp"},
};

// A population file read for `drainage`. A file that cannot be read or placed leaves no collection, so
// that every later request reads it again and fails the same way instead of using what was read.
std::unique_ptr<PopulationVector> readPopulations(TSegmentVector* drainage, const std::string& fileName,
                                                  PopulationKind kind) {
    auto collection = std::make_unique<PopulationVector>(drainage);
    ReadPopulations(*collection, fileName, kind);
    return collection;
}

}  // namespace

PopulationVector* World::getSourcePopulations() {
    if (!sourcePopulations) {
        auto read =
            readPopulations(drainage.get(), projectFolder + settings.initialPopFile, PopulationKind::Source);
        // Applied before the collection is stored, so an override that fails leaves none behind
        // and the next request reads the file again.
        applySourceOverrides(*read, sourceOverrides, settings.initialPopFile);
        sourcePopulations = std::move(read);
    }
    // The World keeps ownership; the pointer is valid until destroyPopulations.
    return sourcePopulations.get();
}

PopulationVector* World::getSamplePopulations() {
    if (!samplePopulations) {
        samplePopulations = readPopulations(drainage.get(), projectFolder + settings.sampleFile,
                                            PopulationKind::GeneticSample);
    }
    return samplePopulations.get();
}

Populations World::populations() {
    // Braces evaluate from left to right, so the samples are read before the sources.
    return {getSamplePopulations(), getSourcePopulations()};
}

void World::SetStartingConditions() {
    const Command command(*this);
    setStartingConditions();
}

// Without a command check, because SimulateDemography calls it inside its own command.
void World::setStartingConditions() {
    guarded("Starting conditions couldn't be set!", [&] {
        if (!stateDB || !drainage) throw std::logic_error("no database");
        logStream() << "\nSet starting conditions ... ";
        const myTimer timer;
        // The database only grows here: one of 300 generations becomes 500 when the settings ask
        // for 500, and stays at 300 when they ask for 200.
        if (stateDB->nbGenerations < settings.nbGenerations) {
            stateDB->everyGenerationDiffers = settings.demogModel != 1 || settings.dynamicEnvironment;
            stateDB->grow(settings.nbGenerations);
            // From 12000 BP, 500 generations of 20 years give a slider from 12000 to 2000.
            window->startTimeSlider(settings.realTimeBP,
                                    settings.realTimeBP - settings.nbGenerations * settings.generationTime,
                                    settings.nbGenerations);
        }
        currentGeneration = 0;
        currentTimeBP = settings.realTimeBP;
        overflowFactor = 0;
        // dbFresh holds from BuildDB until a simulation has run; after that the rows and states
        // left by the simulation must be cleared first.
        if (dbFresh) {
            logStream() << "(first time) ...";
        } else {
            logStream() << "(resetting) ...";
            stateDB->reset();
            for (TSegment* s : stateDB->segments) s->state.reset();
        }
        // The order matters: the carrying capacities and then the source populations fill the
        // segments, and only then do their densities go into the database as generation 0.
        ChangeGlobalK(stateDB->segments, settings.carrCap);
        SetInitialDensities(*getSourcePopulations(), settings.densityOverflow, settings.overflowRate);
        AddInitialDensitiesToDB(stateDB->segments);
        logStream() << "\nSet starting conditions ... done (Duration: " << durationText(timer.elapsed())
                    << ")" << std::endl;
    });
}

void World::IterateCells() {
    const Command command(*this);
    // The Command above has already raised the count. If the last IterateCells ended at 7, this
    // one is number 8 and 7 + 1 matches; a command in between would make it 9.
    const bool segmentsAsLeft = commandsAtLastIteration_ + 1 == commandsStarted_;
    // Stays at -1 if the generation throws. As the count is at least 1, the next call then cannot
    // match and reads the segments again.
    commandsAtLastIteration_ = -1;
    iterateCells(segmentsAsLeft);
    commandsAtLastIteration_ = commandsStarted_;
}

void World::iterateCells(bool segmentsAsLeft) {
    guarded("IterateCells() did not work!", [&] {
        if (!stateDB) throw std::logic_error("no database");
        // A single step may come before any simulation, or after the model was released with the
        // database.
        if (!model_) model_ = std::make_unique<DemographicModel>(settings);
        negativeSizeCorrections_ +=
            model_->runGeneration(*stateDB, settings.demogModel, currentGeneration, segmentsAsLeft);
        stateDB->finishGeneration(currentGeneration);
    });
}

void World::SimulateDemography() {
    const Command command(*this);
    // Refuses bad settings before the stop state, the segments or the database are touched.
    checkDemographicSettings(settings);
    const Simulation simulation(*this);
    setStartingConditions();
    seedRandomStream();
    // The starting conditions just stored are generation 0, so the database holds that one even if
    // the run stops early.
    lastStoredGeneration_ = 0;
    negativeSizeCorrections_ = 0;
    simulateDemography();
}

void World::simulateDemography() {
    guarded("SimulateDemography() did not work!", [&] {
        logStream() << "\n\nDemography simulation over " << settings.nbGenerations << " generations ..."
                    << std::flush;
        const myTimer timer;
        // Replaced even when a model exists, so nothing held from single steps or an earlier run
        // carries over.
        model_ = std::make_unique<DemographicModel>(settings);
        // After a cut the maps stay with the drainage as read, not with the one being simulated.
        const TSegmentVector* mapsOwner = inputDrainage ? inputDrainage.get() : drainage.get();
        std::size_t nextMap = 0;
        const std::size_t mapCount =
            settings.dynamicEnvironment && mapsOwner->dynamic ? mapsOwner->dynamic->maps.size() : 0;
        SettledDetector detector(settings.demogModel == 1);
        setTime(drainage.get(), 0);
        if (!stateDB) throw std::logic_error("no database");
        // Comes after the database check because it uses the database at once, and inside the
        // guarded block so that the states are back in the segments before an error leaves it.
        const HeldState held(*model_, *stateDB);
        while (currentGeneration < settings.nbGenerations) {
            // Counted up first, so the loop computes generations 1 to nbGenerations; generation 0
            // is the starting state.
            nextGeneration();
            if (settings.dynamicEnvironment) {
                if (!mapsOwner->dynamic) throw std::logic_error("the drainage was built without its maps");
                const auto& maps = mapsOwner->dynamic->maps;
                const std::size_t applied = nextMap;
                // Relies on the maps being sorted by generation. With maps at 0, 10, 10 and 50,
                // generation 1 applies the first and generation 10 the next two.
                for (; nextMap < maps.size() && maps[nextMap].generation <= currentGeneration; ++nextMap) {
                    mapsOwner->dynamic->applyMap(maps[nextMap]);
                }
                // The model works on its own arrays and would miss the change in the segments; one
                // reload serves all maps of this generation.
                if (nextMap != applied) model_->reloadKeep(*stateDB);
            }
            // Cannot be true while maps are pending, so repeating the row skips no change of the
            // environment.
            if (detector.settled()) {
                stateDB->repeatPrevious(currentGeneration);
            } else {
                iterateCells();
                detector.afterGeneration(*stateDB, model_->state(), currentGeneration, nextMap < mapCount);
            }
            // Set before the messages are handled, so that a window reading the World there finds
            // this generation counted.
            lastStoredGeneration_ = currentGeneration;
            window->processMessages();
            if (currentGeneration % positiveInterval(window->refreshInterval()) == 0) {
                window->setDisplayTime(currentGeneration, true);
                window->showElapsedTime(timer.elapsed());
            }
            for (const BitmapSeries& series : bitmapSeries) {
                // Tested before the interval is read, so a bad interval does no harm while its
                // series is off.
                if (!window->bitmapSwitch(series.mode)) continue;
                if (currentGeneration % positiveInterval(window->bitmapInterval(series.mode)) == 0) {
                    window->drawImage(series.mode,
                                      makeOutputPath(series.name, currentGeneration, settings.nbGenerations));
                }
            }
            // A stop asked for while the messages ran ends the run here, with this generation complete.
            if (stopDue()) {
                // The loop ends but the closing steps below still run, as after a full run.
                markStopped("after generation " + std::to_string(currentGeneration) + " of " +
                            std::to_string(settings.nbGenerations));
                break;
            }
        }
        logStream() << "\nDemography simulation done (Duration: " << durationText(timer.elapsed()) << ")"
                    << std::endl;
        // The next setStartingConditions must now clear what this run stored.
        dbFresh = false;
    });
}

void World::writeImmigrants(const TSegment& segment) {
    const std::string name = outputBaseName + "_Immigrants.nm";
    const std::string path = makeOutputPath(name, segment.id, drainage->size());
    std::ofstream out = openRecorded(&outputs, path, name);
    if (!out) return;
    out << "Generation Immigrants" << std::endl;
    // Starts at 1, since generation 0 is the starting state and no one has migrated yet.
    for (int32_t t = 1; t <= settings.nbGenerations; ++t) {
        int32_t sum = 0;
        // Adds up the arrivals from the neighbours: 2, 0 and 5 in generation 12 give the line "12
        // 7".
        for (int32_t j = 0; j < segment.nbNeighbour; ++j) sum += immigrantsAt(segment, j, t);
        out << t << " " << sum << std::endl;
    }
    // Closed through the ledger, which records whether the file was written in full.
    outputs.close(out, path);
}

}  // namespace vandrel
