// Numbered output file names under the project folder, and the folders they need.
#include "util/OutputPath.h"

#include <filesystem>
#include <system_error>

#include "util/Log.h"
#include "util/my_string.h"

namespace vandrel {

namespace {

// printf "%0<width>d": the sign first, zeros between the sign and the digits.
std::string zeroPadded(int value, std::size_t width) {
    std::string digits = my_string::fromInt(value).str();
    const bool negative = value < 0;
    std::string padded = negative ? "-" : "";
    if (digits.size() < width) padded.append(width - digits.size(), '0');
    padded.append(digits, negative ? 1 : 0, std::string::npos);
    return padded;
}

// Makes every missing folder named in the directory part of path, outermost first.
bool makeFolders(const std::string& path) {
    // Only '/' separates folders here; a backslash is an ordinary character of a name.
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (folder.empty()) continue;  // the root of an absolute path
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) continue;
        std::filesystem::create_directory(folder, error);
        if (error || !std::filesystem::is_directory(folder, error)) {
            logStream() << "Cannot create the folder: " << folder << "!" << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string makeOutputPath(const std::string& name, int index, int count) {
    std::string path;
    if (index == -1) {
        path = outputFolder() + name;
    } else {
        // A name without a point gets its number at the end and no extension.
        const std::size_t point = name.find('.');
        const std::string base = name.substr(0, point);
        const std::string extension = point == std::string::npos ? std::string() : name.substr(point);
        const std::string number = count == -1 ? my_string::fromInt(index).str()
                                               : zeroPadded(index, my_string::fromInt(count).str().size());
        path = outputFolder() + base + "_" + number + extension;
    }
    if (!makeFolders(path)) return "";
    return path;
}

}  // namespace vandrel
