// Names of the files a batch run writes beside the window's.
#pragma once

#include <string>

namespace vandrel::batch {

// Where the extension of a file name starts (its last point after the last slash); the name's
// length when it has none.
inline std::size_t extensionStart(const std::string& name) {
    const auto slash = name.find_last_of('/');
    const auto point = name.find_last_of('.');
    const bool hasExtension = point != std::string::npos && (slash == std::string::npos || point > slash);
    return hasExtension ? point : name.size();
}

// `text` put before the extension: Density_050.bmp with "_2" gives Density_050_2.bmp.
inline std::string beforeExtension(const std::string& name, const std::string& text) {
    std::string result = name;
    return result.insert(extensionStart(name), text);
}

// The name with its extension replaced, or added when it has none.
inline std::string withExtension(const std::string& name, const std::string& extension) {
    return name.substr(0, extensionStart(name)) + extension;
}

}  // namespace vandrel::batch
