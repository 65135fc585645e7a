// The genetic simulations of a World: the run's files, the demes of the samples, and for every
// replicate (and every independent locus) a genealogy, its mutations and the output writers.
#include <cmath>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/TException.h"
#include "core/WindowLink.h"
#include "core/World.h"
#include "genetics/CoalescenceTimes.h"
#include "genetics/Coalescent.h"
#include "genetics/GeneticOutputParameters.h"
#include "genetics/Mutation.h"
#include "genetics/NexusWriter.h"
#include "genetics/TDemeCollection.h"
#include "genetics/TolvaneWriter.h"
#include "network/Drainage.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/Timer.h"

namespace vandrel {

namespace {

// An output file of the run, opened only when its switch is on; writes to a closed one go nowhere.
std::ofstream openOutput(bool wanted, const std::string& name, std::ios::openmode mode = std::ios::out) {
    // A stream returned unopened ignores what is written to it, so callers may write without
    // testing the switch. An empty path from makeOutputPath leaves it closed in the same way.
    std::ofstream out;
    if (wanted) {
        const std::string path = makeOutputPath(name, -1, -1);
        if (!path.empty()) out.open(path, mode);
    }
    return out;
}

// One genetic run of a World, used for a single call of run(). start() checks the settings and
// opens the files, then a replicate method works through the genealogies one after another in the
// World's own demes. The streams close when the object is destroyed.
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

