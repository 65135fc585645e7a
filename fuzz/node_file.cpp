// The node file reader on any text: it either fails with the program's exception or leaves nodes
// that a segment file can be read against.
#include "fuzz/FuzzSupport.h"
#include "util/TException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vandrel;
    TSegmentVector drainage;
    try {
        drainage.readNodeText(fuzz::textOf(data, size), "nodes.txt");
    } catch (const TException&) {
        return 0;
    }
    for (const auto& [id, node] : drainage.nodes->nodes) {
        fuzz::require(node->id == id && id != -1, "a node stands under its own id, which is not -1");
        fuzz::require(node->lon != -1 || node->lat != -1, "a node has a position (-1 -1 is none)");
    }
    return 0;
}
