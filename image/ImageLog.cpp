/*
 * Writes the fixed error lines of the drawing to the log stream, each flushed at once by
 * std::endl; deciding whether to carry on or rethrow is left to the caller.
 */
#include "image/ImageLog.h"

#include <ostream>

#include "util/Log.h"

namespace vandrel::image {

void logImageFailure() {
    logStream() << " \nERROR: Creating an image!" << std::endl;
}

void logSegmentNotDisplayed(int32_t segmentId) {
    logStream() << "\nERROR: Segment " << segmentId << " couldn't be displayed!" << std::endl;
}

void logScreenSegmentFailure() {
    logStream() << "\nERROR: The segment couldn't be displayed!" << std::endl;
}

void logCrossFailure() {
    logStream() << "\nERROR: The cross couldn't be drawn!" << std::endl;
}

}  // namespace vandrel::image
