// The drainage: river segments (each one deme) joined at nodes, kept in ordered maps by the
// ids of the segment and node files, with each segment's neighbour table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "network/State.h"

namespace vandrel {

struct TSegment;
class TSegmentVector;
class StatesOfCell;
class StateDB;
struct PopulationSource;
struct Populations;
class TDeme;
class TDynamicVector;

// Neighbour kinds: which end of this segment touches which end of the neighbour.
enum NeighbourKind : int32_t { FF = 1, FT = 2, TF = 3, TT = 4 };

struct TSegNode {
    explicit TSegNode(int32_t nodeId) : id(nodeId) {}
    TSegNode(const TSegNode&) = delete;
    TSegNode& operator=(const TSegNode&) = delete;

    int32_t id;
    float lon = -1, lat = -1;             // -1: position not set
    std::vector<TSegment*> fromSegments;  // segments whose upper node this is, in attachment order
    std::vector<TSegment*> toSegments;    // segments whose lower node this is
    bool mark = false;                    // working mark of the fixed-length cut
};

struct TSegment {
    TSegment(TSegmentVector* owner, int32_t segId);
    TSegment(const TSegment&) = delete;
    TSegment& operator=(const TSegment&) = delete;

    int32_t id;
    TSegNode* fNode = nullptr;  // upper node
    TSegNode* tNode = nullptr;  // lower node
    float length = 0;
    float lon = 0, lat = 0;  // middle of the segment

    // Neighbour table, valid after TSegmentVector::buildNeighbourTables.
    int32_t nbNeighbour = 0;
    std::vector<TSegment*> neighbours;
    std::vector<int32_t> neighbourKind;
    std::vector<int32_t> backIndex;  // my position in each neighbour's table

    bool visited = false;
    bool keep = true;
    bool sample = false;

    TSegmentVector* owner;  // the drainage that owns this segment

    // Attachments of the demography and the genetics; cleared or rebuilt by their owners.
    State state;
    StatesOfCell* cellStates = nullptr;  // record in the generation database, owned by it
    StateDB* stateDB = nullptr;
    int32_t cellIndex = -1;  // rank in ascending id, set by the database
    PopulationSource* sourcePop = nullptr;
    TDeme* deme = nullptr;       // owned by the World's deme collection
    TSegment* origin = nullptr;  // input segment this one was cut from (fixed-length cut)

    // Where this segment stands in fNode->fromSegments and tNode->toSegments; buildNeighbourTables
    // refreshes them so that back indices come out in linear time. Stale after any list change.
    int32_t fromPosition = -1;
    int32_t toPosition = -1;
};

class TSegNodeVector {
public:
    explicit TSegNodeVector(TSegmentVector* owner) : drainage(owner) {}
    TSegNodeVector(const TSegNodeVector&) = delete;
    TSegNodeVector& operator=(const TSegNodeVector&) = delete;

    TSegNode* find(int32_t nodeId) const;
    void removeEmptyNodes();
    void setNodeMarks(bool value);
    float maxLon() const;
    float minLon() const;
    float maxLat() const;
    float minLat() const;

    std::map<int32_t, std::unique_ptr<TSegNode>> nodes;
    TSegmentVector* drainage;  // owner
};

// Memory that whoever uses a drainage will take for each of its series (a segment's sizes and each
// of its immigrant streams), so that a node where thousands of segments meet is refused before its
// neighbour tables (gigabytes of them) are built when what they lead to cannot fit.
struct MemoryClaim {
    double perSeries = 0;
    std::string by;  // who claims it, for the message
};

class TSegmentVector {
public:
    TSegmentVector();
    TSegmentVector(const TSegmentVector&) = delete;
    TSegmentVector& operator=(const TSegmentVector&) = delete;
    ~TSegmentVector();

    TSegment* findSegment(int32_t segId) const;
    void buildNeighbourTables();
    void setVisited(bool value);
    void setKeep(bool value);
    void setSample(bool value);
    // Both take the segments out of their nodes' lists first and drop the segment link of every
    // population in `placed` that stood on one of them.
    void deleteUnkeptSegments(const Populations* placed = nullptr);
    void deleteSegment(TSegment* segment, const Populations* placed = nullptr);
    // Takes one segment out of its nodes' lists and destroys it; neighbour tables are left as they are.
    void eraseSegment(TSegment* segment);
    int32_t size() const { return static_cast<int32_t>(segments.size()); }

    // Consistency check for tests and debug builds: every segment stands once in its nodes' lists,
    // every list entry is a stored segment of that node, ids match their keys and, with `tables`,
    // every neighbour table is what buildNeighbourTables makes (kinds, first-position back indices).
    // Empty when all holds, otherwise a description of the first fault found.
    std::string verify(bool tables = true) const;

    std::unique_ptr<TSegNodeVector> nodes;
    std::map<int32_t, std::unique_ptr<TSegment>> segments;
    // The environmental maps read for this drainage; none unless the dynamic environment is on.
    std::unique_ptr<TDynamicVector> dynamic;
    // Checked with the neighbour tables whenever they are built.
    MemoryClaim claim;

    // Read the node file, then the segment file, into this (empty) drainage; throw TException.
    void readNodeFile(const std::string& fileName);
    void readSegmentFile(const std::string& fileName);
    // The same from the files' texts; the names are for the messages.
    void readNodeText(std::string_view text, const std::string& fileName);
    void readSegmentText(std::string_view text, const std::string& fileName);

private:
    void storeSegment(int32_t segId, TSegNode& upper, TSegNode& lower, float length, float lon, float lat);
};

// A drainage read from its node file and segment file, its neighbour tables built. Throws TException
// when a file cannot be read; nothing half-built is left behind.
std::unique_ptr<TSegmentVector> readDrainage(const std::string& nodeFile, const std::string& segmentFile,
                                             const MemoryClaim& claim = {});

std::ostream& writeSegments(std::ostream& out, const TSegmentVector& drainage);
std::ostream& writeNodes(std::ostream& out, const TSegNodeVector& nodes);

}  // namespace vandrel
