// The question kinds: the one conversion of stored type numbers, and the score column text.

#include <gtest/gtest.h>

#include "core/QuestionKinds.h"

namespace {

using core::QuestionType;

TEST(QuestionKinds, StoredNumbersNameTheirKindAndAnyOtherNumberIsOther) {
    const auto kinds = core::StoredKinds();
    ASSERT_FALSE(kinds.empty());
    for (const core::TQuestionKind& kind : kinds) {
        EXPECT_EQ(core::QuestionTypeCode(core::QuestionTypeId(kind.type)), kind.type) << kind.englishName;
    }
    // Around the stored numbers, and one that only its low byte would take for a kind.
    const int last = core::QuestionTypeId(kinds.back().type);
    for (const std::int64_t number : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{last} + 1,
                                      std::int64_t{256} + core::QuestionTypeId(kinds.front().type)}) {
        EXPECT_EQ(core::QuestionTypeCode(number), QuestionType::Other) << number;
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
