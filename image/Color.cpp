#include "image/Color.h"

namespace vandrel::image {

namespace {

uint32_t channel(uint32_t a, uint32_t b, float f) {
    const float value = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * f;
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

}  // namespace

Rgb interpolateColor(Rgb a, Rgb b, float f) {
    // The negated test also sends NaN (0/0 never reaches here, but a caller's NaN must not) to 0.
    if (!(f >= 0.0f)) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    return rgb(channel(redOf(a), redOf(b), f), channel(greenOf(a), greenOf(b), f),
               channel(blueOf(a), blueOf(b), f));
}

}  // namespace vandrel::image
