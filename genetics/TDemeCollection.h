// The demes of a genetic run: one per segment that holds sampled genes or their ancestors, each
// with its lineages (nodes of the genealogy), and the collection that owns them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demography/PackedBlock.h"
#include "genetics/Tree.h"

namespace vandrel {

class TSegmentVector;
class PopulationVector;
struct TSegment;
class StatesOfCell;
class TDemeCollection;

// A fixed-capacity list of lineages; it never grows, so moving a lineage never allocates.
class TListNode {
public:
    // count slots, all null; 1, or 0 (logged, list left empty) when memory runs out.
    int allocate_list(int count);

    TNode*& operator[](int slot) { return items[static_cast<std::size_t>(slot)]; }
    TNode* operator[](int slot) const { return items[static_cast<std::size_t>(slot)]; }

    int capacity = 0;
    std::unique_ptr<TNode*[]> items;  // the slots; the nodes belong to the collection's tree
};

class TDeme {
public:
    // A deme of sampled genes; its lists are allocated by createlineages.
    TDeme(TSegment* segment, const std::string& name, int sampleSize);
    // A deme the coalescent reaches: size from the database at the clock, lists for every lineage.
    TDeme(TSegment* segment, TDemeCollection& collection);
    virtual ~TDeme() = default;
    TDeme(const TDeme&) = delete;
    TDeme& operator=(const TDeme&) = delete;

    void reset();  // back to the sampled lineages, between replicates
    // Incoming lineages join the present ones.
    void mergeIncoming() {
        for (int i = 0; i < incomingCount; ++i) lineages[lineageCount++] = incomingLineages[i];
        incomingCount = 0;
    }
    // A real history changes sizes most generations, but only a deme of two lineages or more
    // asks for the inverse: it is computed then, once per size. The size is set without a branch,
    // as no guess follows a size that jitters.
    void setSize(int value) {
        sizeIsCurrent &= value == size;
        size = value;
    }
    float inverse() {
        if (!sizeIsCurrent) {
            inverseSize = size != 0 ? 1.0f / static_cast<float>(size) : 0.0f;
            sizeIsCurrent = true;
        }
        return inverseSize;
    }

    // One backward generation of this deme (Coalescent.cpp); they act on the current collection.
    // 1 when two lineages merged into tree node nextNode, created at coalescent time K.
    int coalesce_lineages(int K, TTree& tree, int nextNode);
    // Sends lineages to the neighbours their parents came from, as the stored immigrants say.
    void implementMigration();
    // Every lineage to a populated neighbour, each with equal chance: this segment is empty before.
    void redistributeLineages();
    // Exchange with the demes of the other sources (below generation 0 with several sources).
    void implementMultiOriginMigration(float m, int ownIndex);
    // The lineage in `slot` leaves (the last lineage takes its slot) for the deme of `target`.
    void moveLineage(int slot, TSegment* target);
    void receiveLineage(TNode* node);

