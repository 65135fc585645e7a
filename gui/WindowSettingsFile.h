// settings.ini: what the window keeps of itself between runs (last project file, the seven image
// colours, segment width, refresh interval and two switches), in the working folder.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace vandrel::gui {

// 24-bit colours, red in the low byte, green in the middle byte, blue in the high byte.
using Rgb = uint32_t;
constexpr Rgb rgb(int red, int green, int blue) {
    return Rgb(red & 255) | Rgb(green & 255) << 8 | Rgb(blue & 255) << 16;
}

// The seven image colours in the order of settings.ini.
struct ImageColors {
    Rgb background = rgb(0, 200, 150);
    Rgb empty = rgb(255, 255, 255);
    Rgb disabled = rgb(128, 128, 0);
    Rgb sample = rgb(128, 0, 128);
    Rgb active = rgb(250, 100, 0);
    Rgb min = rgb(192, 192, 192);
    Rgb max = rgb(0, 0, 255);

    std::array<Rgb*, 7> fieldsInFileOrder() {
        return {&background, &empty, &disabled, &sample, &active, &min, &max};
    }
    std::array<Rgb, 7> inFileOrder() const { return {background, empty, disabled, sample, active, min, max}; }
};

struct WindowSettingsFile {
    std::string projectFile;
    ImageColors colors;
    std::string segmentWidth;
    std::string refreshRate;
    bool refreshBitmap = true;
    bool imageRatio = true;
};

void writeWindowSettings(std::ostream& out, const WindowSettingsFile& values);
// Fills `values` line by line; false at the first value that cannot be read, with the values read
// before it kept.
bool readWindowSettings(std::string_view text, WindowSettingsFile& values);

}  // namespace vandrel::gui
