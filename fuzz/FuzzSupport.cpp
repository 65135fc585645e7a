/*
 * Gives the fuzz targets their shared set-up. Log output is discarded from static initialisation
 * on, before the first input runs. The fixture drainage is parsed from the two texts below by the
 * program's own readers, nodes before the segments that refer to them.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>

#include "util/Log.h"

namespace vandrel::fuzz {

namespace {

// Swallows the log: the readers write their progress lines there, and millions of runs need no text.
class NullBuffer : public std::streambuf {
protected:
    // Returning eof would tell the stream that the write failed, so an eof argument yields 0.
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
};

struct SilentLog {
    SilentLog() { setLogStream(&stream); }
    NullBuffer buffer;
    std::ostream stream{&buffer};
};

const SilentLog silentLog;

const char* const nodeText =
    "Title\nDate\nNodes: 8\nNodeID\tLon\tLat\n"
    "1\t10.00\t50.00\n2\t10.01\t50.01\n3\t10.02\t50.03\n4\t10.00\t50.03\n"
    "5\t10.03\t50.05\n6\t10.01\t50.06\n7\t9.98\t50.05\n8\t9.99\t50.07";

// Segments 2, 5, 8 and 3 close the loop through nodes 2, 3, 6 and 4; segments 3, 6, 7 and 8 meet
// at node 4.
const char* const segmentText =
    "Title\nDate\nSegments: 8\nSegID\tFNode\tTNode\tLength\tLon\tLat\t\n"
    "1\t2\t1\t1500\t10.005\t50.005\n2\t3\t2\t2500\t10.015\t50.02\n3\t4\t2\t2300\t10.005\t50.02\n"
    "4\t5\t3\t2400\t10.025\t50.04\n5\t6\t3\t3400\t10.015\t50.045\n6\t7\t4\t2800\t9.99\t50.04\n"
    "7\t8\t4\t4000\t9.995\t50.05\n8\t6\t4\t3300\t10.005\t50.045";

}  // namespace

std::string textOf(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::unique_ptr<TSegmentVector> smallDrainage() {
    auto drainage = std::make_unique<TSegmentVector>();
    drainage->readNodeText(nodeText, "nodes.txt");
    drainage->readSegmentText(segmentText, "segments.txt");
    require(drainage->size() == 8 && drainage->verify().empty(), "the fixture drainage reads whole");
    return drainage;
}

// Writes to stderr because the log is silenced; an abort, unlike an exception, cannot be swallowed
// by a target's catch.
void require(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "broken rule: %s\n", rule);
    std::abort();
}

}  // namespace vandrel::fuzz
