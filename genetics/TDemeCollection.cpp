// Demes and their lineage lists, and the collection of a genetic run: its segment table, the
// sample demes, the genealogy's leaves, the per-replicate reset and the active-list upkeep.
#include "genetics/TDemeCollection.h"

#include <algorithm>
#include <new>
#include <ostream>

#include "demography/StateDB.h"
#include "network/Drainage.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/MemoryBudget.h"
#include "util/TException.h"

namespace vandrel {

// The old slots are released first and the capacity stays 0 until the new ones exist, so a failed
// call leaves an empty list. Earlier contents are not carried over, even when the list grows.
int TListNode::allocate_list(int count) {
    items.reset();
    capacity = 0;
    try {
        // Making the array this way value-initialises it, which is what sets every slot to null.
        items = std::make_unique<TNode*[]>(static_cast<std::size_t>(std::max(count, 0)));
    } catch (const std::bad_alloc&) {
        logStream() << "TListNode::allocate_list : unable to allocate memory" << std::endl;
        return 0;
    }
    capacity = count;
    return 1;
}

// The lineage count is set before any list exists, because createlineages adds up these counts to
// learn how many leaves the tree needs.
TDeme::TDeme(TSegment* deme_segment, const std::string& sampleName, int genes)
    : sampleSize(genes),
      lineageCount(genes),
      name(sampleName),
      cellStates(deme_segment->cellStates),
      segment(deme_segment) {
    segment->deme = this;
}

// Each list has room for all sampled genes, since every lineage of the run may end up in one deme.
// The total must therefore be known, which it is once createlineages has run.
TDeme::TDeme(TSegment* deme_segment, TDemeCollection& collection)
    : cellStates(deme_segment->cellStates), segment(deme_segment) {
    setSize(sizeAt(*segment, currentGeneration));
    lineages.allocate_list(collection.totalSampleSize);
    incomingLineages.allocate_list(collection.totalSampleSize);
    segment->deme = this;
}

// A deme without samples has no sampled slots, so it comes out empty but stays in the table with
// its lists, ready for the next replicate.
void TDeme::reset() {
    lineageCount = std::min(sampleSize, sampledLineages.capacity);
    incomingCount = 0;
    for (int i = 0; i < lineages.capacity; ++i) lineages[i] = i < lineageCount ? sampledLineages[i] : nullptr;
    // A size of zero gets the inverse 0 rather than infinity, as in inverse().
    inverseSize = size != 0 ? 1.0f / static_cast<float>(size) : 0.0f;
    sizeIsCurrent = true;
}

TDemeCollection::~TDemeCollection() = default;

// Reads each deme's segment, so the segments must still exist. A link is cleared only if it points
// to this very deme, which leaves alone a link that another deme has taken over.
void TDemeCollection::dropDemes() {
    for (const auto& deme : demeTable) {
        if (deme && deme->segment->deme == deme.get()) deme->segment->deme = nullptr;
    }
    demeTable.clear();
}

void TDemeCollection::clear() {
    coalescencesPerSegment.clear();
    totalCoalescencesPerSegment.clear();
    dropDemes();
    activeDemes.clear();
    pendingDemes.clear();
    sampledDemes.clear();
    haplotypeMatrix.clear();
    // A zero here makes the next createDemes for a non-empty drainage build its tables anew.
    segmentCount = 0;
    totalSampleSize = 0;
    independentLoci = 1;
    linkedLoci = 0;
    activeCount = pendingCount = sampledDemeCount = 0;
    mutationCount = 0;
}

int TDemeCollection::createDemes(const TSegmentVector& drainage, int linkedLociCount,
                                 int independentLociCount) {
    // An empty drainage counts as success and leaves the collection as it was.
    if (drainage.size() == 0) return 1;
    linkedLoci = linkedLociCount;
    independentLoci = independentLociCount;
    const int segments = drainage.size();
    // The tables are rebuilt only when the number of segments changes. Otherwise the demes of the
    // earlier run stay in the table, and createlineages later strips those that received no
    // sample.
    if (segments != segmentCount) {
        const auto slots = static_cast<std::size_t>(segments);
        dropDemes();  // the demes go before the table that owns them
        try {
            activeDemes.assign(slots, nullptr);
            pendingDemes.assign(slots, nullptr);
            demeTable.resize(slots);
            coalescencesPerSegment.assign(slots, 0);
            totalCoalescencesPerSegment.assign(slots, 0);
        } catch (const std::bad_alloc&) {
            // Swapping with an empty vector gives the memory back, whereas clear() would be free
            // to keep the capacity.
            std::vector<TDeme*>().swap(activeDemes);
            std::vector<TDeme*>().swap(pendingDemes);
            std::vector<std::unique_ptr<TDeme>>().swap(demeTable);
            std::vector<int>().swap(coalescencesPerSegment);
            std::vector<int>().swap(totalCoalescencesPerSegment);
            segmentCount = 0;
            logStream() << "\nERROR: TDemeCollection::createDemes(): not enough memory" << std::endl;
            return 0;
        }
        segmentCount = segments;
    }
    // When the tables were kept, the lists still point to the demes of the previous run and the
    // counts still hold its coalescences.
    std::fill(activeDemes.begin(), activeDemes.end(), nullptr);
    std::fill(pendingDemes.begin(), pendingDemes.end(), nullptr);
    std::fill(coalescencesPerSegment.begin(), coalescencesPerSegment.end(), 0);
    std::fill(totalCoalescencesPerSegment.begin(), totalCoalescencesPerSegment.end(), 0);
    activeCount = 0;
    pendingCount = 0;
    // A kept deme reads the database through its own link; the database may have been rebuilt since.
    for (const auto& deme : demeTable) {
        if (deme) deme->cellStates = deme->segment->cellStates;
    }
    return 1;
}

// Needs createDemes first, as the slot is looked up by cell index in a table of one entry per
// segment. One deme per slot also means that the active list cannot outgrow its slots.
void TDemeCollection::addDeme(TSegment* segment, const std::string& name, int sampleSize) {
    auto& slot = demeTable[static_cast<std::size_t>(segment->cellIndex)];
    if (slot) {
        logStream() << "\n\tWARNING addDeme: deme of seg " << segment->id << " exists already!" << std::endl;
        // Two samples on one segment: the first one's active entry must not outlive its deme.
        const auto stale = std::find(activeDemes.begin(), activeDemes.begin() + activeCount, slot.get());
        // The old deme is not found when it stems from an earlier run, because createDemes has
        // emptied the active list since.
        if (stale != activeDemes.begin() + activeCount) {
            // Closes the gap by shifting instead of moving the last entry in, so the remaining
            // samples keep their order.
            std::copy(stale + 1, activeDemes.begin() + activeCount, stale);
            activeDemes[static_cast<std::size_t>(--activeCount)] = nullptr;
        }
        slot.reset();
    }
    slot = std::make_unique<TDeme>(segment, name, sampleSize);
    slot->collectionIndex = activeCount;
    activeDemes[static_cast<std::size_t>(activeCount++)] = slot.get();
}

void TDemeCollection::Finish() {
    sampledDemeCount = activeCount;
    sampledDemes.assign(static_cast<std::size_t>(sampledDemeCount), nullptr);
    // Comes before the matrix, whose number of rows follows from the total sample size set here.
    createlineages();
    if (independentLoci > 1) {
        createHaplotypeMatrix();
    } else {
        haplotypeMatrix.clear();  // one left by an earlier run with several loci
    }
    // Keeps the sample order apart from the active list, which compactActiveDemes reorders during
    // a replicate.
    std::copy(activeDemes.begin(), activeDemes.begin() + activeCount, sampledDemes.begin());
}

int TDemeCollection::createlineages() {
    int n = 0;
    for (int d = 0; d < activeCount; ++d) n += activeDemes[static_cast<std::size_t>(d)]->lineageCount;
    if (n == 0) {
        logStream() << "TDemeCollection::createlineages() : Tree is empty "
                    << "\n";
        return 0;
    }
    totalSampleSize = n;
    if (!tree.allocate(n)) return 0;
    tree.create_LocationVectors();

    std::vector<char> sampled(demeTable.size(), 0);
    // Runs on across the demes: samples of 3 and 2 genes receive leaves 0 to 2 and 3 to 4.
    int leaf = 0;
    for (int d = 0; d < activeCount; ++d) {
        TDeme& deme = *activeDemes[static_cast<std::size_t>(d)];
        sampled[static_cast<std::size_t>(deme.segment->cellIndex)] = 1;
        // Room for all n lineages, not just the deme's own, because any of them may migrate here.
        // The sampled list needs only the deme's own genes.
        deme.lineages.allocate_list(n);
        deme.incomingLineages.allocate_list(n);
        deme.sampledLineages.allocate_list(deme.sampleSize);
        // A list that could not be allocated has capacity 0, so the minimum keeps the loop from
        // writing to slots that do not exist.
        const int genes = std::min({deme.sampleSize, deme.sampledLineages.capacity, deme.lineages.capacity});
        for (int g = 0; g < genes; ++g) {
            TNode& node = tree.node(leaf++);
            node.demeIndex = deme.collectionIndex;
            node.segmentIndex = deme.segment->cellIndex;
            node.clear_LocationVector();
            deme.lineages[g] = &node;
            // The same leaf goes into both lists: the coalescent changes the first, and reset
            // restores it from the second.
            deme.sampledLineages[g] = &node;
        }
        deme.lineageCount = genes;
        deme.incomingCount = 0;
    }

    // Demes an earlier run left in the table are reused as plain coalescent demes, with room for
    // every lineage of this run.
    for (auto& deme : demeTable) {
        if (!deme || sampled[static_cast<std::size_t>(deme->segment->cellIndex)]) continue;
        deme->sampleSize = 0;
        deme->lineageCount = 0;
        deme->incomingCount = 0;
        deme->collectionIndex = 0;
        deme->name.clear();
        deme->sampledLineages.allocate_list(0);
        // Lists that are already large enough are kept and only emptied below, which saves
        // allocations between runs.
        if (deme->lineages.capacity < n) deme->lineages.allocate_list(n);
        if (deme->incomingLineages.capacity < n) deme->incomingLineages.allocate_list(n);
        for (int i = 0; i < deme->lineages.capacity; ++i) deme->lineages[i] = nullptr;
        for (int i = 0; i < deme->incomingLineages.capacity; ++i) deme->incomingLineages[i] = nullptr;
    }
    return 1;
}

void TDemeCollection::resetReplicate() {
    // Clears the entries past the sampled ones; when fewer demes than that are active, the loop
    // does nothing and the copy below refills the front.
    for (int d = sampledDemeCount; d < activeCount; ++d) activeDemes[static_cast<std::size_t>(d)] = nullptr;
    std::copy(sampledDemes.begin(), sampledDemes.begin() + sampledDemeCount, activeDemes.begin());
    activeCount = sampledDemeCount;
    for (int p = 0; p < pendingCount; ++p) pendingDemes[static_cast<std::size_t>(p)] = nullptr;
    pendingCount = 0;
    // Goes through the whole table and not the active list, since demes that dropped out or were
    // reached during the replicate may still hold old lineages.
    for (auto& deme : demeTable) {
        if (deme) deme->reset();
    }
    std::fill(coalescencesPerSegment.begin(), coalescencesPerSegment.end(), 0);
}

int TDemeCollection::createHaplotypeMatrix() {
    haplotypeMatrix.clear();
    const auto columns = static_cast<std::size_t>(std::max(independentLoci, 0)) *
                         static_cast<std::size_t>(std::max(linkedLoci, 0));
    // One row more than there are genes, as row 0 holds the hits per site.
    const auto rows = static_cast<std::size_t>(totalSampleSize) + 1;
    // Computed in reals so that a huge request gives a large number instead of wrapping round. For
    // 100 genes, 10 independent and 5 linked loci it is 101 rows of 50 ints, plus one vector
    // object per row.
    const double bytes = double(rows) * (double(columns) * sizeof(int) + sizeof(std::vector<int>));
    // Without the matrix the run would write replicates of empty genes: it stops here. A matrix
    // beyond the memory is refused before it is touched, as Linux would kill the process later.
    const auto refuse = [&](const std::string& why) {
        logStream() << "ERROR: {TDemeCollection::createHaplotypeMatrix()} "
                       "[Memory allocation problem. Exiting program]"
                    << std::endl;
        // Throws, so nothing after a call of refuse is executed.
        throw TException("The haplotype matrix of " + std::to_string(totalSampleSize) + " genes, " +
                         std::to_string(independentLoci) + " independent loci (nbIndepLoci) and " +
                         std::to_string(linkedLoci) + " linked loci (nbLinkedLoci) " + why + "!");
    };
    if (bytes > memoryBudgetBytes()) {
        refuse("needs " + megabytes(bytes) + ", more than this computer's memory allows (" +
               megabytes(memoryBudgetBytes()) + ")");
    }
    try {
        haplotypeMatrix.assign(rows, std::vector<int>(columns, 0));
        ancestralAlleles.assign(columns, 0);
    } catch (const std::bad_alloc&) {
        // The rows may already exist when the ancestral alleles fail to fit; they are released
        // before the error text is built.
        haplotypeMatrix.clear();
        refuse("could not be allocated (" + megabytes(bytes) + ")");
    }
    return 1;
}

// Zeroes the values but keeps the dimensions, so the matrix can be filled again without
// allocating.
void TDemeCollection::clearHaplotypeMatrix() {
    for (auto& row : haplotypeMatrix) std::fill(row.begin(), row.end(), 0);
    std::fill(ancestralAlleles.begin(), ancestralAlleles.end(), 0);
}

void TDemeCollection::compactActiveDemes() {
    int d = 0;
    while (d < activeCount) {
        TDeme* deme = activeDemes[static_cast<std::size_t>(d)];
        // Merging comes before the test, so a deme whose own lineages have all left stays active
        // if others have just arrived.
        deme->mergeIncoming();
        if (deme->lineageCount == 0) {
            --activeCount;
            // The last deme takes the free place and d does not advance, so that deme is merged
            // and tested next. With A, B, C and B empty, the list becomes A, C and the loop goes
            // on with C.
            activeDemes[static_cast<std::size_t>(d)] = activeDemes[static_cast<std::size_t>(activeCount)];
            activeDemes[static_cast<std::size_t>(activeCount)] = nullptr;
        } else {
            ++d;
        }
    }
}

void TDemeCollection::activatePendingDemes() {
    for (int p = 0; p < pendingCount; ++p) {
        // A reference to the slot, so that the assignment at the end of the loop clears the list
        // entry itself. The deme lives on in the table that owns it.
        TDeme*& deme = pendingDemes[static_cast<std::size_t>(p)];
        // A pending deme that has received no lineage leaves the pending list without becoming
        // active.
        if (deme->incomingCount > 0) {
            deme->mergeIncoming();
            activeDemes[static_cast<std::size_t>(activeCount++)] = deme;
        }
        deme = nullptr;
    }
    pendingCount = 0;
}

}  // namespace vandrel
