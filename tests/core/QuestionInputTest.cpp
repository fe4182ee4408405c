// Tests of the question editor's logic: stored text forms, input check and required selector.

#include <gtest/gtest.h>

#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/QuestionInput.h"
#include "core/authoring/RequiredRules.h"

namespace {

using namespace core::authoring;

TEST(AuthoringTexts, LineBreaksAndHtmlBreaks) {
    EXPECT_EQ(BreaksToHtml("a\r\nb\nc\rd"), "a<br>b<br>c<br>d");
    EXPECT_EQ(HtmlToBreaks("one<BR>two<br>three<Br>"), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(HtmlToBreaks("<b>bold</b><brx>"), "<b>bold</b><brx>");
    EXPECT_EQ(StoredAnswer(" a`c\r\n"), "A`C");
    EXPECT_EQ(KeepOnly("1a2-.b3", ScoreChars), "12-.3");
    EXPECT_EQ(ReadNumber(" 2.5 "), 2.5);
    EXPECT_FALSE(ReadNumber("1.2.3"));
    EXPECT_FALSE(ReadNumber(""));
    EXPECT_FALSE(ReadNumber("1`2"));
}

TEST(QuestionInputCheck, FirstFaultInTheEditorsOrder) {
    struct Case {
        const char* what;
        TQuestionInput input;
        const char* message;  // nullptr: passes
        QuestionField field;
    };
    auto with = [](auto change) {
        TQuestionInput input;
        input.title = "题目";
        change(input);
        return input;
    };
    const Case cases[] = {
        {"valid", with([](TQuestionInput&) {}), nullptr, QuestionField::Title},
        {"no types", with([](TQuestionInput& i) {
             i.hasTypes = false;
             i.title = "";
         }),
         "请先设置题型", QuestionField::QuestionType},
        {"blank title", with([](TQuestionInput& i) { i.title = "  "; }), "请输入题目", QuestionField::Title},
        {"empty number", with([](TQuestionInput& i) { i.sno = " "; }), "请输入题号", QuestionField::SNO},
        {"huge number", with([](TQuestionInput& i) { i.sno = "99999999999"; }), "题号超出范围",
         QuestionField::SNO},
        {"score 1.2.3 with good extras", with([](TQuestionInput& i) {
             i.score = "1.2.3";
             i.subScore = "2`1.5`0";
         }),
         "分值不是合法数字", QuestionField::Score},
        {"extras pass", with([](TQuestionInput& i) { i.subScore = "2`1.5`0"; }), nullptr,
         QuestionField::Title},
        {"two separators", with([](TQuestionInput& i) { i.subScore = "2``1"; }), "附加分值含有非法数字",
         QuestionField::SubScore},
        {"trailing separator", with([](TQuestionInput& i) { i.subScore = "2`"; }), "附加分值含有非法数字",
         QuestionField::SubScore},
        {"a letter", with([](TQuestionInput& i) { i.subScore = "2`x"; }), "附加分值含有非法数字",
         QuestionField::SubScore},
    };
    for (const Case& c : cases) {
        const auto fault = CheckQuestionInput(c.input);
        if (c.message == nullptr) {
            EXPECT_FALSE(fault) << c.what;
        } else {
            ASSERT_TRUE(fault) << c.what;
            EXPECT_EQ(fault->message, c.message) << c.what;
            EXPECT_EQ(fault->field, c.field) << c.what;
        }
    }
}

TEST(QuestionInputRecords, MemoryRecordKeepsTypingAndStoredRowIsCleaned) {
    TQuestionInput input;
    input.questionTypeId = 2;
    input.partId = 3;
    input.sno = "7";
    input.title = " 题目 ";
    input.intro = "一\r\n二";
    input.content = "甲`乙\r\n续`丙";
    input.answer = "a`c\r\n";
    input.score = "2.5";
    input.subScore = " 1 ";
    input.specialAnswer = true;
    input.required = 3;

    const TQuestion memory = MemoryQuestion(input);
    EXPECT_EQ(memory.Title, " 题目 ");
    EXPECT_EQ(memory.Intro, "一<br>二");
    EXPECT_EQ(memory.Content, "甲`乙<br>续`丙");
    EXPECT_EQ(memory.Answer, "a`c");
    EXPECT_EQ(memory.MNO, 3);
    EXPECT_EQ(memory.SNO, 7);
    EXPECT_EQ(memory.Score, 2.5);
    EXPECT_EQ(memory.SpecialAnswer, 1);
    EXPECT_EQ(memory.Required, 3);

    const TQuestion stored = StoredQuestion(input);
    EXPECT_EQ(stored.Title, "题目");
    EXPECT_EQ(stored.Answer, "A`C");
    EXPECT_EQ(stored.SubScore, "1");
    EXPECT_EQ(stored.Content, "甲`乙<br>续`丙");
    // The create window stores a memory record the same way.
    EXPECT_EQ(StoredQuestion(memory), stored);
}

TEST(RequiredSelector, FollowsOptionsAndFeedback) {
    struct Case {
        const char* what;
        int result;
        int expected;
    };
    const Case cases[] = {
        {"选项必选 without options", RequiredAfterPick(1, false, false), 0},
        {"选项必选 with options", RequiredAfterPick(1, true, false), 1},
        {"反馈必填 without feedback", RequiredAfterPick(2, true, false), 0},
        {"反馈必填 with feedback", RequiredAfterPick(2, false, true), 2},
        {"必选必填, options only", RequiredAfterPick(3, true, false), 1},
        {"必选必填, feedback only", RequiredAfterPick(3, false, true), 2},
        {"必选必填, neither", RequiredAfterPick(3, false, false), 0},
        {"必选必填, both", RequiredAfterPick(3, true, true), 3},
        {"options cleared at 1", RequiredAfterOptionsChange(1, false, true), 0},
        {"options cleared at 3, feedback on", RequiredAfterOptionsChange(3, false, true), 2},
        {"options cleared at 3, feedback off", RequiredAfterOptionsChange(3, false, false), 0},
        {"options still there", RequiredAfterOptionsChange(3, true, false), 3},
        {"feedback off at 2", RequiredAfterFeedbackClick(2, true, false), 0},
        {"feedback off at 3 with options", RequiredAfterFeedbackClick(3, true, false), 1},
        {"feedback off at 3 without options", RequiredAfterFeedbackClick(3, false, false), 0},
        {"feedback on keeps", RequiredAfterFeedbackClick(1, true, true), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
}

}  // namespace
