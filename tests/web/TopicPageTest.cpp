// The questionnaire page of a cached topic and its list of questions.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Gbk.h"
#include "tests/support/PageEngineFixture.h"

namespace {

using testsupport::PageEngineFixture;
using testsupport::PageQuestionRow;

// Builds questionnaires through PageEngineFixture's rows, starts the engine, then reads the cached
// page of topic 0 back as UTF-8 and cuts it apart. StartEngine must run before Body, Checks or
// Page, since they read engine->Topics(); with several topics cached, these helpers see only the
// one at index 0.
class TopicPageTest : public PageEngineFixture {
protected:
    // The form body and the checks of the only cached topic, cut out of the test template
    // "<title>#标题#</title><form>#内容#</form><script>#表单验证#</script>".
    std::string Body() const { return Between(Page(), "<form>", "</form>"); }
    std::string Checks() const { return Between(Page(), "<script>", "</script>"); }
    // The cached page is held as GBK, so it is converted back before the tests compare it with
    // UTF-8 literals; at(0) throws std::out_of_range when no topic was cached.
    std::string Page() const { return core::GbkToUtf8(engine->Topics().at(0).Page.Gbk); }

    // Returns the text after the first start up to the next end after it. Example: in
    // "<t><form>ab</form>", "<form>" is found at 3, so from is 9, "</form>" is found at 11 and
    // substr(9, 2) gives "ab".
    static std::string Between(const std::string& text, const std::string& start, const std::string& end) {
        const auto from = text.find(start) + start.size();
        return text.substr(from, text.find(end, from) - from);
    }
    // Records a non-fatal failure naming the part when it is absent, yet still returns npos, so
    // the test keeps running and reports each missing piece by name.
    static std::size_t Position(const std::string& text, const std::string& part) {
        const auto position = text.find(part);
        EXPECT_NE(position, std::string::npos) << part;
        return position;
    }

