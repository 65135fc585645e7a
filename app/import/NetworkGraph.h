// The importer's working graph: line pieces between node indices, and the steps that reshape it.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "app/import/RiverNetwork.h"

namespace vandrel::gis {

inline constexpr int32_t kNoNode = -1;

struct Piece {
    std::vector<LonLat> points;  // in the direction the line was digitised
    int32_t from = kNoNode;      // node at points.front()
    int32_t to = kNoNode;        // node at points.back()
    std::size_t line = 0;        // index of the source line it comes from
    double length = 0;
};

struct WorkGraph {
    std::vector<LonLat> nodes;
    std::vector<Piece> pieces;
    // Node of the first and of the last point of every source line, kept up to date when nodes merge.
    std::vector<int32_t> firstNode, lastNode;

    int32_t addNode(LonLat position) {
        nodes.push_back(position);
        return static_cast<int32_t>(nodes.size() - 1);
    }
};

// Joins the ends of all lines that lie within `snapMetres` of each other into nodes and moves each
// line's end onto its node. Fills nodes, firstNode and lastNode; pieces stay empty.
void snapLineEnds(std::vector<SourceLine>& lines, double snapMetres, WorkGraph& graph, std::ostream& log);

// Cuts every line where a node of another line lies on it (within `snapMetres`) and makes the pieces.
void splitLinesAtNodes(const std::vector<SourceLine>& lines, double snapMetres, WorkGraph& graph,
                       std::ostream& log);

double lineLength(const std::vector<LonLat>& points);
// The point halfway along the line.
LonLat halfwayPoint(const std::vector<LonLat>& points);

// Small disjoint-set forest over indices 0 ... n-1.
class UnionFind {
public:
    explicit UnionFind(std::size_t n) : parent_(n) {
        for (std::size_t i = 0; i < n; ++i) parent_[i] = i;
    }
    std::size_t find(std::size_t i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    // The smaller root survives, so that the result does not depend on the order of the calls.
    void unite(std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a < b)
            parent_[b] = a;
        else if (b < a)
            parent_[a] = b;
    }

private:
    std::vector<std::size_t> parent_;
};

}  // namespace vandrel::gis
