/*
 * Writes the window's settings as plain text without keys and reads them back, so position alone
 * tells which value is which. Both directions walk the colours through colorsInFileOrder, and the
 * other values must be written and read in the same sequence; a value added on one side needs its
 * place on the other.
 */
#include "gui/WindowSettingsFile.h"

#include <cstdint>

#include "util/TextReader.h"

namespace vandrel::gui {

void writeWindowSettings(std::ostream& out, const WindowSettingsFile& values) {
    out << values.projectFile << '\n';
    for (const Rgb color : colorsInFileOrder(values.colors)) {
        // The lowest byte goes first: 0x030201 is written as 1, 2 and 3, and rgb puts them back
        // into the same bytes.
        out << (color & 255) << '\t' << (color >> 8 & 255) << '\t' << (color >> 16 & 255) << '\n';
    }
    out << values.segmentWidth << '\n' << values.refreshRate << '\n';
    out << (values.refreshBitmap ? 1 : 0) << '\n' << (values.imageRatio ? 1 : 0) << '\n';
    out << (values.sumStats ? 1 : 0) << '\n';
}

bool readWindowSettings(std::string_view text, WindowSettingsFile& values) {
    NumberScanner in(text);
    std::string_view line;
    if (!in.line(line)) return false;
    // A file saved with Windows line ends must not leave a return in the project file's name.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    values.projectFile = std::string(line);
    for (Rgb* color : colorsInFileOrder(values.colors)) {
        // Components beyond 0 ... 255 keep their low 8 bits, as a colour has no room for more.
        int64_t red = 0, green = 0, blue = 0;
        if (!(in.read(red) && in.read(green) && in.read(blue))) return false;
        in.skipLines(1);
        *color =
            rgb(static_cast<int>(red & 255), static_cast<int>(green & 255), static_cast<int>(blue & 255));
    }
    const std::string_view width = in.word();
    // Width and refresh rate stay text: a missing word fails, one that is no number passes.
    if (width.empty()) return false;
    values.segmentWidth = std::string(width);
    const std::string_view refresh = in.word();
    if (refresh.empty()) return false;
    values.refreshRate = std::string(refresh);
    int64_t flag = 0;
    if (!in.read(flag)) return false;
    values.refreshBitmap = flag != 0;
    if (!in.read(flag)) return false;
    values.imageRatio = flag != 0;
    // Without this last value the read still succeeds, and sumStats keeps what the caller set.
    if (in.read(flag)) values.sumStats = flag != 0;
    return true;
}

}  // namespace vandrel::gui