    // Sets only the order number, the part key and the title; every other column keeps the
    // PageQuestionRow default, which the first test shows as a radio question with the options 甲,
    // 乙 and 丙. An mno of 0 means no part. Returns the new question's id, which the page uses in
    // its input names.
    std::int64_t Question(std::int64_t questionnaire, int sno, std::int64_t mno, const std::string& title) {
        PageQuestionRow row;
        row.sno = sno;
        row.mno = mno;
        row.title = title;
        return AddQuestion(questionnaire, row);
    }
};

// Without parts the introduction comes first, its \r\n turned into <br> and closed by two more,
// then the question's fieldset with no heading. The hidden fields hold the topic's key, the
// literal #TopicIndex# placeholder and the cached topic's Stamp.
TEST_F(TopicPageTest, QuestionnaireWithoutPartsShowsIntroductionThenQuestionsWithoutHeadings) {
    const auto questionnaire = AddQuestionnaire("无大题", 10, "欢迎\r\n作答");
    const auto id = Question(questionnaire, 1, 0, "第一题");
    const auto topicId = AddTopic(questionnaire);

    StartEngine();

    const std::string q = std::to_string(id);
    // rfind from position 0 can only match at the start, so this checks that the page begins with
    // the title filled in from the questionnaire's name.
    EXPECT_EQ(Page().rfind("<title>无大题</title>", 0), 0u);
    // Each option's id adds its 1-based place to the question id, while all options share one
    // name, so a radio group sends one value; every label is followed by a space.
    EXPECT_EQ(Body(),
              "<table><tr><td>欢迎<br>作答<br><br><fieldset class=\"q\"><legend>1、第一题</legend>"
              "<label class=\"opt\"><input type=\"radio\" value=\"A\" id=\"QuestionID-" +
                  q + "-1\" name=\"QuestionID-" + q +
                  "\">A.甲</label> "
                  "<label class=\"opt\"><input type=\"radio\" value=\"B\" id=\"QuestionID-" +
                  q + "-2\" name=\"QuestionID-" + q +
                  "\">B.乙</label> "
                  "<label class=\"opt\"><input type=\"radio\" value=\"C\" id=\"QuestionID-" +
                  q + "-3\" name=\"QuestionID-" + q +
                  "\">C.丙</label> "
                  "</fieldset></td></tr>"
                  "<input type=\"hidden\" id=\"TopicID\" name=\"TopicID\" value=\"" +
                  std::to_string(topicId) +
                  "\">"
                  "<input type=\"hidden\" id=\"TopicIndex\" name=\"TopicIndex\" value=\"#TopicIndex#\">"
                  "<input type=\"hidden\" id=\"PageStamp\" name=\"PageStamp\" value=\"" +
                  engine->Topics().at(0).Stamp +
                  "\"><input type=\"hidden\" id=\"IP\" name=\"IP\"><tr><td align=\"center\" height=\"50\">"
                  "<input type=\"submit\" value=\"提交\" name=\"btnSubmit\" onclick=\"return check()\"> "
                  "<input type=\"reset\" value=\"清除\" name=\"btnReset\"></td></tr></table>");
    // The row's default required setting asks for no check, so the script is empty.
    EXPECT_EQ(Checks(), "");
}

// Parts are ordered by key, questions inside a part by sno, and questions without a part come
// before every part; a question whose part key names no part stays in the question list but is
// left off the page.
TEST_F(TopicPageTest, PartsInKeyOrderQuestionsBySnoAndMissingPartKeepsItsPlace) {
    const auto questionnaire = AddQuestionnaire("大题");
    const auto second = AddPart(questionnaire, "第二部分");  // smaller key, shown first
    const auto first = AddPart(questionnaire, "第一部分", "部分说明");
    const auto loose = Question(questionnaire, 9, 0, "无大题的题");
    const auto b2 = Question(questionnaire, 2, first, "乙二");
    const auto a3 = Question(questionnaire, 3, second, "甲三");
    const auto b1 = Question(questionnaire, 1, first, "乙一");
    // No part with key 9999 is ever added, so this question's part is missing.
    const auto orphan = Question(questionnaire, 1, 9999, "孤题");
    const auto a1 = Question(questionnaire, 1, second, "甲一");
    AddTopic(questionnaire);

    StartEngine();

    // The stored answer order: MNO, then SNO; the orphan keeps its place at the end.
    std::vector<std::int64_t> order;
    for (const auto& question : engine->Topics().at(0).Questions) {
        order.push_back(question.QuestionID);
    }
    // Traced: loose has MNO 0 and leads; "second" was added first, so its smaller key puts a1 (sno
    // 1) before a3 (sno 3), then b1 and b2 follow under "first"; the insertion order (b2 before
    // b1, a3 before a1) is undone by the sort.
    EXPECT_EQ(order, (std::vector<std::int64_t>{loose, a1, a3, b1, b2, orphan}));

    // A part heading is the bold name and two <br>; with an introduction it becomes name, <br>,
    // introduction, <br><br>.
    const std::string body = Body();
    EXPECT_LT(Position(body, "9、无大题的题"), Position(body, "<b>第二部分</b><br><br>"));
    EXPECT_LT(Position(body, "<b>第二部分</b><br><br>"), Position(body, "1、甲一"));
    EXPECT_LT(Position(body, "1、甲一"), Position(body, "3、甲三"));
    EXPECT_LT(Position(body, "3、甲三"), Position(body, "<b>第一部分</b><br>部分说明<br><br>"));
    EXPECT_LT(Position(body, "<b>第一部分</b><br>部分说明<br><br>"), Position(body, "1、乙一"));
    EXPECT_LT(Position(body, "1、乙一"), Position(body, "2、乙二"));
    // The orphan is in Questions but not on the page, so the stored list and the shown questions
    // do not match one to one.
    EXPECT_EQ(body.find("孤题"), std::string::npos);
}

// Rebuilding one topic alone must give byte for byte the page and the question order of the cache
// build; a second questionnaire with its own topic is cached too, so the rebuild must pick only
// this topic's questions.
TEST_F(TopicPageTest, BuildingOneTopicAloneGivesThePageOfTheCacheBuild) {
    const auto questionnaire = AddQuestionnaire("单独");
    const auto part = AddPart(questionnaire, "部分");
    Question(questionnaire, 2, part, "乙");
    Question(questionnaire, 1, 0, "甲");
    Question(questionnaire, 1, 777, "孤");
    AddTopic(questionnaire);
    const auto other = AddQuestionnaire("别的");
    Question(other, 1, 0, "别的题");
    AddTopic(other);
    StartEngine();
    // The ASSERT pins down which cache entry belongs to 单独 before the copy is taken; here it sits
    // at index 1.
    const web::TTopic& cached = engine->Topics().at(1);
    ASSERT_EQ(cached.QuestionnaireTitle, "单独");
    // The copy keeps the topic's keys and titles while Questions and Page are emptied, so whatever
    // they hold after the call was rebuilt.
    web::TTopic alone = cached;
    alone.Questions.clear();
    alone.Page = {};

    engine->BuildTopicPage(alone);

    EXPECT_EQ(alone.Page.Gbk, cached.Page.Gbk);
    // Three questions: 甲 without a part, 乙 in the part, and 孤, whose part 777 does not exist.
    ASSERT_EQ(alone.Questions.size(), 3u);
    for (std::size_t i = 0; i < alone.Questions.size(); ++i) {
        EXPECT_EQ(alone.Questions[i].QuestionID, cached.Questions[i].QuestionID);
    }
}

// With equal sno and no part, the order in which the rows were stored decides, both in Questions
// and on the page.
TEST_F(TopicPageTest, TwoQuestionsWithTheSameSnoAreBothShownInStoredOrder) {
    const auto questionnaire = AddQuestionnaire("同号");
    const auto first = Question(questionnaire, 4, 0, "先存");
    const auto second = Question(questionnaire, 4, 0, "后存");
    AddTopic(questionnaire);

    StartEngine();

    const auto& questions = engine->Topics().at(0).Questions;
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].QuestionID, first);
    EXPECT_EQ(questions[1].QuestionID, second);
    EXPECT_LT(Position(Body(), "4、先存"), Position(Body(), "4、后存"));
}

