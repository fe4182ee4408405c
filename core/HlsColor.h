#pragma once
// Colours given as hue, luminance and saturation, as the colour settings store them.

namespace core {

struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
};
// Hue, luminance, saturation on the 0..240 scale to RGB.
RgbColor HLSToRGB(int hue, int saturation, int luminance);

}  // namespace core
