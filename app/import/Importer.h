// vandrel-import's run: read the layer, build the drainage, write its two files or nothing at all.
#pragma once

#include <ostream>

#include "app/import/ImportOptions.h"
#include "app/import/RiverNetwork.h"

namespace vandrel::gis {

// Writes the drainage in the node and segment file layouts, through temporary files renamed into place.
void writeDrainageFiles(const ImportedDrainage& drainage, const std::string& nodeFile,
                        const std::string& segmentFile, std::ostream& log);

// The whole program after its options: the log goes to `log`, "ERROR: <text>" to `errors`.
// Returns the exit status (0, or 1 on failure with no output file written).
int runImport(const ImportOptions& options, std::ostream& log, std::ostream& errors);

}  // namespace vandrel::gis
