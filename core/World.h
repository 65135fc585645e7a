// The one object that holds a whole simulation: settings, drainage, generation database,
// populations and genetic demes, and the operations that build and run it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Settings.h"
#include "genetics/TDemeCollection.h"

namespace vandrel {

class WindowLink;
class TSegmentVector;
class StateDB;
class PopulationVector;
struct TSegment;
class DemographicModel;

class World {
public:
    // Seeds the random stream from the computer's clock, or from `seed` (1 ... 161803398) when given.
    explicit World(WindowLink* window, std::optional<int32_t> seed = std::nullopt);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    void ClearWorld();
    void BuildWorld();
    void BuildDB();
    void SetStartingConditions();
    void SimulateDemography();
    void IterateCells();
    void SimulateGeneticData();

    // The populations of the current drainage, read from their files on first request.
    PopulationVector* getSourcePopulations();
    PopulationVector* getSamplePopulations();
    void writeImmigrants(const TSegment& segment) const;

    int32_t getTime(const TSegmentVector* drainage) const;
    void setTime(const TSegmentVector* drainage, int32_t generation);
    void nextGeneration();
    void previousGeneration();

    std::string geneticOutputName() const;

    // Destroys the populations placed on the current drainage; they are read again on demand.
    void destroyPopulations();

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

private:
    void buildDrainage();

    std::unique_ptr<DemographicModel> model_;  // the model of the running demographic simulation
};

}  // namespace vandrel
