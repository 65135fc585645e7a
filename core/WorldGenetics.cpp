// The genetic simulations of a World: the run's files, the demes of the samples, and for every
// replicate (and every independent locus) a genealogy, its mutations and the output writers.
#include <cmath>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GeneticRun.h"
#include "core/SampleDiagnosis.h"
#include "core/SettingsCheck.h"
#include "core/SumStatsTable.h"
#include "core/WindowLink.h"
#include "core/World.h"
#include "demography/StateDB.h"
#include "genetics/CoalescenceTimes.h"
#include "genetics/Coalescent.h"
#include "genetics/Mutation.h"
#include "genetics/NexusWriter.h"
#include "genetics/TDemeCollection.h"
#include "genetics/TolvaneWriter.h"
#include "genetics/WrittenGenes.h"
#include "network/Drainage.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/OutputFiles.h"
#include "util/OutputPath.h"
#include "util/TException.h"
#include "util/Timer.h"

namespace vandrel {

namespace {

// An output file of the run, opened only when its switch is on; writes to a closed one go nowhere.
std::ofstream openOutput(bool wanted, const std::string& name, std::ios::openmode mode = std::ios::out) {
    std::ofstream out;
    if (wanted) {
        const std::string path = makeOutputPath(name, -1, -1);
        if (!path.empty()) out.open(path, mode);
        if (out.is_open()) noteOutputFile(path);
    }
    return out;
}

// Tells the window how the coalescent goes. The checks the window asks for (refresh, bitmap series,
// message pump) come due at known steps, so a generation between them costs one compare.
class WindowCoalescentMonitor : public CoalescentMonitor {
public:
    WindowCoalescentMonitor(WindowLink& window, const TSettings& settings, int independentLoci,
                            int replicateNumber)
        : window_(window),
          settings_(settings),
          independentLoci_(independentLoci),
          replicate_(replicateNumber) {}

    bool due(int32_t K) const override { return K >= nextCheck_; }

    void progress(int32_t K, const CoalescentCounters& counters) override {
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
            window_.drawImage(Simulation,
                              makeOutputPath("GeneticOutput/GeneticSimulations/GeneticSimulation.bmp",
                                             counters.clock, settings_.nbGenerations));
        }
        window_.processMessages();

        nextCheck_ = std::min(nextMultiple(K, refresh), nextMultiple(K, heartbeatGenerations));
        if (bitmaps) nextCheck_ = std::min(nextCheck_, nextMultiple(K, bitmapEvery));
    }

    void finished(const CoalescentCounters& counters) override {
        window_.setDisplayTime(counters.clock, true);
        window_.showCoalescentCounters(counters);
    }

    void completed() override {
        if (settings_.coalImageOutput) {
            window_.drawImage(ReplicateCoalescences, makeOutputPath("GeneticOutput/NumCoal/NumCoal.bmp",
                                                                    replicate_, settings_.nbGenerations));
            // The tree image is drawn for single-locus runs, as the demes were read for.
            if (independentLoci_ == 1) {
                window_.drawImage(Genealogy, makeOutputPath("GeneticOutput/CoalTree/CoalTree.bmp", replicate_,
                                                            settings_.nbGenerations));
            }
        }
        window_.syncTimeSlider();
    }

private:
    // Even with long refresh intervals the window hears from the coalescent this often.
    static constexpr int32_t heartbeatGenerations = 1024;

    static int32_t nextMultiple(int32_t K, int32_t every) {
        const int64_t next = (static_cast<int64_t>(K) / every + 1) * every;
        return next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
    }

    WindowLink& window_;
    const TSettings& settings_;
    int independentLoci_;
    int replicate_;
    const myTimer timer_;
    int32_t nextCheck_ = 0;
};

}  // namespace

void buildTree(World& world, int replicateNumber) {
    CoalescentInputs inputs;
    inputs.stateDB = world.stateDB.get();
    inputs.drainage = world.drainage.get();
    inputs.sources = world.getSourcePopulations();
    inputs.nbGenerations = world.settings.nbGenerations;
    inputs.maxCoalGenerations = world.settings.maxCoalGenerations;
    inputs.divergenceTime = world.settings.divergenceTime;
    inputs.densityOverflow = world.settings.densityOverflow;
    if (!world.window) return buildTree(world.demes, inputs, nullptr);
    WindowCoalescentMonitor monitor(*world.window, world.settings, world.demes.independentLoci,
                                    replicateNumber);
    buildTree(world.demes, inputs, &monitor);
}

