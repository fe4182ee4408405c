// Tests of the question and answer encodings.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/Encodings.h"
#include "core/ListText.h"

namespace {

using core::ChoiceVerdict;
using core::TFArray;
using core::TSArray;

TEST(EncodingsOptions, ReadsOptions) {
    // Options are split on backquotes, and markup inside an option is kept as it is.
    EXPECT_EQ(core::ReadOptions("甲`乙`丙"), (TSArray{"甲", "乙", "丙"}));
    EXPECT_EQ(core::ReadOptions("<b>A</b>`line<br>two"), (TSArray{"<b>A</b>", "line<br>two"}));
    // Content that is empty or only blank gives no options at all. Two backquotes in a row give an
    // empty option in the middle.
    EXPECT_TRUE(core::ReadOptions("").empty());
    EXPECT_TRUE(core::ReadOptions("  ").empty());
    EXPECT_EQ(core::ReadOptions("a``c"), (TSArray{"a", "", "c"}));
}

// The count the cache keeps per question must be what reading the options gives.
TEST(EncodingsOptions, CountIsTheNumberOfOptionsRead) {
    // Blank content and a trailing backquote are included so the two functions are shown to agree
    // on edge cases too.
    for (const char* content : {"甲`乙`丙", "", "  ", "\t\r\n", "a``c", "甲`乙`丙`", "`", " a ", "x"}) {
        EXPECT_EQ(core::CountOptions(content), core::ReadOptions(content).size()) << content;
    }
}

TEST(EncodingsOptions, TrailingSeparatorGivesAnEmptyLastOption) {
    // A trailing backquote adds a fourth, empty option, and it still gets a letter: index 3 gives
    // D, counting from A at index 0.
    const TSArray options = core::ReadOptions("甲`乙`丙`");
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[3], "");
    EXPECT_EQ(core::OptionLetter(3), "D");
}

TEST(EncodingsOptions, JoinListRoundTrip) {
    // The comma in "x,y" survives because only the backquote separates items. The empty second
    // item becomes two backquotes side by side.
    const TSArray items{"甲", "", "丙", "x,y"};
    EXPECT_EQ(core::JoinList(items), "甲``丙`x,y");
    EXPECT_EQ(core::ReadOptions(core::JoinList(items)), items);
    // An empty list joins to "", and a single item is written with no separator.
    EXPECT_EQ(core::JoinList({}), "");
    EXPECT_EQ(core::JoinList({"a"}), "a");
}

TEST(EncodingsScores, JoinScoresShortestForm) {
    // Scores use their shortest form: whole numbers lose the decimal part, and -0.0 is written as
    // "0".
    EXPECT_EQ(core::JoinScores({5.0, 3.0, 0.0}), "5`3`0");
    EXPECT_EQ(core::JoinScores({12.5, 0.1, -0.0}), "12.5`0.1`0");
    EXPECT_EQ(core::JoinScores({}), "");
}

TEST(EncodingsScores, ReadScores) {
    EXPECT_EQ(core::ReadScores("5`3`0"), (TFArray{5.0, 3.0, 0.0}));
    EXPECT_EQ(core::ReadScores("2"), (TFArray{2.0}));
    EXPECT_TRUE(core::ReadScores("").empty());
    const TFArray scores{0.25, 12.5, 100000.0, 0.0001};
    EXPECT_EQ(core::ReadScores(core::JoinScores(scores)), scores);
    // Written with 15 significant digits, a sum's binary noise is gone.
    EXPECT_EQ(core::ReadScores(core::JoinScores({0.1 + 0.2})), (TFArray{0.3}));
}

TEST(EncodingsScores, ReadScoresRejectsNonNumbers) {
    // Unlike ReadOptions, an empty item is an error here, whether it is between, before or after
    // separators. Commas and text that is not a number are errors too.
    for (const char* text : {"5``3", "5`x", "5`", "`5", "5,3", "五"}) {
        EXPECT_THROW(core::ReadScores(text), std::invalid_argument) << text;
    }
}

