// Reading the dynamic environment: the environment file names the maps and their generations,
// each map file the segments it switches off or on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "network/DynamicMaps.h"

namespace vandrel {

class TSegmentVector;

// The maps of the environment file `fileName` for `drainage`, in ascending generation; a map file
// is looked up under `folder`. Throws TException naming the map when one cannot be read.
std::unique_ptr<TDynamicVector> readDynamicEnvironment(TSegmentVector& drainage, const std::string& fileName,
                                                       const std::string& folder);

// The text of a map file, given its full name.
using MapFileLoader = std::function<std::string(const std::string& path)>;

// The maps of an environment file's text; each map file is loaded once, however often it is named.
std::unique_ptr<TDynamicVector> readDynamicEnvironmentText(TSegmentVector& drainage, std::string_view text,
                                                           const std::string& folder,
                                                           const MapFileLoader& loadMap);

// One map from its file's text. Throws TException naming the line of an id that cannot be read.
TDynamic readDynamicMap(const TSegmentVector& drainage, std::string_view text, const std::string& path,
                        int32_t generation);

}  // namespace vandrel