int readGeneticSamples(World& world) {
    SampleReading reading;
    reading.linkedLoci = world.settings.nbLinkedLoci;
    reading.independentLoci = world.settings.nbIndepLoci;
    reading.lastGeneration = world.settings.nbGenerations;
    if (world.window) {
        reading.askOkCancel = [&world](const std::string& text, const std::string& caption) {
            return world.window->askOkCancel(text, caption);
        };
    }
    if (world.settings.immigrantsOutput) {
        reading.onUsedSample = [&world](const TSegment& segment) { world.writeImmigrants(segment); };
    }
    if (!world.drainage) return 0;
    return world.demes.ReadGeneticSamples(*world.drainage, *world.getSamplePopulations(), reading);
}

GeneticOutputParameters outputParametersFrom(const TSettings& settings, const std::string& baseName,
                                             int sampledGenes) {
    GeneticOutputParameters p;
    p.dataType = settings.dataType;
    p.mutationRate = settings.mutationRate;
    p.linkedLoci = settings.nbLinkedLoci;
    p.independentLoci = settings.nbIndepLoci;
    p.gammaA = settings.gammaA;
    p.transitionFraction = settings.transitionFraction;
    p.microsatRange = settings.microsatRange;
    p.snpMinFreq = settings.snpMinFreq;
    p.snpMinFreqInSample = settings.snpMinFreqInSample;
    p.replicates = settings.nbGeneticSims;
    p.demographicSimulations = settings.nbDemogSims;
    p.genotypic = settings.genotypicData;
    p.sampledGenes = sampledGenes;
    p.baseName = baseName;
    p.siteRate = p.linkedLoci != 0 ? p.mutationRate / static_cast<float>(p.linkedLoci) : 0.0f;
    p.gammaFlag = std::fabs(p.gammaA) <= 1e-7f;
    return p;
}

class GeneticRun {
public:
    explicit GeneticRun(World& world) : world_(world), s_(world.settings), demes_(world.demes) {}

    void run();

private:
    void start();
    void openFiles();
    void oneLocusReplicate(int k);
    void multiLocusReplicate(int k);
    int sprinkle(int simulationNumber);
    void copyLocusToMatrix(int locus);
    void reportFailure(const TException& error);
    void closeTreeBlocks();
    void status(const std::string& text);
    void noteSkippedOutputs() const;
    void noteCappedMrcaTimes() const;
    void startSumStats();

    World& world_;
    const TSettings& s_;
    TDemeCollection& demes_;
    // Copied at the start, so that edits in the window during a run do not affect it.
    int replicates_ = 0, linked_ = 0, independent_ = 0, categories_ = 0, microsatRange_ = 0, dataType_ = 0;
    float mu_ = 0, alpha_ = 0, kappa_ = 0, gsm_ = 0, snpFreq_ = 0, snpFreqInSample_ = 0;
    bool multiLocus_ = false;
    GeneticOutputParameters params_;
    TreeLengthSums sums_;
    CappedMrcaTimes cappedMrca_;
    std::vector<int> sampleSizes_;
    int coalescentCounter_ = 1;
    std::ofstream arb_, trueTrees_, mutTrees_, bat_, paup_, tmrca_, coal_;
    std::unique_ptr<SumStatsTable> ownSumStats_;  // the window's table of this run
    SumStatsTable* sumStats_ = nullptr;           // the table the replicates go to, if any
};

