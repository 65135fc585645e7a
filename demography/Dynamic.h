// Reading the dynamic environment: the environment file names the maps and their generations,
// each map file the segments it switches off or on.
#pragma once

#include <memory>
#include <string>

#include "network/DynamicMaps.h"

namespace vandrel {

class TSegmentVector;

// The maps of the environment file `fileName` for `drainage`, in ascending generation; a map file
// is looked up under `folder`. Throws TException naming the map when one cannot be read.
std::unique_ptr<TDynamicVector> readDynamicEnvironment(TSegmentVector& drainage, const std::string& fileName,
                                                       const std::string& folder);

}  // namespace vandrel
