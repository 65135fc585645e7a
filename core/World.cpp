/*
 * Owns the drainage, the generation database and the populations of a simulation, and builds, cuts
 * and releases them in the order that their links require. BuildWorld reads the drainage and cuts
 * it when a segment length is set; BuildDB then makes or empties the database for it. Public
 * commands hold a Command object and leave the work to functions without that check, so that one
 * command can use the steps of another. Demes, database and populations refer to segments, so they
 * are released before a drainage is replaced. The Command and Simulation objects put the running
 * and stop flags back even when an exception ends the work.
 */
#include "core/World.h"

#include <new>
#include <ostream>
#include <string>

#include "core/SumStatsTable.h"
#include "core/WindowLink.h"
#include "demography/DemographicModel.h"
#include "demography/DrawSeed.h"
#include "demography/Dynamic.h"
#include "demography/FastRandom.h"
#include "demography/Random.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/DynamicMaps.h"
#include "network/Population.h"
#include "network/Transformations.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/TException.h"
#include "util/Timer.h"

namespace vandrel {

namespace {

// The part after the last slash or backslash, cut before its last point.
std::string baseName(const std::string& name) {
    // The folder goes first, so a point in a folder name cuts nothing: "runs/v1.2/coast.set" gives
    // "coast". Only the last point counts, so "a.b.txt" gives "a.b".
    const auto slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto point = base.find_last_of('.');
    if (point != std::string::npos) base.erase(point);
    return base;
}

// Segments keep a link to the source population placed on them (and on the neighbours it spilled
// into); it must not outlive the collection.
void forgetSources(TSegmentVector* drainage) {
    // Either drainage may be absent when destroyPopulations passes both.
    if (!drainage) return;
    for (auto& [id, segment] : drainage->segments) segment->sourcePop = nullptr;
}

}  // namespace

World::Command::Command(World& world) : world_(world) {
    // Thrown before the flag is set: a constructor that throws has no destructor run, so the flag
    // of the command already running stays up.
    if (world_.running_) throw TException("Another command is still running!");
    world_.running_ = true;
    // Refused commands are not counted. IterateCells compares this count to find out whether
    // another command ran in between.
    ++world_.commandsStarted_;
}

World::Command::~Command() {
    world_.running_ = false;
}

// Clears the outcome of the last simulation before stop requests are accepted for this one.
World::Simulation::Simulation(World& world) : world_(world) {
    world_.stopped_ = false;
    world_.stopPlace_.clear();
    world_.stopRequested_ = false;
    world_.simulating_ = true;
}

World::Simulation::~Simulation() {
    // The stopped flag and the stop place are left alone, so that they can be read after the
    // simulation has ended.
    world_.simulating_ = world_.stopRequested_ = false;
}

// A given seed is stored negated, since ran3 takes a negative value as the signal to start afresh:
// 42 is kept as -42, and seedRandomStream turns it back to 42 for the fast stream.
World::World(WindowLink* owner, std::optional<int32_t> seed)
    : window(owner), seed_(seed ? -*seed : clockSeed()) {}

World::~World() {
    // Demes, database and populations hold links into the segments: they go first.
    demes.clear();
    stateDB.reset();
    sourcePopulations.reset();
    samplePopulations.reset();
    drainage.reset();
    inputDrainage.reset();
}

void World::seedRandomStream() {
    // Later simulations go on drawing from the same stream instead of repeating the numbers of the
    // first.
    if (seeded_) return;
    initialize_ran3(seed_);
    // The fast stream is seeded from the same seed, whether a run uses it or not.
    seedFastStream(static_cast<uint64_t>(-static_cast<int64_t>(seed_)));
    seeded_ = true;
}

void World::seedDraw(int32_t seed) {
    seedDrawStreams(seed);
    // Keeps the seedRandomStream call of the next simulation from replacing the streams just
    // started for this draw.
    seeded_ = true;
}

void World::LoadSettings(const std::string& projectFile) {
    const Command command(*this);
    settings.loadSettingsFile(projectFile);
}

// Has to run while the segments still exist, with detachSegments called before the database is
// destroyed. The next BuildDB makes a new database, and the next generation a new model.
void World::releaseSegmentLinks() {
    demes.clear();
    if (stateDB) stateDB->detachSegments();
    stateDB.reset();
    model_.reset();  // its flat state was made for the database's cells
    dbFresh = false;
    lastStoredGeneration_ = -1;
}

void World::destroyPopulations() {
    forgetSources(drainage.get());
    forgetSources(inputDrainage.get());
    sourcePopulations.reset();
    samplePopulations.reset();
}

void World::ClearWorld() {
    const Command command(*this);
    clearWorld();
}

// Carries no command check because BuildWorld calls it while holding its own command; ClearWorld
// would be refused there.
void World::clearWorld() {
    releaseSegmentLinks();
    destroyPopulations();
    drainage.reset();
    inputDrainage.reset();
    reshapedSinceCut_ = false;
}

void World::BuildWorld() {
    const Command command(*this);
    guarded("BuildWorld() did not work!", [&] {
        try {
            buildDrainage();
        } catch (...) {
            clearWorld();  // never keep a half-built drainage
            throw;
        }
    });
}

void World::buildDrainage() {
    logStream() << "\nBuild World ..." << std::endl;
    const myTimer timer;
    // 0 keeps the drainage as read; a length the cut cannot use is refused before the files are read.
    if (settings.segmentLength != 0) checkCutLength(settings.segmentLength);
    clearWorld();
    // The database this drainage will get is claimed before its neighbour tables are built (a cut
    // drainage gets its own tables, and the claim with them).
    MemoryClaim claim;
    // The second argument is true when each generation may differ: any model but 1, or a dynamic
    // environment. BuildDB applies the same test, so the two must be changed together.
    claim.perSeries = StateDB::leastBytesPerSeries(settings.nbGenerations,
                                                   settings.demogModel != 1 || settings.dynamicEnvironment);
    claim.by = "the generation database for " + std::to_string(settings.nbGenerations) +
               " generations (nbGenerations)";
    drainage = readDrainage(projectFolder + settings.nodeFile, projectFolder + settings.segmentFile,
                            settings.segmentLength == 0 ? claim : MemoryClaim{});
    // When a cut follows, the reader was given an empty claim; the real one has to be in place
    // before cutDrainage runs.
    drainage->claim = claim;
    // Read before the cut, because the maps belong to the drainage as read; cutDrainage then links
    // them to the cut one.
    if (settings.dynamicEnvironment) {
        drainage->dynamic =
            readDynamicEnvironment(*drainage, projectFolder + settings.dynamicEnvFile, projectFolder);
    }
    if (drainage->size() == 0) throw TException("The drainage contains no segments!");
    if (settings.segmentLength != 0) {
        guarded("resizeFixedLengthSegs() did not work!", [&] { cutDrainage(settings.segmentLength); });
    }
    logStream() << "Build world done (Duration: " << durationText(timer.elapsed())
                << "; Segments: " << drainage->size();
    if (settings.segmentLength != 0) logStream() << "; " << settings.segmentLength << " meter";
    logStream() << ")" << std::endl;
}

void World::cutDrainage(float length) {
    // A repeated cut starts from the drainage as read: after a cut to 500, a cut to 200 does not
    // divide the pieces of 500.
    TSegmentVector* input = inputDrainage ? inputDrainage.get() : drainage.get();
    if (!input) throw TException("There is no drainage to cut into segments!");
    // noteReshaped sets this only once a cut drainage exists, so changes made before the first cut
    // do not block it.
    if (reshapedSinceCut_) {
        throw TException(
            "The drainage has been reshaped since it was cut; a cut starts again from the drainage as read "
            "and "
            "would undo that. Cut before the other operations, or save the reshaped drainage and build from "
            "the saved files!");
    }
    // Built aside and put in place whole, so that a refused or failed cut leaves the drainages as they were.
    std::unique_ptr<TSegmentVector> cut = cutIntoFixedLengthSegments(*input, length);
    releaseSegmentLinks();
    destroyPopulations();
    // Only the first cut moves the drainage as read aside; later cuts replace the cut drainage and
    // leave this one in place.
    if (!inputDrainage) inputDrainage = std::move(drainage);
    drainage = std::move(cut);
    // Renewed at each cut, since the assignment above destroyed the drainage that the maps were
    // linked to before.
    if (inputDrainage->dynamic) inputDrainage->dynamic->cut = drainage.get();
    reshapedSinceCut_ = false;
}

void World::BuildDB() {
    const Command command(*this);
    guarded("BuildDB() did not work!", [&] {
        if (!drainage) throw TException("BuildDB(): no drainage has been built!");
        logStream() << "\nCreate DB for " << drainage->size() << " segments and " << settings.nbGenerations
                    << " generations ... ";
        const myTimer timer;
        if (stateDB) {
            // An existing database is emptied and used again at its old length;
            // setStartingConditions grows it if the settings now ask for more generations.
            stateDB->reset();
        } else {
            const bool everyGenerationDiffers = settings.demogModel != 1 || settings.dynamicEnvironment;
            try {
                stateDB =
                    std::make_unique<StateDB>(*drainage, settings.nbGenerations, everyGenerationDiffers);
            } catch (const std::bad_alloc&) {
                // The user can act on this; "BuildDB() did not work!" would leave them guessing.
                throw TException("BuildDB(): the generation database for " +
                                 std::to_string(drainage->size()) + " segments and " +
                                 std::to_string(settings.nbGenerations) +
                                 " generations (nbGenerations) does not fit in memory!");
            }
        }
        dbFresh = true;
        lastStoredGeneration_ = -1;
        logStream() << "done. (Duration: " << durationText(timer.elapsed()) << ")" << std::endl;
    });
}

// Only raises a flag, which the simulation reads once its current step is complete. Outside a
// simulation the request is dropped, so it cannot end the next one.
void World::requestStop() {
    if (simulating_) stopRequested_ = true;
}

void World::markStopped(const std::string& where) {
    stopped_ = true;
    stopPlace_ = where;
    logStream() << "\nStopped on request " << where << "." << std::endl;
}

// The drainage is only checked for having segments; the generation returned is not stored in it.
int32_t World::getTime(const TSegmentVector* d) const {
    if (!d || d->size() == 0) throw TException("getTime(): no segments are created!");
    return currentGeneration;
}

void World::setTime(const TSegmentVector* d, int32_t generation) {
    if (!d || d->size() == 0) throw TException("setTime(): no segments are created!");
    currentGeneration = generation;
    // Years BP fall as generations pass: from 10000 BP with 25 years a generation, generation 40
    // is at 10000 - 25 * 40 = 9000 BP.
    currentTimeBP = settings.realTimeBP - settings.generationTime * generation;
}

// Moves both values together, in step with setTime: one generation of 25 years after 9000 BP is
// 8975 BP.
void World::nextGeneration() {
    currentGeneration += 1;
    currentTimeBP -= settings.generationTime;
}

void World::previousGeneration() {
    currentGeneration -= 1;
    currentTimeBP += settings.generationTime;
}

// One correction reads "1 time", three read "3 times"; the number of simulations is added only
// when there was more than one.
std::string negativeSizesSummary(int64_t corrections, int simulations) {
    if (corrections == 0) return "";
    std::string line = "WARNING: " + std::to_string(corrections) + (corrections == 1 ? " time" : " times") +
                       " a segment sent more migrants than it held and its size was set to 0";
    if (simulations > 1) line += " (in " + std::to_string(simulations) + " demographic simulations)";
    return line +
           "; the lines \"Error in State::add_BilanMigr_to_N()\" above list them, and the user guide "
           "says why they happen.";
}

// Project "runs/coast.set" with sample file "fish.txt" and data type name DNA gives
// "coast_fish_DNA".
std::string World::geneticOutputName() const {
    return baseName(settings.projectFileName) + "_" + baseName(settings.sampleFile) + "_" +
           settings.dataTypeName;
}

}  // namespace vandrel
