// Colours of the drainage image: 24-bit RGB values with red in the low byte, green in the middle
// byte and blue in the high byte, the form the window keeps them in and writes to settings.ini.
#pragma once

#include <cstdint>

namespace vandrel::image {

using Rgb = uint32_t;

constexpr Rgb rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return (red & 0xff) + 256 * (green & 0xff) + 65536 * (blue & 0xff);
}
constexpr uint32_t redOf(Rgb c) {
    return c & 0xff;
}
constexpr uint32_t greenOf(Rgb c) {
    return (c >> 8) & 0xff;
}
constexpr uint32_t blueOf(Rgb c) {
    return (c >> 16) & 0xff;
}

constexpr Rgb kWhite = rgb(255, 255, 255);
constexpr Rgb kBlack = rgb(0, 0, 0);
constexpr Rgb kGenealogyRed = rgb(255, 0, 0);
constexpr Rgb kWatershedPurple = rgb(128, 0, 128);

// a + (b - a) x f per channel, truncated toward zero. Factors above 1 (a value above the scale
// maximum, which is taken at another generation than the value) count as 1, and below 0 as 0, so
// such a segment gets the end colour instead of a wrapped-around channel.
Rgb interpolateColor(Rgb a, Rgb b, float f);

// The seven colours the user chooses.
struct ImageColors {
    Rgb background = rgb(0, 200, 150);
    Rgb empty = rgb(255, 255, 255);
    Rgb disabled = rgb(128, 128, 0);
    Rgb sample = rgb(128, 0, 128);
    Rgb active = rgb(250, 100, 0);
    Rgb min = rgb(192, 192, 192);
    Rgb max = rgb(0, 0, 255);
};

// The default colours ("Reset color").
inline ImageColors resetColors() {
    return ImageColors{};
}

}  // namespace vandrel::image
