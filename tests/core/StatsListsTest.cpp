// The score column of the statistics console's question list, and form controls drawn as glyphs.

#include <gtest/gtest.h>

#include "core/stats/PreviewGlyphs.h"
#include "core/stats/StatsLists.h"

namespace {

TEST(StatsLists, ScoreTextByQuestionType) {
    struct Case {
        int type;
        std::string score;
        std::string subScore;
        std::string expected;
    };
    const Case cases[] = {
        {1, "10", "", "10"},       {2, "4", "2", "4,2"}, {2, "4", "", "4"},
        {3, "", "1`2`3", "1,2,3"}, {3, "5", "", ""},     {0, "10", "2", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::QuestionScoreText(c.type, c.score, c.subScore), c.expected)
            << c.type << " " << c.subScore;
    }
}

TEST(StatsLists, FormControlsBecomeGlyphsThatShowTheCorrectChoices) {
    const std::string html =
        "<input type=\"radio\" checked>A.甲<br><input type=\"radio\">B.乙<br>"
        "<input type=\"checkbox\" checked>A.x<input type=\"checkbox\">B.y";
    EXPECT_EQ(core::DrawFormControlsAsGlyphs(html), "◉ A.甲<br>○ B.乙<br>☑ A.x☐ B.y");
}

}  // namespace
