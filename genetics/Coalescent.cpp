// The backward coalescent: per generation every active deme may merge two lineages and sends
// lineages to the neighbours its parents came from; below generation 0 the sources' sizes, the
// multi-origin exchange and the merge event take over. Lineage moves between demes live here too.
#include "genetics/Coalescent.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "core/Clock.h"
#include "core/TException.h"
#include "core/WindowLink.h"
#include "core/World.h"
#include "demography/Random.h"
#include "demography/StateDB.h"
#include "genetics/TDemeCollection.h"
#include "network/Drainage.h"
#include "network/Population.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/Timer.h"
#include "util/my_string.h"

namespace vandrel {

void resetCoalescentState() {
    coalescentState.collection = nullptr;
    coalescentState.migrationEvents = 0;
}

namespace {

// Up to here inverseSize x 0.5 x n x (n-1) is exact in a double (24 + 14 + 14 significant bits),
// so the double product equals the extended-precision one; larger n take the slow path.
constexpr int exactProductLimit = 16384;

// A migration draw whose neighbour is empty in the generation before is drawn again, this often.
constexpr int maxMigrationRedraws = 1000;
// A draw of a second lineage equal to the first is repeated; the last of these gives up.
constexpr int maxPairRedraws = 101;
// The exchange between sources gives up on a lineage after this many draws of its own deme.
constexpr int maxMultiOriginRedraws = 1000;

// Even with long refresh intervals the window hears from the coalescent this often.
constexpr int32_t heartbeatGenerations = 1024;

inline double uniform() { return ran3(ran3Control); }

// floor(u x bound); the bound goes negative only when a deme held fewer parents than the database
// says left it.
inline int drawIndex(double u, int bound) {
    const double scaled = u * bound;
    return bound >= 0 ? static_cast<int>(scaled) : static_cast<int>(std::floor(scaled));
}

inline int sizeOf(const StatesOfCell& cell, int32_t t) { return cell.sizes().get(t); }

inline bool populatedAt(const TSegment& segment, int32_t t) { return sizeOf(*segment.cellStates, t) != 0; }

inline int* scratch(int32_t entries) {
    auto& buffer = coalescentState.neighbourScratch;
    if (static_cast<int32_t>(buffer.size()) < entries) buffer.resize(static_cast<std::size_t>(entries));
    return buffer.data();
}

inline TDemeCollection& currentCollection() { return *coalescentState.collection; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// One deme in one generation.

int TDeme::coalesce_lineages(int K, TTree& tree, int nextNode) {
    int n = lineageCount;
    if (n <= 1) return 0;
    const int32_t clock = currentGeneration;
    if (size == 0) {
        logStream() << "\n\tTDeme::coalesce_lineages() : deme size of population " << segment->id << " ("
                    << segment->lon << "E, " << segment->lat << "N) is zero at time " << clock << std::endl;
        return 0;
    }
    double P;
    if (n < exactProductLimit) {
        P = static_cast<double>(inverseSize) * 0.5 * n * (n - 1);
    } else {
        P = static_cast<double>(static_cast<long double>(inverseSize) * 0.5L * n * (n - 1));
    }
    if (P == 0) return 0;
    if (uniform() > P) return 0;

    const int i = static_cast<int>(uniform() * n);
    int j = static_cast<int>(uniform() * n);
    int redraws = 0;
    while (j == i) {
        j = static_cast<int>(uniform() * n);
        if (++redraws == maxPairRedraws) return 0;
    }

    TNode& parent = tree.node(nextNode);
    TNode* left = lineages[i];
    TNode* right = lineages[j];
    parent.left = left;
    parent.right = right;
    parent.ancestor = nullptr;
    parent.time = K;
    left->ancestor = &parent;
    right->ancestor = &parent;
    parent.Store_Node_Migration(segment->cellIndex, clock < 0 ? 0 : clock);

    lineages[i] = &parent;
    --n;
    lineages[j] = lineages[n];
    lineages[n] = nullptr;
    lineageCount = n;
    return 1;
}

void TDeme::implementMigration() {
    const int32_t c = currentGeneration;
    const int N = size;
    if (N == 0) {
        logStream() << "\n\t\tWARNING in implementMigration: "
                    << "migration from empty deme (seg: " << segment->id << " (" << my_string::fromFloat(segment->lon)
                    << "E, " << my_string::fromFloat(segment->lat) << "N)) at generation " << c << std::endl;
    }
    const int32_t neighbourCount = segment->nbNeighbour;
    int* counts = scratch(neighbourCount);
    const int32_t t = c > 0 ? c : 0;
    int total = 0;
    for (int32_t k = 0; k < neighbourCount; ++k) {
        counts[k] = cellStates->immigrants(k).get(t);
        total += counts[k];
    }
    if (total == 0 && N != 0) return;

    const int next = c > 0 ? sizeOf(*cellStates, c - 1) : 0;
    int left = N;
    int32_t& migrationEvents = coalescentState.migrationEvents;
    bool warned = false;
    int failedDraws = 0;
    int j = 0;
    while (j < lineageCount) {
        // While there are at least as many parents as lineages, parents are sampled without
        // replacement; otherwise every lineage must come from outside.
        const int bound = (next != 0 && lineageCount <= next) ? left : total;
        const int r = drawIndex(uniform(), bound);
        if (r >= total) {
            ++j;
            failedDraws = 0;
            continue;
        }
        int32_t k = 0;
        int cumulative = 0;
        for (; k < neighbourCount; ++k) {
            cumulative += counts[k];
            if (cumulative > r && populatedAt(*segment->neighbours[k], c - 1)) break;
        }
        if (k < neighbourCount) {
            moveLineage(j, segment->neighbours[k]);
            --counts[k];
            --left;
            --total;
            ++migrationEvents;
            failedDraws = 0;
        } else if (++failedDraws > maxMigrationRedraws) {
            // The database has immigrants only from neighbours that were empty: nowhere to go.
            if (!warned) {
                logStream() << "\n\tWARNING: Segment " << segment->id << " Gen " << c
                            << " -> no populated neighbour found for an immigrant lineage; it stays!" << std::endl;
                warned = true;
            }
            ++j;
            failedDraws = 0;
        }
    }
    if (next == 0 && lineageCount > 0) redistributeLineages();
}

void TDeme::redistributeLineages() {
    const int32_t c = currentGeneration;
    logStream() << "\n\tWARNING: Segment " << segment->id << " Gen " << c << " -> Redistribution of "
                << lineageCount << " lineages in neighbouring cells!" << std::endl;
    const int32_t neighbourCount = segment->nbNeighbour;
    int* cumulative = scratch(neighbourCount);
    int populated = 0;
    for (int32_t k = 0; k < neighbourCount; ++k) {
        if (sizeOf(*segment->neighbours[k]->cellStates, c - 1) > 0) ++populated;
        cumulative[k] = populated;
    }
    if (populated == 0) {
        // Nowhere to go: the lineages stay where they are.
        logStream() << "\n\tERROR[TDeme::implementMigration]: Lineages are prisonner in Segment " << segment->id
                    << " (" << 0 << "), at generation " << c << std::endl;
        return;
    }
    while (lineageCount > 0) {
        const int r = drawIndex(uniform(), populated);
        int32_t k = 0;
        while (cumulative[k] <= r) ++k;
        moveLineage(0, segment->neighbours[k]);
        ++coalescentState.migrationEvents;
    }
}

void TDeme::implementMultiOriginMigration(float m, int ownIndex) {
    TDemeCollection& collection = currentCollection();
    int i = 0;
    while (i < lineageCount) {
        if (static_cast<float>(uniform()) >= m) {
            ++i;
            continue;
        }
        int j = drawIndex(uniform(), collection.activeCount);
        int redraws = 0;
        while (j == ownIndex) {
            if (redraws == maxMultiOriginRedraws) {
                logStream() << "WARNING:{TDeme::implementMultiOriginMigration}:[Impossible to find 2 different "
                               "demes!, security number reached]"
                            << std::endl;
                return;
            }
            j = drawIndex(uniform(), collection.activeCount);
            ++redraws;
        }
        moveLineage(i, collection.activeDemes[static_cast<std::size_t>(j)]->segment);
        ++coalescentState.migrationEvents;
        ++i;
    }
}

void TDeme::moveLineage(int slot, TSegment* target) {
    TNode* node = lineages[slot];
    --lineageCount;
    lineages[slot] = lineages[lineageCount];
    lineages[lineageCount] = nullptr;
    TDeme* deme = target->deme;
    if (deme == nullptr) {
        TDemeCollection& collection = currentCollection();
        auto& cell = collection.demeTable[static_cast<std::size_t>(target->cellIndex)];
        cell = std::make_unique<TDeme>(target, collection);
        deme = cell.get();
    }
    deme->receiveLineage(node);
}

void TDeme::receiveLineage(TNode* node) {
    if (lineageCount == 0 && incomingCount == 0) {
        TDemeCollection& collection = currentCollection();
        collection.pendingDemes[static_cast<std::size_t>(collection.pendingCount++)] = this;
    }
    incomingLineages[incomingCount++] = node;
    if (size == 0 || sizeOf(*cellStates, currentGeneration - 1) == 0) {
        logStream() << "\n\tWARNING: deme size is zero!" << std::endl;
    }
}

// ---------------------------------------------------------------------------------------------
// The whole genealogy.

namespace {

// Tells the window how the coalescent goes. The checks the window asks for (refresh, bitmap
// series, message pump) come due at known steps, so a generation between them costs one compare.
class Progress {
public:
    Progress(WindowLink& window, int32_t nbGenerations) : window_(window), nbGenerations_(nbGenerations) {}

    void atStep(int32_t K, const CoalescentCounters& counters) {
        if (K >= nextCheck_) check(K, counters);
    }

    void finish(const CoalescentCounters& counters) {
        window_.setDisplayTime(counters.clock, true);
        window_.showCoalescentCounters(counters);
    }

private:
    static int32_t nextMultiple(int32_t K, int32_t every) {
        const int64_t next = (static_cast<int64_t>(K) / every + 1) * every;
        return next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
    }

    void check(int32_t K, const CoalescentCounters& counters) {
        // Intervals below 1 would never fire (or divide by zero): they count as every generation.
        const int32_t refresh = std::max(window_.refreshInterval(), 1);
        const bool bitmaps = window_.geneticBitmapSwitch();
        const int32_t bitmapEvery = bitmaps ? std::max(window_.geneticBitmapInterval(), 1) : INT32_MAX;

        window_.setDisplayTime(counters.clock, false);
        window_.showCoalescentCounters(counters);
        if (K % refresh == 0) {
            window_.syncTimeSlider();
            window_.showElapsedTime(timer_.elapsed());
        }
        if (bitmaps && K % bitmapEvery == 0) {
            window_.drawImage(Simulation, makeOutputPath("GeneticOutput/GeneticSimulations/GeneticSimulation.bmp",
                                                         counters.clock, nbGenerations_));
        }
        window_.processMessages();

        nextCheck_ = std::min(nextMultiple(K, refresh), nextMultiple(K, heartbeatGenerations));
        if (bitmaps) nextCheck_ = std::min(nextCheck_, nextMultiple(K, bitmapEvery));
    }

    WindowLink& window_;
    int32_t nbGenerations_;
    const myTimer timer_;
    int32_t nextCheck_ = 0;
};

struct Run {
    TDemeCollection& collection;
    const TSettings& settings;
    World& world;
    TTree& tree;
    int remaining = 0;
    int nextNode = 0;
    int coalescenceEvents = 0;
    int32_t K = 0;
    bool multiOrigin = false;
    bool gathered = false;
    bool resizeApplied = false;

    CoalescentCounters counters() const {
        return {K, currentGeneration, remaining, collection.activeCount, coalescenceEvents,
                coalescentState.migrationEvents};
    }

    TDeme& active(int index) const { return *collection.activeDemes[static_cast<std::size_t>(index)]; }

    void coalesce(TDeme& deme) {
        if (!deme.coalesce_lineages(K, tree, nextNode)) return;
        --remaining;
        ++nextNode;
        ++coalescenceEvents;
        const auto cell = static_cast<std::size_t>(deme.segment->cellIndex);
        ++collection.coalescencesPerSegment[cell];
        ++collection.totalCoalescencesPerSegment[cell];
    }

    void normalStep() {
        const int32_t clock = currentGeneration;
        // Lineages moved in this pass wait in their new deme's incoming list or in the pending
        // list, so the active list stays as it is until the pass is over.
        const int count = collection.activeCount;
        for (int d = 0; d < count; ++d) {
            TDeme& deme = active(d);
            if (clock > 0) {
                deme.setSize(sizeOf(*deme.cellStates, clock));
            } else {
                const PopulationSource* source = deme.segment->sourcePop;
                const int32_t resize = source != nullptr ? source->resize : 0;
                if (resize != 0) {
                    if (!resizeApplied) {
                        deme.setSize(resize);
                        resizeApplied = true;
                    }
                } else if (!gathered) {
                    deme.setSize(sizeOf(*deme.cellStates, clock));
                }
            }
            coalesce(deme);
            deme.implementMigration();
        }
        collection.compactActiveDemes();
        collection.activatePendingDemes();
    }

    void multiOriginStep() {
        const int32_t clock = currentGeneration;
        const int32_t divergence = settings.divergenceTime;
        for (int l = 0; l < collection.activeCount; ++l) {
            TDeme& deme = active(l);
            // A deme off every source keeps its lineages and its stored size.
            const PopulationSource* source = deme.segment->sourcePop;
            if (clock == 0) {
                const int32_t resize = source != nullptr ? source->resize : 0;
                deme.setSize(resize != 0 ? resize : sizeOf(*deme.cellStates, 0));
            }
            coalesce(deme);
            if (clock > -divergence) {
                const float m = source != nullptr ? source->migration : 0.0f;
                if (m != 0) deme.implementMultiOriginMigration(m, l);
                deme.mergeIncoming();
            } else if (clock == -divergence) {
                mergeSources();
            }
        }
    }

    // All lineages meet in the first active deme, taken to have 100 individuals.
    void mergeSources() {
        TDeme& first = active(0);
        for (int other = 1; other < collection.activeCount; ++other) {
            TDeme& deme = active(other);
            while (deme.lineageCount > 0) deme.moveLineage(0, first.segment);
        }
        first.setSize(100);
        collection.compactActiveDemes();
    }

    bool isActive(const TDeme* deme) const {
        const auto begin = collection.activeDemes.begin();
        return std::find(begin, begin + collection.activeCount, deme) != begin + collection.activeCount;
    }

    static bool isSourceHome(const TDeme& deme) {
        const PopulationSource* source = deme.segment->sourcePop;
        return source != nullptr && source->segment == deme.segment;
    }

    // The initial populations were spread over neighbours of their sources: lineages there go back
    // to the source segment, whose deme stands for the whole initial population from now on.
    void gather() {
        for (int d = 0; d < collection.activeCount; ++d) {
            TDeme& deme = active(d);
            const PopulationSource* source = deme.segment->sourcePop;
            if (source == nullptr || source->segment == nullptr || source->segment == deme.segment) continue;
            while (deme.lineageCount > 0) deme.moveLineage(0, source->segment);
        }
        for (const auto& [id, segment] : world.drainage->segments) {
            const PopulationSource* source = segment->sourcePop;
            if (source == nullptr || source->segment == nullptr || source->segment == segment.get()) continue;
            if (TDeme* home = source->segment->deme) home->setSize(source->segment->sizeAt(0) + segment->sizeAt(0));
        }
        for (const auto& source : world.getSourcePopulations()->pops) {
            if (source->segment == nullptr) continue;
            TDeme* home = source->segment->deme;
            if (home != nullptr && home->lineageCount + home->incomingCount > 0 && !isActive(home)) {
                collection.activeDemes[static_cast<std::size_t>(collection.activeCount++)] = home;
            }
        }
        int d = 0;
        while (d < collection.activeCount) {
            TDeme& deme = active(d);
            deme.mergeIncoming();
            if (deme.lineageCount == 0 && !isSourceHome(deme)) {
                --collection.activeCount;
                collection.activeDemes[static_cast<std::size_t>(d)] =
                    collection.activeDemes[static_cast<std::size_t>(collection.activeCount)];
                collection.activeDemes[static_cast<std::size_t>(collection.activeCount)] = nullptr;
            } else {
                ++d;
            }
        }
        clearPending();
        gathered = true;
    }

    void clearPending() {
        for (int p = 0; p < collection.pendingCount; ++p) collection.pendingDemes[static_cast<std::size_t>(p)] = nullptr;
        collection.pendingCount = 0;
    }
};

// Every node starts the replicate unlinked; leaves record where and when they were sampled.
void prepareTree(TTree& tree, int32_t clock) {
    const int n = tree.leafCount;
    for (int k = 0; k < tree.nodeCount(); ++k) {
        TNode& node = tree.node(k);
        node.clear_LocationVector();
        node.ancestor = nullptr;
        if (k < n) {
            node.Store_Node_Migration(node.segmentIndex, clock);
        } else {
            node.left = node.right = nullptr;
            node.time = 0;
        }
    }
}

}  // namespace

void buildTree(TDemeCollection& collection, int replicateNumber) {
    int remaining = 0;
    for (int d = 0; d < collection.activeCount; ++d) {
        remaining += collection.activeDemes[static_cast<std::size_t>(d)]->lineageCount;
    }
    if (remaining == 0) throw TException("buildTree():Not enough lineages to perform coalescence!");

    World& world = *collection.world;
    const TSettings& settings = world.settings;
    WindowLink& window = *world.window;
    const int32_t nbGenerations = settings.nbGenerations;

    currentGeneration = nbGenerations;
    coalescentState.collection = &collection;
    coalescentState.migrationEvents = 0;
    prepareTree(collection.tree, currentGeneration);

    Run run{collection, settings, world, collection.tree};
    run.remaining = remaining;
    run.nextNode = 2 * collection.totalSampleSize - remaining;
    run.multiOrigin = world.getSourcePopulations()->nbPops() > 1;
    const int32_t maxGenerations = settings.maxCoalGenerations;
    const bool gatherAtOne = settings.densityOverflow;

    Progress progress(window, nbGenerations);
    while (run.K < maxGenerations && run.remaining > 1) {
        progress.atStep(run.K, run.counters());
        const int32_t clock = currentGeneration;
        if (clock > 0 || !run.multiOrigin) {
            run.normalStep();
        } else {
            run.multiOriginStep();
        }
        run.clearPending();
        if (clock == 1 && gatherAtOne) run.gather();
        --currentGeneration;
        ++run.K;
    }

    --run.K;
    collection.compactActiveDemes();
    collection.activatePendingDemes();
    progress.finish(run.counters());
    if (run.remaining > 1) {
        throw TException("buildTree():Coalescence process did not converge (still " + std::to_string(run.remaining) +
                         " lineages remaining!)");
    }
    if (settings.coalImageOutput) {
        window.drawImage(ReplicateCoalescences,
                         makeOutputPath("GeneticOutput/NumCoal/NumCoal.bmp", replicateNumber, nbGenerations));
        if (collection.independentLoci == 1) {
            window.drawImage(Genealogy,
                             makeOutputPath("GeneticOutput/CoalTree/CoalTree.bmp", replicateNumber, nbGenerations));
        }
    }
    window.syncTimeSlider();
    currentGeneration = nbGenerations;
}

}  // namespace vandrel