// Each case is one question: its required and specialAnswer values, the picture and alt text its
// legend must carry, and which checks the script must hold. Required 1 asks for a choice, 2 for
// the free text, 3 for both; 0 and 4 show no picture and write no check.
TEST_F(TopicPageTest, RequiredPicturesAndChecks) {
    const struct {
        int required;
        int specialAnswer;
        const char* picture;  // empty: none
        const char* mark;     // the picture's text
        bool choiceCheck;
        bool textCheck;
    } cases[] = {
        {0, 1, "", "", false, false},
        {1, 0, "Required1.gif", "必选", true, false},
        {2, 0, "Required2.gif", "必填", false, false},  // no free-text box: nothing to check
        {2, 1, "Required2.gif", "必填", false, true},
        {3, 1, "Required3.gif", "必选必填", true, true},
        {4, 1, "", "", false, false},
    };
    for (const auto& c : cases) {
        // Only Topic rows are deleted; questionnaires from earlier rounds stay, but with one topic
        // left, Topics().at(0) after StartEngine is this round's.
        database.Db().Connection().Execute("DELETE FROM Topic");
        const auto questionnaire = AddQuestionnaire("必答");
        PageQuestionRow row;
        row.required = c.required;
        row.specialAnswer = c.specialAnswer;
        row.sno = 7;
        const std::string id = std::to_string(AddQuestion(questionnaire, row));
        AddTopic(questionnaire);
        StartEngine();
        SCOPED_TRACE("Required " + std::to_string(c.required) + ", SpecialAnswer " +
                     std::to_string(c.specialAnswer));

        // The mark is part of the question's legend, so the group's name says it is required.
        const std::string picture = std::string("<legend>7、题目 <img src=\"./Template/Default/") +
                                    c.picture + "\" alt=\"" + c.mark + "\" border=0></legend>";
        // *c.picture != '\0' is true only for cases that name a picture; the legend must then
        // contain it, and otherwise no <img> may appear at all.
        EXPECT_EQ(Body().find(picture) != std::string::npos, *c.picture != '\0');
        EXPECT_EQ(Body().find("<img") != std::string::npos, *c.picture != '\0');
        // The message uses the question's sno, 7, not its id; focus goes to the first input of the
        // radio group, found by name.
        const std::string choiceCheck =
            "if(validate_checkbox(\"QuestionID-" + id +
            "\",\"第【7】题必选\")==false){document.getElementsByName(\"QuestionID-" + id +
            "\")[0].focus();return false;};\r\n";
        const std::string textCheck =
            "if(validate_text(\"SpecialAnswer-" + id +
            "\",\"第【7】题必填\")==false){document.getElementById(\"SpecialAnswer-" + id +
            "\").focus();return false;};\r\n";
        // For required 3 the choice check comes before the text check; each ends with a semicolon
        // and CRLF.
        EXPECT_EQ(Checks(), (c.choiceCheck ? choiceCheck : "") + (c.textCheck ? textCheck : ""));
        const std::string textBox =
            "<label class=\"fb\" for=\"SpecialAnswer-" + id +
            "\">第 7 题反馈</label><textarea rows=\"2\" cols=\"80\" id=\"SpecialAnswer-" + id +
            "\" name=\"SpecialAnswer-" + id + "\"></textarea></fieldset>";
        // The box follows specialAnswer alone: required 2 with specialAnswer 0 shows the 必填
        // picture but has no box, and so no text check.
        EXPECT_EQ(Body().find(textBox) != std::string::npos, c.specialAnswer == 1);
    }
}

