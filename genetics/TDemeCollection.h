// The demes of a genetic run: one per segment that holds sampled genes or their ancestors, each
// with its lineages (nodes of the genealogy), and the collection that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "genetics/Tree.h"

namespace vandrel {

class World;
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
    virtual ~TDeme();
    TDeme(const TDeme&) = delete;
    TDeme& operator=(const TDeme&) = delete;

    void reset();          // back to the sampled lineages, between replicates
    void mergeIncoming();  // incoming lineages join the present ones
    void setSize(int value);

    int size = 1;
    int sampleSize = 0;
    int lineageCount = 0;
    int incomingCount = 0;
    float inverseSize = 0;
    TListNode lineages;
    TListNode sampledLineages;
    TListNode incomingLineages;
    int collectionIndex = 0;
    std::string name;
    StatesOfCell* cellStates;  // the segment's record in the database; lives as long as the database
    TSegment* segment;         // never changes; the segment's deme link points back here
};

class TDemeCollection {
public:
    TDemeCollection() = default;
    TDemeCollection(const TDemeCollection&) = delete;
    TDemeCollection& operator=(const TDemeCollection&) = delete;
    ~TDemeCollection();

    // Back to the initial, empty state; the World does this whenever the drainage changes.
    void clear();

    int segmentCount = 0;
    World* world = nullptr;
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
    int mutationCount = 0;  // mutations placed by the last mutation pass
};

}  // namespace vandrel