void GeneticRun::run() {
    const myTimer timer;
    const std::size_t firstFileOfRun = outputFilesWritten.size();
    logStream() << "\n\nGenetic simulation (" << s_.dataTypeName << ")...";
    start();
    bool completed = true;
    int k = 1;
    try {
        for (; k <= replicates_; ++k) {
            params_.replicate = k;
            if (multiLocus_) {
                multiLocusReplicate(k);
            } else {
                oneLocusReplicate(k);
            }
            logStream() << "\n\tdone!\n";
            if (world_.window) world_.window->replicateFinished(k, replicates_);
            // A stop asked for while the replicate pumped messages ends the run between two replicates.
            if (world_.stopDue() && k < replicates_) {
                world_.markStopped("after replicate " + std::to_string(k) + " of " +
                                   std::to_string(replicates_));
                completed = false;
                break;
            }
        }
    } catch (const TException& error) {
        demes_.resetReplicate();
        if (multiLocus_) demes_.clearHaplotypeMatrix();
        reportFailure(error);
        world_.geneticRunError = error.message();
        completed = false;
    } catch (...) {
        demes_.resetReplicate();
        if (multiLocus_) demes_.clearHaplotypeMatrix();
        closeTreeBlocks();
        throw TException("GeneticSimulation did mess up!");
    }
    if (completed && !multiLocus_) {
        if (s_.treesOutput) finishTreeFiles(trueTrees_, mutTrees_, params_, sums_);
        if (s_.paupOutput) writePaupFooter(paup_);
    } else if (!completed) {
        // The replicates written stay readable: their blocks are closed, without the run's summaries.
        closeTreeBlocks();
    }
    noteCappedMrcaTimes();
    logStream() << "\nGenetic simulation done. (Duration: " << durationText(timer.elapsed()) << ")"
                << std::endl;
    const std::string earlier = earlierFilesNote(outputFolder() + world_.outputBaseName, firstFileOfRun);
    if (!earlier.empty()) logStream() << earlier << std::endl;
}

void GeneticRun::start() {
    replicates_ = s_.nbGeneticSims;
    linked_ = s_.nbLinkedLoci;
    mu_ = s_.mutationRate;
    alpha_ = s_.gammaA;
    kappa_ = s_.transitionFraction;
    categories_ = s_.nbRateCategories;
    microsatRange_ = s_.microsatRange;
    gsm_ = s_.gsmGeometric;
    snpFreq_ = s_.snpMinFreq;
    snpFreqInSample_ = s_.snpMinFreqInSample;
    independent_ = s_.nbIndepLoci;
    dataType_ = s_.dataType;
    if (independent_ < 1)
        throw TException("SimulateGeneticData():Not enough lineages to perform coalescence!");
    // Values no marker model can work with are refused before any file is made.
    if (linked_ < 0) {
        throw TException("SimulateGeneticData(): the number of linked loci must not be negative (" +
                         std::to_string(linked_) + ")!");
    }
    if (!(mu_ >= 0)) {
        throw TException("SimulateGeneticData(): the mutation rate must not be negative (" +
                         std::to_string(mu_) + ")!");
    }
    if (dataType_ == MICROSAT && microsatRange_ < 0) {
        throw TException("SimulateGeneticData(): the microsatellite range must not be negative (" +
                         std::to_string(microsatRange_) + ")!");
    }
    // Outside 0-4 the type is named DNA but no writer knows it: refuse it before any file is made.
    if (dataType_ > SNP) {
        throw TException("SimulateGeneticData(): unknown data type " + std::to_string(dataType_) +
                         " (0: MICROSAT, 1: RFLP, 2: DNA, 3: STANDARD, 4: SNP)!");
    }
    multiLocus_ = independent_ > 1;
    noteSkippedOutputs();

    world_.outputBaseName = "GeneticOutput/" + world_.geneticOutputName() + world_.outputSuffix;
    openFiles();

    if (!readGeneticSamples(world_)) throw TException("ReadGeneticSamples() messed up!");
    sampleSizes_.clear();
    int genes = 0;
    for (int i = 0; i < demes_.sampledDemeCount; ++i) {
        sampleSizes_.push_back(demes_.sampledDemes[i]->sampleSize);
        genes += sampleSizes_.back();
    }
    // Every replicate would fail alike for want of lineages; the populations say why.
    if (genes == 0 && replicates_ > 0) throw TException(noGeneToTraceText(world_));
    params_ = outputParametersFrom(s_, world_.outputBaseName, demes_.totalSampleSize);
    params_.demographicSimulation = world_.demographicSimulation;
    // Written once the samples are known, so that it counts this run's taxa and demes.
    if (s_.paupOutput && !multiLocus_) writePaupHeader(paup_, params_, demes_);
    if (s_.mrcaOutput) writeMrcaHeader(tmrca_, demes_);
    startSumStats();

    resetNodeCounter();
    if (dataType_ == MICROSAT && microsatRange_ != 0) setMicrosatBounds(microsatRange_);
    if (alpha_ != 0 && dataType_ == DNA) mutationState.siteRates.rebuild(linked_, alpha_, categories_);
    sums_ = TreeLengthSums{};
    cappedMrca_ = CappedMrcaTimes{};
    coalescentCounter_ = 1;
}

