// The log lines of the drawing, in one place so that their texts cannot drift apart.
#pragma once

#include <cstdint>

namespace vandrel::image {

void logImageFailure();                          // the whole picture failed
void logSegmentNotDisplayed(int32_t segmentId);  // one segment of the picture failed
void logScreenSegmentFailure();                  // a segment drawn on the shown picture failed
void logCrossFailure();

}  // namespace vandrel::image
