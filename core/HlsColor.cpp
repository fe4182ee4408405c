/*
 * Turns hue, saturation and luminance into red, green and blue with the usual two-level HLS
 * method. Hue is divided by 239 and the other two by 240, and each channel is scaled to 0..255.
 */
#include "core/HlsColor.h"

#include <algorithm>
#include <cmath>

namespace core {

RgbColor HLSToRGB(int hue, int saturation, int luminance) {
    const double h = hue / 239.0;
    const double s = saturation / 240.0;
    const double l = luminance / 240.0;
    // Rounded to the nearest integer, ties to even (banker's rounding), and kept in 0..255.
    auto channel = [](double value) {
        const double scaled = std::nearbyint(value * 255.0);
        return static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    };
    if (s == 0.0) {
        const int grey = channel(l);
        return {grey, grey, grey};
    }
    // m2 and m1 are the upper and lower levels that each channel moves between.
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    auto hueValue = [m1, m2](double x) {
        if (x < 0.0)
            x += 1.0;
        else if (x > 1.0)
            x -= 1.0;
        if (x < 0.0 || x > 1.0)
            x -= std::floor(x);  // far outside 0..1 (hue beyond the scale)
        if (6.0 * x < 1.0)
            return m1 + (m2 - m1) * 6.0 * x;
        if (2.0 * x < 1.0)
            return m2;
        if (3.0 * x < 2.0)
            return m1 + (m2 - m1) * (2.0 / 3.0 - x) * 6.0;
        return m1;
    };
    // Red samples a third ahead of the hue and blue a third behind. For hue 0, saturation 240 and
    // luminance 120, m2 is 1 and m1 is 0, so red is 255 and green is 0.
    return {channel(hueValue(h + 1.0 / 3.0)), channel(hueValue(h)), channel(hueValue(h - 1.0 / 3.0))};
}

}  // namespace core