// Type 2 gives check boxes and puts the intro and a <br> between legend and options; type 3 gives
// radio buttons; type 5 gives no inputs and writes each option followed by two spaces.
TEST_F(TopicPageTest, InputsFollowTheQuestionType) {
    const auto questionnaire = AddQuestionnaire("题型");
    PageQuestionRow multiple;
    multiple.type = 2;
    // Options are split on backquotes: "红`绿" becomes A.红 and B.绿.
    multiple.content = "红`绿";
    multiple.intro = "可多选";
    const std::string m = std::to_string(AddQuestion(questionnaire, multiple));
    PageQuestionRow special;
    special.type = 3;
    special.content = "好";
    special.sno = 2;
    const std::string s = std::to_string(AddQuestion(questionnaire, special));
    PageQuestionRow other;
    other.type = 5;
    other.content = "说明一`说明二";
    other.sno = 3;
    AddQuestion(questionnaire, other);
    AddTopic(questionnaire);

    StartEngine();

    const std::string body = Body();
    EXPECT_NE(
        body.find(
            "1、题目</legend>可多选<br><label class=\"opt\"><input type=\"checkbox\" value=\"A\" "
            "id=\"QuestionID-" +
            m + "-1\" name=\"QuestionID-" + m +
            "\">A.红</label> <label class=\"opt\"><input type=\"checkbox\" value=\"B\" id=\"QuestionID-" + m +
            "-2\""),
        std::string::npos);
    EXPECT_NE(
        body.find("2、题目</legend><label class=\"opt\"><input type=\"radio\" value=\"A\" id=\"QuestionID-" +
                  s + "-1\" name=\"QuestionID-" + s + "\">A.好</label> </fieldset>"),
        std::string::npos);
    EXPECT_NE(body.find("3、题目</legend>说明一  说明二  </fieldset>"), std::string::npos);
}

// Letters run from A to Z, so option 27 gets an empty letter and value, while its id still counts
// on to 27.
TEST_F(TopicPageTest, TwentySeventhOptionHasAnEmptyLetterAndValue) {
    const auto questionnaire = AddQuestionnaire("选项多");
    PageQuestionRow row;
    row.content.clear();
    for (int k = 0; k < 27; ++k) {
        row.content += (k == 0 ? "" : "`") + std::string("项") + std::to_string(k + 1);
    }
    const std::string id = std::to_string(AddQuestion(questionnaire, row));
    AddTopic(questionnaire);

    StartEngine();

    EXPECT_NE(Body().find("value=\"Z\" id=\"QuestionID-" + id + "-26\" name=\"QuestionID-" + id +
                          "\">Z.项26</label> "),
              std::string::npos);
    // The id counts on where the letters end, so it stays unique.
    EXPECT_NE(Body().find("<input type=\"radio\" value=\"\" id=\"QuestionID-" + id +
                          "-27\" name=\"QuestionID-" + id + "\">.项27</label> "),
              std::string::npos);
}

