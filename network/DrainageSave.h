// Saving a drainage to its node and segment files so that a failure never leaves a file half-written.
#pragma once

#include <string>

namespace vandrel {

class TSegmentVector;

// Writes the segments to `segmentFile` and the nodes to `nodeFile`, in the layouts the drainage is read
// from. Both are first written in full to temporary files beside their targets and only then renamed
// over them, so an existing file is either left as it was or replaced whole. A file that cannot be
// written gives TException "File '<name>' could not be written!", with no temporary file left behind.
// The two renames are journalled (network/SaveJournal.h), so that the pair is replaced as one even
// when the process dies between them; temporary files of dead saves are removed. Both files onto
// one name, or either onto `projectFile`, are refused.
void saveDrainage(const TSegmentVector& drainage, const std::string& nodeFile, const std::string& segmentFile,
                  const std::string& projectFile = "");

}  // namespace vandrel