// Tree and PAUP files hold one genealogy per replicate; with several independent loci a replicate has
// one per locus, so they are not written. Asked for and left out, they deserve a word.
void GeneticRun::noteSkippedOutputs() const {
    if (!multiLocus_ || !(s_.treesOutput || s_.paupOutput)) return;
    const std::string files = s_.treesOutput && s_.paupOutput ? "the tree files and the PAUP files are"
                              : s_.treesOutput                ? "the tree files are"
                                                              : "the PAUP files are";
    logStream() << "\n\tWARNING: " << files << " not written with " << independent_
                << " independent loci: they hold one genealogy per replicate, and each locus has its own.";
}

// The ".tmrca" format cannot show a coalescence before the first simulated generation; say how many
// values stand for one, and how deep the deepest really lies.
void GeneticRun::noteCappedMrcaTimes() const {
    if (cappedMrca_.capped == 0) return;
    logStream() << "\n\tWARNING: " << cappedMrca_.capped << " of " << cappedMrca_.written
                << " TMRCA values lie before the first simulated generation and are written as "
                << s_.nbGenerations << "; they are lower bounds (the deepest coalescence lies "
                << cappedMrca_.deepest << " generations back).";
}

void GeneticRun::openFiles() {
    const std::string& base = world_.outputBaseName;
    // The batch list names this run's project files only: appended across runs it would also name
    // replicates that a later run with fewer replicates no longer writes.
    arb_ = openOutput(s_.tolvaneOutput, base + ".arb");
    if (!multiLocus_) {
        trueTrees_ = openOutput(s_.treesOutput, base + "_true.trees");
        mutTrees_ = openOutput(s_.treesOutput, base + "_mut.trees");
        if (s_.treesOutput) {
            writeTreeFileHeader(trueTrees_);
            writeTreeFileHeader(mutTrees_);
        }
        bat_ = openOutput(s_.paupOutput, base + ".bat");
        paup_ = openOutput(s_.paupOutput, base + ".paup");
    }
    tmrca_ = openOutput(s_.mrcaOutput, base + ".tmrca");
    coal_ = openOutput(s_.coalTimesOutput, base + ".coal");
    if (s_.coalTimesOutput) writeCoalHeader(coal_);
}

// The batch's table takes the rows of all its runs; the window's goes beside this run's files.
void GeneticRun::startSumStats() {
    sumStats_ = world_.sumStatsTable.get();
    if (!sumStats_ && s_.sumStatsOutput) {
        const std::string name = world_.outputBaseName + "_sumstats.tsv";
        const std::string path = makeOutputPath(name, -1, -1);
        // Unlike the other files, a table asked for and not written would pass unnoticed in a study.
        ownSumStats_ =
            std::make_unique<SumStatsTable>(path.empty() ? name : path, std::vector<const SettingsField*>{});
        sumStats_ = ownSumStats_.get();
    }
    if (!sumStats_) return;
    std::vector<std::string> names;
    for (const auto& sample : world_.getSamplePopulations()->pops) names.push_back(sample->name);
    sumStats_->startRun(s_, names, world_.demographicSimulation);
}

void GeneticRun::status(const std::string& text) {
    logStream() << "\n\t" << text;
    if (world_.window) world_.window->showStatus(text);
}

int GeneticRun::sprinkle(int simulationNumber) {
    return sprinkle_mutations(demes_.tree, sampleSizes_, mu_, gsm_, linked_, dataType_, alpha_, kappa_,
                              microsatRange_, snpFreq_, snpFreqInSample_, simulationNumber);
}

void GeneticRun::oneLocusReplicate(int k) {
    status(std::to_string(k) + ". of " + std::to_string(replicates_) + " Genetic simulations running...");
    if (s_.coalTimesOutput) writeCoalLineStart(coal_, k);
    buildTree(world_, k);
    const int mutations = sprinkle(k);
    sums_.add(mutationState.treeLength, mutations);
    if (s_.treesOutput) writeTreeFileLines(trueTrees_, mutTrees_, params_, demes_.tree);
    if (s_.paupOutput) writeReplicatePaupOutput(params_, demes_, paup_, bat_);
    if (s_.tolvaneOutput) writeTolvaneProjectFile(params_, demes_, arb_);
    if (sumStats_) sumStats_->addReplicate(k, writtenGenes(params_, demes_));
    if (s_.genealogiesOutput) {
        demes_.tree.writeGenealogy(makeOutputPath(world_.outputBaseName + "Tree.tri", k, replicates_));
    }
    demes_.tree.computePairwiseStatistics();
    demes_.resetReplicate();
    if (s_.mrcaOutput) cappedMrca_.add(writeMrcaLine(tmrca_, demes_, k, -1, s_.nbGenerations));
    if (s_.coalTimesOutput) writeCoalLineEnd(coal_, demes_.tree);
}