TEST_F(TopicPageTest, AnApostropheInAnOptionLeavesTheLaterOptionsTheirOwnInputs) {
    const auto questionnaire = AddQuestionnaire("引号");
    PageQuestionRow row;
    // The apostrophe must not run into the options after it; all three labels appear with their
    // own letters.
    row.content = "I don't know`Yes`No";
    AddQuestion(questionnaire, row);
    AddTopic(questionnaire);

    StartEngine();

    EXPECT_NE(Body().find(">A.I don't know</label> "), std::string::npos) << Body();
    EXPECT_NE(Body().find(">B.Yes</label> "), std::string::npos) << Body();
    EXPECT_NE(Body().find(">C.No</label> "), std::string::npos) << Body();
}

// "甲`乙`丙`" splits into four pieces, the last empty, so a fourth option D is written with no text
// before </label>.
TEST_F(TopicPageTest, TrailingSeparatorGivesAnEmptyLastOption) {
    const auto questionnaire = AddQuestionnaire("尾分隔");
    PageQuestionRow row;
    row.content = "甲`乙`丙`";
    AddQuestion(questionnaire, row);
    AddTopic(questionnaire);

    StartEngine();

    EXPECT_NE(Body().find("value=\"D\""), std::string::npos);
    EXPECT_NE(Body().find(">D.</label> </fieldset>"), std::string::npos);
}

// Two questions, type 1 and type 2, each with the default three options and a free-text box: no id
// may repeat, each radio and check box must sit straight inside an opt label, and only the
// feedback box uses a for attribute.
TEST_F(TopicPageTest, EveryOptionAndBoxHasAnIdOfItsOwnInsideALabel) {
    const auto questionnaire = AddQuestionnaire("编号");
    for (int sno = 1; sno <= 2; ++sno) {
        PageQuestionRow row;
        row.sno = sno;
        row.type = sno;
        row.specialAnswer = 1;
        AddQuestion(questionnaire, row);
    }
    AddTopic(questionnaire);

    StartEngine();

    const std::string body = Body();
    std::set<std::string> ids;
    int inputs = 0;
    for (auto at = body.find(" id=\""); at != std::string::npos; at = body.find(" id=\"", at + 1)) {
        // ' id="' is 5 characters, so the value starts right after it and runs to the next quote.
        const auto from = at + 5;
        const std::string id = body.substr(from, body.find('"', from) - from);
        EXPECT_TRUE(ids.insert(id).second) << "id used twice: " << id;
    }
    for (auto at = body.find("<input type=\"radio\""); at != std::string::npos;
         at = body.find("<input type=\"radio\"", at + 1)) {
        ++inputs;
        // "<label class=\"opt\">" is 19 characters long, so the nearest label start must end
        // exactly where the input begins.
        EXPECT_EQ(body.rfind("<label class=\"opt\">", at), at - 19) << "a radio outside its label";
    }
    for (auto at = body.find("<input type=\"checkbox\""); at != std::string::npos;
         at = body.find("<input type=\"checkbox\"", at + 1)) {
        ++inputs;
        EXPECT_EQ(body.rfind("<label class=\"opt\">", at), at - 19) << "a check box outside its label";
    }
    // Two questions with three options each give six inputs.
    EXPECT_EQ(inputs, 6);
    EXPECT_NE(body.find("<label class=\"fb\" for=\"SpecialAnswer-"), std::string::npos);
    EXPECT_EQ(body.find("for=\"QuestionID-"), std::string::npos);  // options are labelled by nesting
}

}  // namespace
