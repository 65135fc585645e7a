#include "gui/WindowSettingsFile.h"

#include <limits>

namespace vandrel::gui {

void writeWindowSettings(std::ostream& out, const WindowSettingsFile& values) {
    out << values.projectFile << '\n';
    for (const Rgb color : values.colors.inFileOrder()) {
        out << (color & 255) << '\t' << (color >> 8 & 255) << '\t' << (color >> 16 & 255) << '\n';
    }
    out << values.segmentWidth << '\n' << values.refreshRate << '\n';
    out << (values.refreshBitmap ? 1 : 0) << '\n' << (values.imageRatio ? 1 : 0) << '\n';
}

bool readWindowSettings(std::istream& in, WindowSettingsFile& values) {
    std::string line;
    if (!std::getline(in, line)) return false;
    values.projectFile = line;
    for (Rgb* color : values.colors.fieldsInFileOrder()) {
        // Components beyond 0 ... 255 keep their low 8 bits, as a colour has no room for more.
        long long red = 0, green = 0, blue = 0;
        if (!(in >> red >> green >> blue)) return false;
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        *color =
            rgb(static_cast<int>(red & 255), static_cast<int>(green & 255), static_cast<int>(blue & 255));
    }
    std::string word;
    if (!(in >> word)) return false;
    values.segmentWidth = word;
    if (!(in >> word)) return false;
    values.refreshRate = word;
    long long flag = 0;
    if (!(in >> flag)) return false;
    values.refreshBitmap = flag != 0;
    if (!(in >> flag)) return false;
    values.imageRatio = flag != 0;
    return true;
}

}  // namespace vandrel::gui
