// Form controls drawn as glyphs.

#include <gtest/gtest.h>

#include "core/stats/PreviewGlyphs.h"

namespace {

TEST(StatsLists, FormControlsBecomeGlyphsThatShowTheCorrectChoices) {
    const std::string html =
        "<input type=\"radio\" checked>A.甲<br><input type=\"radio\">B.乙<br>"
        "<input type=\"checkbox\" checked>A.x<input type=\"checkbox\">B.y";
    // Checked radios become ◉ and unchecked ones ○, checked boxes ☑ and empty ones ☐, each
    // followed by a space, and the rest of the HTML is left as it is.
    EXPECT_EQ(core::DrawFormControlsAsGlyphs(html), "◉ A.甲<br>○ B.乙<br>☑ A.x☐ B.y");
}

}  // namespace
