// Tests of HLS colours.

#include <gtest/gtest.h>

#include "core/HlsColor.h"

namespace {

// ---------------------------------------------------------------------------------------------
// HLSToRGB

struct ColorCase {
    // Saturation and luminance use a scale topped at 240 (luminance 240 gives white). Hue
    // fractions use 239 as in the comment below, and the expected channels are 0..255.
    int hue, saturation, luminance;
    int red, green, blue;
};

class HlsColorHLSToRGB : public ::testing::TestWithParam<ColorCase> {};

// Every channel is compared exactly, so a rounding difference of one unit fails the case.
TEST_P(HlsColorHLSToRGB, Converts) {
    const auto& c = GetParam();
    const core::RgbColor rgb = core::HLSToRGB(c.hue, c.saturation, c.luminance);
    EXPECT_EQ(rgb.red, c.red);
    EXPECT_EQ(rgb.green, c.green);
    EXPECT_EQ(rgb.blue, c.blue);
}

// With saturation 0 the hue has no effect and grey follows luminance alone. Full saturation at
// half luminance gives pure hues, and hues 80 and 160 land just off exact green and blue.
INSTANTIATE_TEST_SUITE_P(HlsColor, HlsColorHLSToRGB,
                         ::testing::Values(ColorCase{0, 0, 0, 0, 0, 0}, ColorCase{0, 0, 240, 255, 255, 255},
                                           ColorCase{100, 0, 120, 128, 128, 128},  // grey, 127.5 to even
                                           ColorCase{0, 240, 120, 255, 0, 0},      // red
                                           ColorCase{80, 240, 120, 0, 255,
                                                     2},  // H = 80/239, a little past 1/3
                                           ColorCase{160, 240, 120, 4, 0, 255},
                                           // The progress dialog's first row: M1 0.3962, M2 0.8288.
                                           ColorCase{143, 134, 147, 101, 146, 211},
                                           // Luminance past the scale stays inside 0..255.
                                           ColorCase{143, 134, 400, 255, 255, 255}));

}  // namespace