    World& world_;
    const TSettings& s_;
    TDemeCollection& demes_;
    // Copied at the start, so that edits in the window during a run do not affect it.
    int replicates_ = 0, linked_ = 0, independent_ = 0, categories_ = 0, microsatRange_ = 0, dataType_ = 0;
    float mu_ = 0, alpha_ = 0, kappa_ = 0, gsm_ = 0, snpFreq_ = 0, snpFreqInSample_ = 0;
    bool multiLocus_ = false;
    GeneticOutputParameters params_;
    TreeLengthSums sums_;
    // In the order of the sampled demes: the SNP frequency test cuts the leaves of the tree into
    // consecutive groups of these sizes.
    std::vector<int> sampleSizes_;
    // Numbers the genealogies of a multi-locus run across its replicates: with 3 loci, the first
    // locus of replicate 2 is genealogy 4.
    int coalescentCounter_ = 1;
    std::ofstream arb_, trueTrees_, mutTrees_, bat_, paup_, tmrca_, coal_;
};

void GeneticRun::run() {
    const myTimer timer;
    logStream() << "\n\nGenetic simulation (" << s_.dataTypeName << ")...";
    // Outside the try block, so a refused setting or unreadable sample leaves run() as an
    // exception instead of being reported as a failed replicate.
    start();
    bool completed = true;
    int k = 1;
    try {
        for (; k <= replicates_; ++k) {
            // The writers take the replicate number from params_, so it must be set before the
            // replicate starts.
            params_.replicate = k;
            if (multiLocus_) {
                multiLocusReplicate(k);
            } else {
                oneLocusReplicate(k);
            }
            logStream() << "\n\tdone!\n";
        }
    } catch (const TException& error) {
        // A replicate that throws never reaches its own clean-up, so the demes, and the matrix
        // filled for the loci so far, are reset here.
        demes_.resetReplicate();
        if (multiLocus_) demes_.clearHaplotypeMatrix();
        reportFailure(error);
        // run() returns normally after a TException, so this text is how the World keeps the
        // failure.
        world_.geneticRunError = error.message();
        completed = false;
    } catch (...) {
        demes_.resetReplicate();
        if (multiLocus_) demes_.clearHaplotypeMatrix();
        // Anything but a TException also gets its blocks closed, but then ends the run with a new
        // exception, so the code below the handlers is not reached.
        closeTreeBlocks();
        throw TException("GeneticSimulation did mess up!");
    }
    // Tree files and PAUP output exist only for a single locus. Their endings need the sums of the
    // finished replicates, hence after the loop.
    if (completed && !multiLocus_) {
        if (s_.treesOutput) finishTreeFiles(trueTrees_, mutTrees_, params_, sums_);
        if (s_.paupOutput) writePaupFooter(paup_);
    } else if (!completed) {
        // The replicates written stay readable: their blocks are closed, without the run's summaries.
        closeTreeBlocks();
    }
    logStream() << "\nGenetic simulation done. (Duration: " << durationText(timer.elapsed()) << ")" << std::endl;
}

// Copies the settings, refuses unusable ones, opens the files, reads the samples, and then writes
// the headers that depend on them. The order matters: openFiles() needs multiLocus_ and the base
// name, and the output parameters need the total sample size.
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
    if (independent_ < 1) throw TException("SimulateGeneticData():Not enough lineages to perform coalescence!");
    // Values no marker model can work with are refused before any file is made.
    if (linked_ < 0) {
        throw TException("SimulateGeneticData(): the number of linked loci must not be negative (" +
                         std::to_string(linked_) + ")!");
    }
    // Written as a negation so that NaN, which fails any comparison, is refused as well.
    if (!(mu_ >= 0)) {
        throw TException("SimulateGeneticData(): the mutation rate must not be negative (" + std::to_string(mu_) +
                         ")!");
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

    world_.outputBaseName = "GeneticOutput/" + world_.geneticOutputName() + world_.outputSuffix;
    openFiles();

    if (!demes_.ReadGeneticSamples(world_)) throw TException("ReadGeneticSamples() messed up!");
    // Filled after ReadGeneticSamples, which has to set up the sampled demes first.
    sampleSizes_.clear();
    for (int i = 0; i < demes_.sampledDemeCount; ++i) sampleSizes_.push_back(demes_.sampledDemes[i]->sampleSize);
    params_ = outputParametersFrom(s_, world_.outputBaseName, demes_.totalSampleSize);
    params_.demographicSimulation = world_.demographicSimulation;
    // Written once the samples are known, so that it counts this run's taxa and demes.
    if (s_.paupOutput && !multiLocus_) writePaupHeader(paup_, params_, demes_);
    if (s_.mrcaOutput) writeMrcaHeader(tmrca_, demes_);

    resetNodeCounter();
    // A range of 0 means unbounded repeat numbers, so no bounds are set. A range of 5 gives
    // alleles -2 to 2, and a range of 4 gives -1 to 2.
    if (dataType_ == MICROSAT && microsatRange_ != 0) setMicrosatBounds(microsatRange_);
    // Drawn once here, so the replicates and loci of a run share the same site rates. They are
    // scaled to sum to 1 and decide where a mutation lands, not how many there are. With alpha 0
    // the sites are chosen uniformly.
    if (alpha_ != 0 && dataType_ == DNA) mutationState.siteRates.rebuild(linked_, alpha_, categories_);
    sums_ = TreeLengthSums{};
    coalescentCounter_ = 1;
}

// Needs multiLocus_ and outputBaseName to be set. Streams that are not opened here stay closed for
// the whole run, which closeTreeBlocks() relies on.
void GeneticRun::openFiles() {
    const std::string& base = world_.outputBaseName;
    // Opened for appending, so the entries of earlier runs under the same name are kept; the other
    // files are started afresh.
    arb_ = openOutput(s_.tolvaneOutput, base + ".arb", std::ios::out | std::ios::app);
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

void GeneticRun::status(const std::string& text) {
    logStream() << "\n\t" << text;
    world_.window->showStatus(text);
}

// Mutates the current tree and returns the number of mutations. The alleles are left on the nodes,
// and the tree length and hits per site in mutationState, where the next call overwrites them. The
// simulation number serves only the message about SNPs that could not be placed.
int GeneticRun::sprinkle(int simulationNumber) {
    return sprinkle_mutations(demes_.tree, sampleSizes_, mu_, gsm_, linked_, dataType_, alpha_, kappa_, microsatRange_,
                              snpFreq_, snpFreqInSample_, simulationNumber);
}

// One genealogy makes the whole replicate: the tree is built, mutated, and then handed to the
// writers before the demes are reset.
void GeneticRun::oneLocusReplicate(int k) {
    status(std::to_string(k) + ". of " + std::to_string(replicates_) + " Genetic simulations running...");
    if (s_.coalTimesOutput) writeCoalLineStart(coal_, k);
    buildTree(demes_, k);
    const int mutations = sprinkle(k);
    // Taken now because the next replicate's mutation pass starts the tree length again from 0.
    sums_.add(mutationState.treeLength, mutations);
    if (s_.treesOutput) writeTreeFileLines(trueTrees_, mutTrees_, params_, demes_.tree);
    if (s_.paupOutput) writeReplicatePaupOutput(params_, demes_, paup_, bat_);
    if (s_.tolvaneOutput) writeTolvaneProjectFile(params_, demes_, arb_);
    if (s_.genealogiesOutput) {
        demes_.tree.writeGenealogy(makeOutputPath(world_.outputBaseName + "Tree.tri", k, replicates_));
    }
    demes_.tree.computePairwiseStatistics();
    // The MRCA and coalescence lines are written after this reset and still read the demes and the
    // tree, so the reset must leave intact what they use.
    demes_.resetReplicate();
    if (s_.mrcaOutput) writeMrcaLine(tmrca_, demes_, k, -1, s_.nbGenerations);
    if (s_.coalTimesOutput) writeCoalLineEnd(coal_, demes_.tree);
}

// Builds a separate genealogy for each independent locus and gathers the alleles in the haplotype
// matrix, so that the project file can be written once with the loci side by side.
void GeneticRun::multiLocusReplicate(int k) {
    for (int locus = 0; locus < independent_; ++locus) {
        status("Simulation of locus " + std::to_string(locus + 1) + " of " + std::to_string(independent_) + " ...");
        buildTree(demes_, coalescentCounter_);
        if (s_.coalTimesOutput) writeCoalLineStart(coal_, k, locus);
        sprinkle(k);
        // Must come before the next locus is simulated, since its mutation pass overwrites the
        // hits per site and the tree its alleles were read from.
        copyLocusToMatrix(locus);
        if (s_.genealogiesOutput) {
            demes_.tree.writeGenealogy(
                makeOutputPath(world_.outputBaseName + "Tree.tri", coalescentCounter_, replicates_));
        }
        demes_.resetReplicate();
        if (s_.mrcaOutput) writeMrcaLine(tmrca_, demes_, k, locus, s_.nbGenerations);
        if (s_.coalTimesOutput) writeCoalLineEnd(coal_, demes_.tree);
        ++coalescentCounter_;
    }
    // Written after the last locus, when the matrix columns are filled, and before the matrix is
    // cleared for the next replicate.
    if (s_.tolvaneOutput) writeTolvaneProjectFile(params_, demes_, arb_);
    demes_.clearHaplotypeMatrix();
}

// Row 0 of the matrix holds the mutation hits per site; the rows from 1 on hold the sampled genes,
// deme after deme. Each locus takes linked_ consecutive columns: with 10 linked sites, site 3 of
// locus 2 (counted from 0) goes to column 23.
void GeneticRun::copyLocusToMatrix(int locus) {
    auto& matrix = demes_.haplotypeMatrix;
    if (matrix.empty()) return;
    // Multiplied as size_t, so that many loci with many sites do not overflow an int.
    const auto first = static_cast<std::size_t>(locus) * static_cast<std::size_t>(linked_);
    for (int site = 0; site < linked_ && site < mutationState.hitsPerSite.count(); ++site) {
        matrix[0][first + std::size_t(site)] = mutationState.hitsPerSite[site];
    }
    std::size_t row = 1;
    for (int d = 0; d < demes_.sampledDemeCount; ++d) {
        const TDeme& deme = *demes_.sampledDemes[d];
        // The row advances in the loop header, so a gene skipped below still uses up its row and
        // the later genes keep their places.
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
    world_.window->syncTimeSlider();
    world_.window->showMessage(error.message(), "ERROR: Coalescence");
    logStream() << "\tERROR: " << error.message() << std::endl;
}

// Used when a run breaks off. A multi-locus run has no such files, and the is_open tests pass over
// those that were not wanted or could not be opened.
void GeneticRun::closeTreeBlocks() {
    if (multiLocus_) return;
    for (std::ofstream* trees : {&trueTrees_, &mutTrees_}) {
        if (trees->is_open()) *trees << "end;\n";
    }
    if (paup_.is_open()) writePaupFooter(paup_);
}

}  // namespace

void World::SimulateGeneticData() {
    guarded("Simulate Genetic Data did not work!", [&] {
        if (!drainage || !stateDB) throw TException("SimulateGeneticData(): the demography has not been simulated!");
        // Cleared before the run, so that an error found there afterwards belongs to this run and
        // not an earlier one.
        geneticRunError.clear();
        GeneticRun(*this).run();
    });
}

}  // namespace vandrel