    int size = 1;
    int sampleSize = 0;
    int lineageCount = 0;
    int incomingCount = 0;
    float inverseSize = 0;
    bool sizeIsCurrent = false;  // inverseSize was computed from size
    // The coalescent's memos, read every generation with the size: the immigrants summed over the
    // neighbours in database row migrantRow (a settled demography reads one row for many
    // generations), and the size in row knownRow, read as the size before the clock (the clock's
    // next step reads it again). Cleared whenever the database may have changed.
    int32_t migrantRow = -1;
    int migrantTotal = 0;
    int32_t knownRow = -1;
    int knownSize = 0;
    // Where the deme's own columns lie in the packed block the coalescent read last (the block and
    // its words: a block whose words went to disk and came back has new ones), so that the
    // generations after it in that block read their values without the block's tables. Only the
    // first four immigrant columns are kept; a deme of more neighbours reads through the block.
    struct Cursor {
        const PackedBlock* block = nullptr;
        const uint64_t* words = nullptr;
        PackedBlock::ColumnView size;
        std::array<PackedBlock::ColumnView, 4> immigrants;
        int32_t immigrantColumns = -1;  // the deme's neighbours, or -1 for more than four
        // Bounds of the deme's immigrants in any row of the block (0 and INT32_MAX for more than
        // four neighbours: unknown).
        int32_t leastImmigrants = 0;
        int32_t mostImmigrants = INT32_MAX;
    } cursor;
    TListNode lineages;
    TListNode sampledLineages;
    TListNode incomingLineages;
    int collectionIndex = 0;
    std::string name;
    StatesOfCell* cellStates;  // the segment's record in the database; lives as long as the database
    TSegment* segment;         // never changes; the segment's deme link points back here
};

// How the samples of a run are read: the loci of the run, the last stored generation (a sample must be
// populated there), the question to ask before going on without unusable samples (answered OK when
// there is none), and what to do for each sample that becomes a deme.
struct SampleReading {
    int linkedLoci = 0;
    int independentLoci = 1;
    int32_t lastGeneration = 0;
    std::function<bool(const std::string& text, const std::string& caption)> askOkCancel;
    std::function<void(const TSegment& segment)> onUsedSample;
};

class TDemeCollection {
public:
    TDemeCollection() = default;
    TDemeCollection(const TDemeCollection&) = delete;
    TDemeCollection& operator=(const TDemeCollection&) = delete;
    ~TDemeCollection();

    // Back to the initial, empty state, the segments' links to their demes taken away; the World does
    // this whenever the drainage changes, and before the segments go.
    void clear();

    // Prepares the segment table of a run over `drainage`; 1, or 0 (logged, tables freed) when memory
    // runs out.
    int createDemes(const TSegmentVector& drainage, int linkedLociCount, int independentLociCount);
    // A deme for a sample, appended to the active list; an older deme of the segment is replaced.
    void addDeme(TSegment* segment, const std::string& name, int sampleSize);
    // The demes of a run, one per usable sample; 0 when the user cancels or the table cannot be made.
    int ReadGeneticSamples(const TSegmentVector& drainage, const PopulationVector& samples,
                           const SampleReading& reading);
    // After the samples: the sampled list, the genealogy's nodes and leaves, the haplotype matrix.
    void Finish();
    // 2n-1 nodes, leaves handed to the demes in sample order; 0 when no gene was sampled.
    int createlineages();
    // Back to the sampled lineages after a replicate; the counts summed over replicates stay.
    void resetReplicate();
    int createHaplotypeMatrix();
    void clearHaplotypeMatrix();
    // Incoming lineages join their demes; demes left without a lineage drop out of the active list.
    void compactActiveDemes();
    // Demes reached for the first time in this generation join the active list.
    void activatePendingDemes();

    int segmentCount = 0;
    int totalSampleSize = 0;
    int independentLoci = 1;
    int linkedLoci = 0;
    TTree tree;
    std::vector<std::unique_ptr<TDeme>> demeTable;  // by cell index; null where a segment has no deme
    std::vector<TDeme*> activeDemes;                // segmentCount slots, the first activeCount in use
    int activeCount = 0;
    std::vector<TDeme*> pendingDemes;
    int pendingCount = 0;
    std::vector<TDeme*> sampledDemes;  // in sample order; fixes the order of samples in every output
    int sampledDemeCount = 0;
    std::vector<int> coalescencesPerSegment;
    std::vector<int> totalCoalescencesPerSegment;
    // With several independent loci: row 0 the hits per site, row k the alleles of gene k.
    std::vector<std::vector<int>> haplotypeMatrix;
    // With several independent loci: the root's allele at every column of the matrix (the ancestral
    // state of every site), filled locus by locus beside the matrix.
    std::vector<int> ancestralAlleles;
    int mutationCount = 0;  // mutations placed by the last mutation pass

private:
    void dropDemes();
};

}  // namespace vandrel