TEST(EncodingsScores, SpecialChoiceWithFewerScoresThanOptions) {
    // A type 3 question: the chosen letter's number, 0 when there is none.
    const TFArray scores = core::ReadScores("5`3");
    // A letter's index picks the score. Any index that is negative or past the end scores 0, so
    // "C" (index 2) gets 0 with only two scores.
    auto scoreOf = [&](const char* letter) {
        const int k = core::LetterIndex(letter);
        return k >= 0 && k < static_cast<int>(scores.size()) ? scores[static_cast<std::size_t>(k)] : 0.0;
    };
    EXPECT_EQ(scoreOf("B"), 3.0);
    EXPECT_EQ(scoreOf("C"), 0.0);
}

TEST(EncodingsLetters, ReadAndJoin) {
    // Chosen letters are separated by commas, not backquotes.
    EXPECT_EQ(core::ReadChoiceLetters("A,C"), (TSArray{"A", "C"}));
    EXPECT_EQ(core::ReadChoiceLetters("B"), (TSArray{"B"}));
    EXPECT_TRUE(core::ReadChoiceLetters("").empty());
    EXPECT_EQ(core::JoinChoiceLetters({"A", "C"}), "A,C");
    EXPECT_EQ(core::JoinChoiceLetters({}), "");
    EXPECT_EQ(core::ReadChoiceLetters(core::JoinChoiceLetters({"A", "B", "D"})), (TSArray{"A", "B", "D"}));
}

// One case: the raw text and what CleanFreeText must return for it.
struct FreeTextCase {
    const char* text;
    const char* cleaned;
};

class EncodingsCleanFreeText : public ::testing::TestWithParam<FreeTextCase> {};

TEST_P(EncodingsCleanFreeText, Cleans) {
    EXPECT_EQ(core::CleanFreeText(GetParam().text), GetParam().cleaned);
}

// Each backquote becomes a space and then the ends are trimmed, so "`a``b`" becomes " a  b " and
// then "a  b". A line break inside the text is kept.
INSTANTIATE_TEST_SUITE_P(Encodings, EncodingsCleanFreeText,
                         ::testing::Values(FreeTextCase{"", ""}, FreeTextCase{"好", "好"},
                                           FreeTextCase{"  很好 ", "很好"}, FreeTextCase{"a`b", "a b"},
                                           FreeTextCase{"`a``b`", "a  b"}, FreeTextCase{"```", ""},
                                           FreeTextCase{"\r\n意见\t", "意见"},
                                           FreeTextCase{"line1\r\nline2", "line1\r\nline2"}));

TEST(EncodingsFreeTexts, JoinKeepsOneItemPerQuestion) {
    // Each text is cleaned before joining. " 好 " becomes "好" and "a`b" becomes "a b". Empty texts
    // keep their place, so four items read back.
    const std::string joined = core::JoinFreeTexts({"", "a`b", "", " 好 "});
    EXPECT_EQ(joined, "`a b``好");
    EXPECT_EQ(core::ReadList(joined).size(), 4u);
}

// Quotes and line breaks are ordinary characters of a stored item: free texts and options read
// back item for item, however many apostrophes or double quotes they hold.
TEST(EncodingsStoredLists, QuotesAndLineBreaksDoNotJoinItems) {
    // Only the separator splits items. Apostrophes, double quotes and CR LF stay inside an item.
    const TSArray texts{"I don't know", "say \"hi", "", "two\r\nlines", "it's"};
    EXPECT_EQ(core::ReadList(core::JoinFreeTexts(texts)), texts);
    EXPECT_EQ(core::ReadOptions("I don't know`Yes`\"No"), (TSArray{"I don't know", "Yes", "\"No"}));
    EXPECT_EQ(core::ReadChoiceLetters("A,'B,C"), (TSArray{"A", "'B", "C"}));
}

TEST(EncodingsFreeTexts, NoTextGivesEmptyColumn) {
    // If every cleaned text is empty the column is "" rather than a run of backquotes. Both " "
    // and "`" clean to empty.
    EXPECT_EQ(core::JoinFreeTexts({"", "", ""}), "");
    EXPECT_EQ(core::JoinFreeTexts({" ", "`", ""}), "");
    EXPECT_EQ(core::JoinFreeTexts({}), "");
}

TEST(EncodingsFreeTexts, LastQuestionOnly) {
    // Leading empty items are still written, so "x" stays at the third position.
    const std::string joined = core::JoinFreeTexts({"", "", "x"});
    EXPECT_EQ(joined, "``x");
    EXPECT_EQ(core::ReadList(joined), (TSArray{"", "", "x"}));
}

