// settings.ini: what the window keeps of itself between runs (last project file, the seven image
// colours, segment width, refresh interval, two switches and the summary-statistics box, which the
// project file has no line for), in the user's configuration folder (gui/WindowSettingsLocation.h).
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "image/Color.h"

namespace vandrel::gui {

using Rgb = image::Rgb;
constexpr Rgb rgb(int red, int green, int blue) {
    return Rgb(red & 255) | Rgb(green & 255) << 8 | Rgb(blue & 255) << 16;
}

// The seven image colours are the drawing's own record; settings.ini keeps them in this order.
using ImageColors = image::ImageColors;

inline std::array<Rgb*, 7> colorsInFileOrder(ImageColors& c) {
    return {&c.background, &c.empty, &c.disabled, &c.sample, &c.active, &c.min, &c.max};
}
inline std::array<Rgb, 7> colorsInFileOrder(const ImageColors& c) {
    return {c.background, c.empty, c.disabled, c.sample, c.active, c.min, c.max};
}

struct WindowSettingsFile {
    std::string projectFile;
    ImageColors colors;
    std::string segmentWidth;
    std::string refreshRate;
    bool refreshBitmap = true;
    bool imageRatio = true;
    bool sumStats = false;  // a 13th line; files written before it was kept end after the 12th
};

void writeWindowSettings(std::ostream& out, const WindowSettingsFile& values);
// Fills `values` line by line; false at the first value that cannot be read, with the values read
// before it kept.
bool readWindowSettings(std::string_view text, WindowSettingsFile& values);

}  // namespace vandrel::gui
