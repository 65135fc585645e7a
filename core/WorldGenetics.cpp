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
#include "genetics/GenepopWriter.h"
#include "genetics/Mutation.h"
#include "genetics/NexusWriter.h"
#include "genetics/TDemeCollection.h"
#include "genetics/TolvaneWriter.h"
#include "genetics/VcfWriter.h"
#include "genetics/WrittenGenes.h"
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

[[noreturn]] void notWritten(const std::string& path) {
    throw TException("File '" + path + "' could not be written!");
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

    void progress(int32_t K, const CoalescentCounters& counters) override {
        // Intervals below 1 would never fire (or divide by zero): they count as every generation.
        const int32_t refresh = std::max(window_.refreshInterval(), 1);
        const bool bitmaps = window_.geneticBitmapSwitch();
        const int32_t bitmapEvery = bitmaps ? std::max(window_.geneticBitmapInterval(), 1) : INT32_MAX;

        window_.setDisplayTime(counters.clock, false);
        window_.showCoalescentCounters(counters);
        if (K % refresh == 0) {
            window_.syncTimeSlider();
            // The clock is looked at once a heartbeat: a short refresh interval would otherwise
            // read it every few generations, each read costing as much as a generation.
            if (K >= nextClockLook_) {
                elapsed_ = timer_.elapsed();
                nextClockLook_ = nextMultiple(K, heartbeatGenerations);
            }
            window_.showElapsedTime(elapsed_);
        }
        if (bitmaps && K % bitmapEvery == 0) {
            window_.drawImage(Simulation,
                              makeOutputPath("GeneticOutput/GeneticSimulations/GeneticSimulation.bmp",
                                             counters.clock, settings_.nbGenerations));
        }
        window_.processMessages();

        int32_t next = std::min(nextMultiple(K, refresh), nextMultiple(K, heartbeatGenerations));
        if (bitmaps) next = std::min(next, nextMultiple(K, bitmapEvery));
        progressAgainAt(next);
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
    double elapsed_ = 0;
    int32_t nextClockLook_ = 0;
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
    inputs.generator = world.settings.generator;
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
    void noteVcfDataType() const;
    void noteCappedMrcaTimes() const;
    void startSumStats();
    void writeGeneTables(int k);
    void open(std::ofstream& file, bool wanted, const std::string& name,
              std::ios::openmode mode = std::ios::out);
    void checkWritten();
    void closeFiles();
    void reportUnopened();

    World& world_;
    const TSettings& s_;
    TDemeCollection& demes_;
    // Copied at the start, so that edits in the window during a run do not affect it.
    int replicates_ = 0, linked_ = 0, independent_ = 0, categories_ = 0, microsatRange_ = 0, dataType_ = 0;
    float mu_ = 0, alpha_ = 0, kappa_ = 0, gsm_ = 0, snpFreq_ = 0, snpFreqInSample_ = 0;
    bool multiLocus_ = false;
    GeneticOutputParameters params_;
    MutationModel mutationModel_;
    MutationState mutations_;  // what the last pass left for the writers
    TreeLengthSums sums_;
    CappedMrcaTimes cappedMrca_;
    std::vector<int> sampleSizes_;
    int coalescentCounter_ = 1;
    std::ofstream arb_, trueTrees_, mutTrees_, bat_, paup_, tmrca_, coal_;
    std::unique_ptr<SumStatsTable> ownSumStats_;                // the window's table of this run
    SumStatsTable* sumStats_ = nullptr;                         // the table the replicates go to, if any
    std::vector<std::pair<std::ofstream*, std::string>> open_;  // the run's long-lived files and their paths
    std::size_t checkedRecords_ = 0;                            // ledger entries already checked
};

void GeneticRun::run() {
    const myTimer timer;
    const std::size_t runStart = outputFilesWritten.mark();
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
            checkWritten();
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
    closeFiles();
    reportUnopened();
    logStream() << "\nGenetic simulation done. (Duration: " << durationText(timer.elapsed()) << ")"
                << std::endl;
    const std::string earlier = earlierFilesNote(outputFolder() + world_.outputBaseName, runStart);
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
    noteVcfDataType();

    world_.outputBaseName = "GeneticOutput/" + world_.geneticOutputName() + world_.outputSuffix;

    if (!readGeneticSamples(world_)) throw TException("ReadGeneticSamples() messed up!");
    // Without a single sampled gene the coalescent could only say it has no lineages; say why.
    if (demes_.totalSampleSize == 0) throwNoGeneToTrace(world_);
    checkGeneticTables(s_, demes_.totalSampleSize);
    // Only a run that will write replicates makes its files: one without genes leaves no empty ones.
    openFiles();
    sampleSizes_.clear();
    for (int i = 0; i < demes_.sampledDemeCount; ++i)
        sampleSizes_.push_back(demes_.sampledDemes[i]->sampleSize);
    params_ = outputParametersFrom(s_, world_.outputBaseName, demes_.totalSampleSize);
    params_.demographicSimulation = world_.demographicSimulation;
    // Written once the samples are known, so that it counts this run's taxa and demes.
    if (s_.paupOutput && !multiLocus_) writePaupHeader(paup_, params_, demes_);
    if (s_.mrcaOutput) writeMrcaHeader(tmrca_, demes_);
    startSumStats();

    mutationModel_ = {.dataType = dataType_,
                      .sites = linked_,
                      .mu = mu_,
                      .gsm = gsm_,
                      .alpha = alpha_,
                      .kappa = kappa_,
                      .microsatRange = microsatRange_,
                      .snpMinFreq = snpFreq_,
                      .snpMinFreqInSample = snpFreqInSample_,
                      .generator = s_.generator};
    if (dataType_ == MICROSAT && microsatRange_ != 0) mutations_.setMicrosatBounds(microsatRange_);
    if (alpha_ != 0 && dataType_ == DNA)
        mutations_.siteRates.rebuild(linked_, alpha_, categories_, s_.generator);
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

// VCF holds variants at sites; repeat numbers and counts of mutations are none.
void GeneticRun::noteVcfDataType() const {
    if (!s_.vcfOutput || vcfHoldsDataType(dataType_)) return;
    logStream() << "\n\tWARNING: no VCF file is written: "
                << (dataType_ == MICROSAT ? "MICROSAT" : "STANDARD")
                << " data are not VCF data (VCF holds DNA, RFLP and SNP variants); the Genepop files "
                   "(--genepop) take every data type.";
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
    open(arb_, s_.tolvaneOutput, base + ".arb");
    if (!multiLocus_) {
        open(trueTrees_, s_.treesOutput, base + "_true.trees");
        open(mutTrees_, s_.treesOutput, base + "_mut.trees");
        if (s_.treesOutput) {
            writeTreeFileHeader(trueTrees_);
            writeTreeFileHeader(mutTrees_);
        }
        open(bat_, s_.paupOutput, base + ".bat");
        open(paup_, s_.paupOutput, base + ".paup");
    }
    open(tmrca_, s_.mrcaOutput, base + ".tmrca");
    open(coal_, s_.coalTimesOutput, base + ".coal");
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

// The outputs made of the genes as the Tolvane file lists them: the VCF and Genepop files of the
// replicate and its row of the summary statistics.
void GeneticRun::writeGeneTables(int k) {
    const bool vcf = s_.vcfOutput && vcfHoldsDataType(dataType_);
    if (!sumStats_ && !vcf && !s_.genepopOutput) return;
    GeneTable genes = writtenGenes(params_, demes_);
    if (vcf) {
        writeVcfFiles(params_, genes, s_.vcfCompressed ? VcfCompression::Bgzip : VcfCompression::None,
                      &world_.outputs);
    }
    if (s_.genepopOutput) writeGenepopFile(params_, genes, &world_.outputs);
    if (sumStats_) sumStats_->addReplicate(k, std::move(genes));
}

// An output file of the run, opened only when its switch is on; writes to a closed one go nowhere,
// and the ledger knows it was not written.
void GeneticRun::open(std::ofstream& file, bool wanted, const std::string& name, std::ios::openmode mode) {
    if (!wanted) return;
    const std::string path = makeOutputPath(name, -1, -1);
    file = openRecorded(&world_.outputs, path, name, mode);
    if (file.is_open()) open_.emplace_back(&file, path);
}

// A file that lost part of what was written to it fails the run: its replicates would be taken for
// a whole result. The run's long-lived files are looked at here, the replicate files when closed.
void GeneticRun::checkWritten() {
    for (const auto& [file, path] : open_) {
        if (!file->is_open() || file->good()) continue;
        world_.outputs.close(*file, path);  // noted as cut short, so that no list names it
        notWritten(path);
    }
    const auto unfinished = world_.outputs.unfinishedSince(checkedRecords_);
    checkedRecords_ = world_.outputs.size();
    for (const OutputRecord& record : unfinished) {
        if (record.outcome == FileOutcome::Incomplete) notWritten(record.path);
    }
}

void GeneticRun::closeFiles() {
    std::string failed;
    for (auto& [file, path] : open_) {
        if (file->is_open() && world_.outputs.close(*file, path) != FileOutcome::Complete && failed.empty())
            failed = path;
    }
    open_.clear();
    if (!failed.empty()) notWritten(failed);
}

// Files that could not be created are not written, as the window has always had it; the run then
// says so instead of passing for complete.
void GeneticRun::reportUnopened() {
    int unopened = 0;
    for (const OutputRecord& record : world_.outputs.records()) {
        if (record.outcome != FileOutcome::NotOpened) continue;
        if (unopened++ == 0) logStream() << "\n\tWARNING: output files that could not be created:";
        logStream() << "\n\t\t" << record.path;
    }
    if (unopened == 0) return;
    logStream() << std::endl;
    const std::string text = std::to_string(unopened) + " output file(s) could not be created!";
    if (world_.window) world_.window->showStatus(text);
}

void GeneticRun::status(const std::string& text) {
    logStream() << "\n\t" << text;
    if (world_.window) world_.window->showStatus(text);
}

int GeneticRun::sprinkle(int simulationNumber) {
    return sprinkle_mutations(demes_.tree, sampleSizes_, mutationModel_, simulationNumber, mutations_);
}

void GeneticRun::oneLocusReplicate(int k) {
    status(std::to_string(k) + ". of " + std::to_string(replicates_) + " Genetic simulations running...");
    if (s_.coalTimesOutput) writeCoalLineStart(coal_, k);
    buildTree(world_, k);
    const int mutations = sprinkle(k);
    sums_.add(mutations_.treeLength, mutations);
    if (s_.treesOutput) writeTreeFileLines(trueTrees_, mutTrees_, params_, demes_.tree);
    if (s_.paupOutput) writeReplicatePaupOutput(params_, demes_, paup_, bat_, mutations_, &world_.outputs);
    if (s_.tolvaneOutput) writeTolvaneProjectFile(params_, demes_, arb_, mutations_, &world_.outputs);
    writeGeneTables(k);
    if (s_.genealogiesOutput) {
        demes_.tree.writeGenealogy(makeOutputPath(world_.outputBaseName + "Tree.tri", k, replicates_),
                                   &world_.outputs);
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
                makeOutputPath(world_.outputBaseName + "Tree.tri", coalescentCounter_, replicates_),
                &world_.outputs);
        }
        demes_.resetReplicate();
        if (s_.mrcaOutput) cappedMrca_.add(writeMrcaLine(tmrca_, demes_, k, locus, s_.nbGenerations));
        if (s_.coalTimesOutput) writeCoalLineEnd(coal_, demes_.tree);
        ++coalescentCounter_;
    }
    if (s_.tolvaneOutput) writeTolvaneProjectFile(params_, demes_, arb_, mutations_, &world_.outputs);
    writeGeneTables(k);
    demes_.clearHaplotypeMatrix();
}

void GeneticRun::copyLocusToMatrix(int locus) {
    auto& matrix = demes_.haplotypeMatrix;
    if (matrix.empty()) return;
    const auto first = static_cast<std::size_t>(locus) * static_cast<std::size_t>(linked_);
    for (int site = 0; site < linked_ && site < mutations_.hitsPerSite.count(); ++site) {
        matrix[0][first + std::size_t(site)] = mutations_.hitsPerSite[site];
    }
    // The root's alleles are the ancestral states of the locus' sites (the VCF's REF).
    const TNode* root = demes_.tree.leafCount > 0 ? demes_.tree.root() : nullptr;
    if (root != nullptr && root->alleles) {
        for (int site = 0; site < linked_ && site < root->alleles->count(); ++site) {
            if (first + std::size_t(site) < demes_.ancestralAlleles.size())
                demes_.ancestralAlleles[first + std::size_t(site)] = (*root->alleles)[site];
        }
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
        outputs.clear();
        GeneticRun(*this).run();
    });
}

}  // namespace vandrel
