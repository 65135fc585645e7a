// The segment file reader on any text, against a fixed set of nodes: it fails with the program's
// exception or leaves a drainage whose node lists and neighbour tables are consistent.
#include "fuzz/FuzzSupport.h"
#include "util/TException.h"

namespace {

const char* const nodes =
    "T\nD\nN\nH\n1 10 50\n2 10.1 50\n3 10.2 50.1\n4 10 50.2\n5 10.3 50.3\n6 10.1 50.3\n7 9.9 50.1\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vandrel;
    TSegmentVector drainage;
    drainage.readNodeText(nodes, "nodes.txt");
    try {
        drainage.readSegmentText(fuzz::textOf(data, size), "segments.txt");
    } catch (const TException&) {
        return 0;
    }
    fuzz::require(drainage.verify().empty(), "the drainage read is consistent");
    for (const auto& [id, segment] : drainage.segments) fuzz::require(id > 0, "segment ids are positive");
    return 0;
}