void GeneticRun::multiLocusReplicate(int k) {
    for (int locus = 0; locus < independent_; ++locus) {
        status("Simulation of locus " + std::to_string(locus + 1) + " of " + std::to_string(independent_) +
               " ...");
        buildTree(world_, coalescentCounter_);
        if (s_.coalTimesOutput) writeCoalLineStart(coal_, k, locus);
        sprinkle(k);
        copyLocusToMatrix(locus);
        if (s_.genealogiesOutput) {
            demes_.tree.writeGenealogy(
                makeOutputPath(world_.outputBaseName + "Tree.tri", coalescentCounter_, replicates_));
        }
        demes_.resetReplicate();
        if (s_.mrcaOutput) cappedMrca_.add(writeMrcaLine(tmrca_, demes_, k, locus, s_.nbGenerations));
        if (s_.coalTimesOutput) writeCoalLineEnd(coal_, demes_.tree);
        ++coalescentCounter_;
    }
    if (s_.tolvaneOutput) writeTolvaneProjectFile(params_, demes_, arb_);
    if (sumStats_) sumStats_->addReplicate(k, writtenGenes(params_, demes_));
    demes_.clearHaplotypeMatrix();
}

void GeneticRun::copyLocusToMatrix(int locus) {
    auto& matrix = demes_.haplotypeMatrix;
    if (matrix.empty()) return;
    const auto first = static_cast<std::size_t>(locus) * static_cast<std::size_t>(linked_);
    for (int site = 0; site < linked_ && site < mutationState.hitsPerSite.count(); ++site) {
        matrix[0][first + std::size_t(site)] = mutationState.hitsPerSite[site];
    }
    std::size_t row = 1;
    for (int d = 0; d < demes_.sampledDemeCount; ++d) {
        const TDeme& deme = *demes_.sampledDemes[d];
        for (int g = 0; g < deme.sampleSize; ++g, ++row) {
            const TNode* leaf = deme.sampledLineages[g];
            if (!leaf || !leaf->alleles || row >= matrix.size()) continue;
            for (int site = 0; site < linked_ && site < leaf->alleles->count(); ++site) {
                matrix[row][first + std::size_t(site)] = (*leaf->alleles)[site];
            }
        }
    }
}

void GeneticRun::reportFailure(const TException& error) {
    for (int i = 0; i < demes_.activeCount; ++i) {
        const TDeme& deme = *demes_.activeDemes[std::size_t(i)];
        logStream() << "\t\tActive Deme: index = " << deme.segment->id << ", population = " << 0 << " with "
                    << deme.lineageCount << " genes left: ";
        for (int l = 0; l < deme.lineageCount; ++l) logStream() << " -> node number " << deme.lineages[l]->id;
        logStream() << std::endl;
    }
    if (world_.window) {
        world_.window->syncTimeSlider();
        world_.window->showMessage(error.message(), "ERROR: Coalescence");
    }
    logStream() << "\tERROR: " << error.message() << std::endl;
}

void GeneticRun::closeTreeBlocks() {
    if (multiLocus_) return;
    for (std::ofstream* trees : {&trueTrees_, &mutTrees_}) {
        if (trees->is_open()) *trees << "end;\n";
    }
    if (paup_.is_open()) writePaupFooter(paup_);
}

void World::SimulateGeneticData() {
    const Command command(*this);
    const Simulation simulation(*this);
    guarded("Simulate Genetic Data did not work!", [&] {
        if (!drainage || !stateDB)
            throw TException("SimulateGeneticData(): the demography has not been simulated!");
        checkGeneticSettings(settings);
        seedRandomStream();
        geneticRunError.clear();
        GeneticRun(*this).run();
    });
}

}  // namespace vandrel