TEST(EncodingsFreeTexts, FirstQuestionOnlyKeepsTheCount) {
    // "x``" splits into three items thanks to the trailing-separator rule.
    const std::string joined = core::JoinFreeTexts({"x", "", ""});
    // Trailing empty items are written as trailing backquotes, so the count of three survives.
    EXPECT_EQ(joined, "x``");
    EXPECT_EQ(core::ReadList(joined).size(), 3u);
}

TEST(EncodingsRequired, Flags) {
    // Type 0 needs neither a choice nor a text, 1 only a choice, 2 only a text, 3 both.
    EXPECT_FALSE(core::RequiresChoice(0));
    EXPECT_TRUE(core::RequiresChoice(1));
    EXPECT_FALSE(core::RequiresChoice(2));
    EXPECT_TRUE(core::RequiresChoice(3));
    EXPECT_FALSE(core::RequiresFreeText(0));
    EXPECT_FALSE(core::RequiresFreeText(1));
    EXPECT_TRUE(core::RequiresFreeText(2));
    EXPECT_TRUE(core::RequiresFreeText(3));
}

// ---------------------------------------------------------------------------------------------
// JudgeMultipleChoice

struct JudgeCase {
    // The chosen letters, comma-separated.
    const char* item;
    // The correct letters, backquote-separated.
    const char* answer;
    ChoiceVerdict verdict;
};

class EncodingsJudgeMultipleChoice : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(EncodingsJudgeMultipleChoice, Decides) {
    const auto& c = GetParam();
    EXPECT_EQ(core::JudgeMultipleChoice(c.item, c.answer), c.verdict)
        << '"' << c.item << "\" vs \"" << c.answer << '"';
}

// For example, "A,B" against "A`B`C" is Partial: both letters occur in the answer, but not all
// three. "A,B,C" against "A`C" is Wrong, because B occurs nowhere, even though A and C both match.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodingsJudgeMultipleChoice,
    ::testing::Values(
        // The scoring's cases with Answer "A`C".
        JudgeCase{"A,C", "A`C", ChoiceVerdict::Correct}, JudgeCase{"A", "A`C", ChoiceVerdict::Partial},
        JudgeCase{"A,B", "A`C", ChoiceVerdict::Wrong}, JudgeCase{"C,A", "A`C", ChoiceVerdict::Correct},
        // Step 1 ignores case.
        JudgeCase{"a,c", "A`C", ChoiceVerdict::Correct},
        // Step 2 is a case-sensitive substring search in the text of Answer.
        JudgeCase{"c", "A`C", ChoiceVerdict::Wrong}, JudgeCase{"C", "A`C", ChoiceVerdict::Partial},
        JudgeCase{"B", "A`C", ChoiceVerdict::Wrong}, JudgeCase{"D", "A`B`C", ChoiceVerdict::Wrong},
        JudgeCase{"A,B,C", "A`C", ChoiceVerdict::Wrong}, JudgeCase{"A,B", "A`B`C", ChoiceVerdict::Partial},
        JudgeCase{"B,C,A", "A`B`C", ChoiceVerdict::Correct},
        // Substring, not item: "A" occurs in the text "AB`C".
        JudgeCase{"A,C", "AB`C", ChoiceVerdict::Correct},
        // A repeated letter counts once: a crafted "A,A" is not both letters of "A`C".
        JudgeCase{"A,A", "A`C", ChoiceVerdict::Partial}, JudgeCase{"C,C", "C", ChoiceVerdict::Correct},
        // An empty letter occurs nowhere.
        JudgeCase{"A,,C", "A`C", ChoiceVerdict::Wrong}, JudgeCase{"A,", "A`C", ChoiceVerdict::Wrong},
        // Single-item answers.
        JudgeCase{"B", "B", ChoiceVerdict::Correct}, JudgeCase{"b", "B", ChoiceVerdict::Correct},
        // No correct answer defined: every choice is wrong.
        JudgeCase{"A", "", ChoiceVerdict::Wrong},
        // Nothing chosen is never correct.
        JudgeCase{"", "A`C", ChoiceVerdict::Wrong}, JudgeCase{"", "", ChoiceVerdict::Wrong},
        JudgeCase{" ", "A`C", ChoiceVerdict::Wrong}));

}  // namespace
