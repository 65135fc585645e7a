// The one way from a real number to a 16-bit count of individuals.
#pragma once

#include <cstdint>

namespace vandrel {

// Truncates towards zero, as the models are defined. A value outside the counts' range (or not a
// number) would be undefined behaviour to convert: `beyond` is called instead and must not return.
template <class Beyond>
inline int16_t toCount(float value, Beyond&& beyond) {
    if (!(value > -32769.0f && value < 32768.0f)) [[unlikely]]
        beyond();
    return static_cast<int16_t>(value);
}

}  // namespace vandrel
