#include "core/World.h"

#include <ostream>

#include "core/TException.h"
#include "demography/DemographicModel.h"
#include "demography/Random.h"
#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "network/Transformations.h"
#include "util/Log.h"
#include "util/Timer.h"
#include "core/Clock.h"

namespace vandrel {

namespace {

// The part after the last slash or backslash, cut before its last point.
std::string baseName(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto point = base.find_last_of('.');
    if (point != std::string::npos) base.erase(point);
    return base;
}

}  // namespace

World::World(WindowLink* owner, std::optional<int32_t> seed) : window(owner) {
    initialize_ran3(seed ? -*seed : clockSeed());
}

World::~World() {
    // Demes, database and populations hold links into the segments: they go first.
    demes.clear();
    stateDB.reset();
    drainage.reset();
    inputDrainage.reset();
    sourcePopulations.reset();
    samplePopulations.reset();
}

void World::destroyPopulations() {
    sourcePopulations.reset();
    samplePopulations.reset();
}

void World::ClearWorld() {
    // Demes and the database hold links into the segments: they go first.
    demes.clear();
    stateDB.reset();
    drainage.reset();
    inputDrainage.reset();
    dbFresh = false;
    destroyPopulations();
}

void World::BuildWorld() {
    guarded("BuildWorld() did not work!", [&] {
        try {
            buildDrainage();
        } catch (...) {
            ClearWorld();  // never keep a half-built drainage
            throw;
        }
    });
}

void World::buildDrainage() {
    logStream() << "\nBuild World ..." << std::endl;
    const myTimer timer;
    // 0 keeps the drainage as read; a length the cut cannot use is refused before the files are read.
    if (settings.segmentLength != 0) checkCutLength(settings.segmentLength);
    ClearWorld();
    drainage = std::make_unique<TSegmentVector>(this, true);
    if (drainage->size() == 0) throw TException("The drainage contains no segments!");
    if (settings.segmentLength != 0) {
        demes.clear();
        stateDB.reset();
        destroyPopulations();
        dbFresh = false;
        resizeFixedLengthSegs(*this, settings.segmentLength);
    }
    logStream() << "Build world done (Duration: " << durationText(timer.elapsed())
                << "; Segments: " << drainage->size();
    if (settings.segmentLength != 0) logStream() << "; " << settings.segmentLength << " meter";
    logStream() << ")" << std::endl;
}

void World::BuildDB() {
    guarded("BuildDB() did not work!", [&] {
        if (!drainage) throw TException("BuildDB(): no drainage has been built!");
        logStream() << "\nCreate DB for " << drainage->size() << " segments and " << settings.nbGenerations
                    << " generations ... ";
        const myTimer timer;
        if (stateDB) {
            stateDB->reset();
        } else {
            stateDB = std::make_unique<StateDB>(this);
        }
        dbFresh = true;
        logStream() << "done. (Duration: " << durationText(timer.elapsed()) << ")" << std::endl;
    });
}

int32_t World::getTime(const TSegmentVector* d) const {
    if (!d || d->size() == 0) throw TException("getTime(): no segments are created!");
    return currentGeneration;
}

void World::setTime(const TSegmentVector* d, int32_t generation) {
    if (!d || d->size() == 0) throw TException("setTime(): no segments are created!");
    currentGeneration = generation;
    currentTimeBP = settings.realTimeBP - settings.generationTime * generation;
}

void World::nextGeneration() {
    currentGeneration += 1;
    currentTimeBP -= settings.generationTime;
}

void World::previousGeneration() {
    currentGeneration -= 1;
    currentTimeBP += settings.generationTime;
}

std::string World::geneticOutputName() const {
    return baseName(settings.projectFileName) + "_" + baseName(settings.sampleFile) + "_" +
           settings.dataTypeName;
}

}  // namespace vandrel
