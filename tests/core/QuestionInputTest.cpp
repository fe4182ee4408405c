// Tests of the question editor's logic: stored text forms, input check and required selector.

#include <gtest/gtest.h>

#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/PartEditor.h"
#include "core/authoring/QuestionInput.h"
#include "core/authoring/QuestionnaireHeader.h"
#include "core/authoring/RequiredRules.h"

namespace {

using namespace core::authoring;

// CRLF, LF and CR each become one <br>, and going back only whole <br> tags, in any case, become
// CRLF. StoredAnswer trims and upper-cases. ReadNumber takes a trimmed decimal but refuses an
// empty text, a second dot or the list separator "`".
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

// Builds long texts for the length checks; "题" repeated 500 times is 500 characters but 1500 UTF-8
// bytes.
std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// CheckQuestionInput reports one fault, the first the editor would meet, together with its field.
// It gives nothing when the input passes.
TEST(QuestionInputCheck, FirstFaultInTheEditorsOrder) {
    struct Case {
        const char* what;
        TQuestionInput input;
        const char* message;  // nullptr: passes
        QuestionField field;
    };
    // Each case starts from a default input that has a title, so only its own change can make it
    // fail.
    auto with = [](auto change) {
        TQuestionInput input;
        input.title = "题目";
        change(input);
        return input;
    };
    // The length cases count stored characters, with each break as <br>: 25000 times "a\r\n" is
    // 75000 characters typed but 125000 stored, over the 100000 limit.
    const Case cases[] = {
        {"valid", with([](TQuestionInput&) {}), nullptr, QuestionField::Title},
        {"no types", with([](TQuestionInput& i) {
             // The title is cleared too, yet the question type is the fault reported, so types are
             // checked before the title.
             i.hasTypes = false;
             i.title = "";
         }),
         "请先设置题型", QuestionField::QuestionType},
        {"blank title", with([](TQuestionInput& i) { i.title = "  "; }), "请输入题目", QuestionField::Title},
        {"empty number", with([](TQuestionInput& i) { i.sno = " "; }), "请输入题号", QuestionField::SNO},
        {"huge number", with([](TQuestionInput& i) { i.sno = "99999999999"; }), "题号超出范围",
         QuestionField::SNO},
        {"score 1.2.3 with good extras", with([](TQuestionInput& i) {
             // The extra scores are valid here, so this case shows the score is checked before the
             // extra scores.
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
        // The answer, as questionnaire files take it: letters of the options typed.
        {"letters of options, any case and separator", with([](TQuestionInput& i) {
             // Type 2 takes several letters in any case, order or separator: "c, a" names options
             // C and A of three.
             i.questionTypeId = 2;
             i.content = "甲`乙`丙";
             i.answer = "c, a";
         }),
         nullptr, QuestionField::Title},
        {"letter past the options", with([](TQuestionInput& i) {
             i.questionTypeId = 2;
             i.content = "甲`乙`丙";
             i.answer = "A`D";
         }),
         "答案有误：“D”不是选项的字母（A 到 C）", QuestionField::Answer},
        {"two letters for single choice", with([](TQuestionInput& i) {
             // With questionTypeId left unset, the input counts as single choice, so a second
             // letter is a fault.
             i.content = "甲`乙";
             i.answer = "A,B";
         }),
         "答案有误：单选题只有一个正确答案字母", QuestionField::Answer},
        {"a letter twice", with([](TQuestionInput& i) {
             i.questionTypeId = 2;
             i.content = "甲`乙";
             i.answer = "a,A";
         }),
         "答案有误：“A”重复出现", QuestionField::Answer},
        {"an answer without options", with([](TQuestionInput& i) { i.answer = "A"; }),
         "答案有误：“A”不是选项的字母（该题没有选项）", QuestionField::Answer},
        {"not a letter", with([](TQuestionInput& i) {
             i.content = "甲`乙";
             // Letters with no separator between them are read as one item, not as A and B.
             i.answer = "AB";
         }),
         "答案有误：“AB”不是选项的字母（A 到 B）", QuestionField::Answer},
        // Lengths as stored, in characters.
        {"title of 500 characters", with([](TQuestionInput& i) { i.title = Repeat("题", 500); }), nullptr,
         QuestionField::Title},
        {"title of 501 characters", with([](TQuestionInput& i) { i.title = Repeat("题", 501); }),
         "题目不能超过 500 个字符", QuestionField::Title},
        {"options with their breaks", with([](TQuestionInput& i) { i.content = Repeat("a\r\n", 25000); }),
         "选项不能超过 100000 个字符", QuestionField::Content},
        {"long description", with([](TQuestionInput& i) { i.intro = Repeat("说", 100001); }),
         "说明不能超过 100000 个字符", QuestionField::Intro},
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

// MemoryQuestion keeps what was typed, including the untrimmed title and the answer's case. It
// turns breaks into <br> and drops only the answer's trailing break. StoredQuestion also trims the
// title and extra score and upper-cases the answer.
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
    // The flag is held as the number 1 in the record.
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

    // Letters typed with commas, out of order, are stored as the grader reads them.
    input.answer = "c,a";
    // Commas become the list separator and the letters are sorted, so "c,a" gives "A`C". This
    // holds whether the question is stored straight from the input or through a memory record.
    EXPECT_EQ(StoredQuestion(input).Answer, "A`C");
    EXPECT_EQ(StoredQuestion(MemoryQuestion(input)).Answer, "A`C");
}

// A title of 500 characters passes. Once the evaluation is over its limit as well, adding a 501st
// title character makes the title the reported field, so the title is checked first.
TEST(HeaderAndPartChecks, TextsOverTheirLengthsAreRefusedWithTheField) {
    TQuestionnaireHeader header;
    header.categoryId = 1;
    header.title = Repeat("题", 500);
    EXPECT_FALSE(CheckQuestionnaireHeader(header, true));
    header.evaluation = Repeat("x", 100001);
    const auto evaluation = CheckQuestionnaireHeader(header, true);
    ASSERT_TRUE(evaluation);
    EXPECT_EQ(evaluation->message, "答案不能超过 100000 个字符");
    EXPECT_EQ(evaluation->field, HeaderField::Evaluation);
    header.title += "题";
    EXPECT_EQ(CheckQuestionnaireHeader(header, true)->field, HeaderField::Title);

    // CheckPartLengths gives nothing when both texts fit; otherwise it gives the message of the
    // text that is over its limit.
    EXPECT_FALSE(CheckPartLengths(Repeat("题", 500), "一\r\n二"));
    EXPECT_EQ(CheckPartLengths(Repeat("题", 501), ""), "标题不能超过 500 个字符");
    // Measured as stored, with "<br>" for each break: 50,002 characters typed, 125,004 stored.
    EXPECT_EQ(CheckPartLengths("t", Repeat("a\n", 25001)), "说明不能超过 100000 个字符");
}

// Required behaves as two flags, 1 for options and 2 for feedback, with 3 being both. A pick keeps
// only the flags whose part exists, and clearing the options drops 1. Turning feedback off drops 2
// and keeps 1 only where options exist, so 3 with options becomes 1.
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
