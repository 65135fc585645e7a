// Names of the files a batch run writes beside the window's.
#pragma once

#include <algorithm>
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

inline int decimalDigits(int value) {
    return static_cast<int>(std::to_string(value).size());
}

// With several demographic simulations every output of simulation d gets "_d" (zero-padded to the
// digits of their number) before its extension, so that nothing is overwritten.
inline std::string simulationSuffix(int d, int count) {
    if (count <= 1) return "";
    std::string number = std::to_string(d);
    number.insert(0, std::size_t(std::max(0, decimalDigits(count) - decimalDigits(d))), '0');
    return "_" + number;
}

inline std::string numbered(const std::string& name, int d, int count) {
    return name.empty() ? name : beforeExtension(name, simulationSuffix(d, count));
}

}  // namespace vandrel::batch
