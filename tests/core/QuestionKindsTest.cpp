// The question kinds: the one conversion of stored type numbers, and the score column text.

#include <gtest/gtest.h>

#include "core/QuestionKinds.h"

namespace {

using core::QuestionType;

TEST(QuestionKinds, StoredNumbersNameTheirKindAndAnyOtherNumberIsOther) {
    const struct {
        std::int64_t number;
        QuestionType type;
    } cases[] = {{-1, QuestionType::Other},
                 {0, QuestionType::Other},
                 {1, QuestionType::SingleChoice},
                 {2, QuestionType::MultipleChoice},
                 {3, QuestionType::SpecialSingleChoice},
                 {4, QuestionType::Other},
                 {256 + 1, QuestionType::Other}};
    for (const auto& c : cases) {
        EXPECT_EQ(core::QuestionTypeCode(c.number), c.type) << c.number;
    }
}

// Questionnaire files take the numbers from the first stored kind's to the last one's.
TEST(QuestionKinds, StoredKindsRunWithoutGapsAndEachIsItsTypesKind) {
    const auto kinds = core::StoredKinds();
    ASSERT_FALSE(kinds.empty());
    const int first = core::QuestionTypeId(kinds.front().type);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(core::QuestionTypeId(kinds[i].type), first + static_cast<int>(i));
        EXPECT_EQ(&core::KindOf(kinds[i].type), &kinds[i]);
        EXPECT_FALSE(kinds[i].name.empty());
    }
    EXPECT_EQ(core::KindOf(QuestionType::Other).input, core::ChoiceInput::None);
    EXPECT_EQ(core::KindOf(QuestionType::Other).scoring, core::Scoring::None);
}

TEST(QuestionKinds, ScoreTextFollowsTheScoring) {
    const struct {
        QuestionType type;
        const char* score;
        const char* subScore;
        const char* expected;
    } cases[] = {
        {QuestionType::SingleChoice, "10", "", "10"},
        {QuestionType::SingleChoice, "10", "3", "10"},
        {QuestionType::MultipleChoice, "4", "2", "4,2"},
        {QuestionType::MultipleChoice, "4", "", "4"},
        {QuestionType::MultipleChoice, "4", "2`1", "4,2"},
        {QuestionType::SpecialSingleChoice, "", "1`2`3", "1,2,3"},
        {QuestionType::SpecialSingleChoice, "5", "", ""},
        {QuestionType::Other, "10", "2", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::QuestionScoreText(c.type, c.score, c.subScore), c.expected)
            << core::QuestionTypeId(c.type) << " " << c.subScore;
    }
}

}  // namespace
