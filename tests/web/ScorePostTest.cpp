// Scoring of posted questionnaires: refusal, grading, storing and the result page.

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/PageEngineFixture.h"
#include "web/AnswerGrader.h"
#include "web/PostScorer.h"

namespace {

using testsupport::PageEngineFixture;
using testsupport::PageQuestionRow;
using testsupport::PageTopicRow;
using web::TParameters;

// The page a refused post gets: the test template with its title, heading and body left empty.
constexpr const char* DefaultPage = "<title>问卷评价</title><h2></h2><div></div>";

// Rows are added first; StartEngine then builds the engine and the topic cache that posts are
// checked against. The helpers build forms and read stored rows back.
class ScorePostTest : public PageEngineFixture {
protected:
    // The IP field is stored as the respondent's address.
    static TParameters Form(std::int64_t topicId, int topicIndex = 0) {
        return {{"TopicID", std::to_string(topicId)},
                {"TopicIndex", std::to_string(topicIndex)},
                {"IP", "10.0.0.7"}};
    }
    // One parameter per letter under the same name, so a multiple choice sends several.
    static void Choose(TParameters& form, std::int64_t questionId, const std::vector<std::string>& letters) {
        for (const std::string& letter : letters) {
            form.emplace_back("QuestionID-" + std::to_string(questionId), letter);
        }
    }
    static void Write(TParameters& form, std::int64_t questionId, const std::string& text) {
        form.emplace_back("SpecialAnswer-" + std::to_string(questionId), text);
    }
    // The body of the result page, cut out of the test template "...<div>#内容#</div>".
    static std::string Body(const std::string& page) {
        // Adding 5 skips "<div>"; rfind takes the last "</div>", so divs inside the body stay in
        // it.
        const auto from = page.find("<div>") + 5;
        std::string body = page.substr(from, page.rfind("</div>") - from);
        // The mark of a stored post's page is the page's, not part of the stored body.
        const std::string marker = web::TPostScorer::StoredMarker;
        if (body.size() >= marker.size() &&
            body.compare(body.size() - marker.size(), marker.size(), marker) == 0) {
            body.resize(body.size() - marker.size());
        }
        return body;
    }
    // The newest evaluation joined to its participation row; it uses EXPECT rather than ASSERT
    // because this helper returns a value.
    std::unique_ptr<core::TSqliteTable> LastEvaluation() {
        auto rows = Rows(
            "SELECT e.JoinUserID, e.Score, e.QuestionScore, e.Answer, e.SpecialAnswer, e.Evaluation, e.IP, "
            "e.CreateDate, j.TopicID, j.UserID FROM UserEvaluation e JOIN JoinUser j ON j.JoinUserID = "
            "e.JoinUserID "
            "ORDER BY e.UserEvaluationID DESC LIMIT 1");
        EXPECT_FALSE(rows->Eof());
        return rows;
    }
    // A stored answer line as the result page shows it.
    static std::string Worded(std::string line) {
        for (const auto& [bare, worded] :
             {std::pair<std::string, std::string>{"(<font color=green>√</font>)",
                                                  "(<font color=green>√ 正确</font>)"},
              {"(<font color=red>×</font>)", "(<font color=red>× 错误</font>)"}}) {
            for (std::size_t at = line.find(bare); at != std::string::npos; at = line.find(bare, at)) {
                line.replace(at, bare.size(), worded);
                at += worded.size();
            }
        }
        return line;
    }
    // No participation, no evaluation and no open transaction: a refused post is rolled back
    // completely.
    void ExpectNothingStored() {
        EXPECT_EQ(Count("JoinUser"), 0);
        EXPECT_EQ(Count("UserEvaluation"), 0);
        EXPECT_FALSE(database.Db().Connection().InTransaction());
    }
};

// One question per case in a questionnaire worth 10. A single choice matches only in the same
// case. A multiple choice scores in full for all its letters in any order and case, SubScore with
// "(-)" for a proper subset (a repeated letter counts once), and 0 for any wrong letter. A special
// choice (type 3) takes the SubScore at the chosen letter's position, so B picks 3 from "5`3`0",
// and shows no mark. A question worth 0 shows no mark, and an unknown type scores 0 with a cross.
TEST_F(ScorePostTest, GradingRulesAndMarks) {
    const struct {
        const char* name;
        int type;
        const char* answer;
        double score;
        const char* subScore;
        std::vector<std::string> chosen;
        const char* questionScore;
        const char* answerLine;  // the question's part of the answer line, as stored
    } cases[] = {
        {"single right", 1, "B", 3, "", {"B"}, "3", "1、B(<font color=green>√</font>)&nbsp;&nbsp;"},
        {"single lower case", 1, "B", 3, "", {"b"}, "0", "1、b(<font color=red>×</font>)&nbsp;&nbsp;"},
        {"single unanswered", 1, "B", 3, "", {}, "0", "1、?(<font color=red>×</font>)&nbsp;&nbsp;"},
        {"multiple all", 2, "A`C", 4, "2", {"A", "C"}, "4", "1、A,C(<font color=green>√</font>)&nbsp;&nbsp;"},
        {"multiple part", 2, "A`C", 4, "2", {"A"}, "2", "1、A(-)&nbsp;&nbsp;"},
        {"multiple wrong", 2, "A`C", 4, "2", {"A", "B"}, "0", "1、A,B(<font color=red>×</font>)&nbsp;&nbsp;"},
        {"multiple reversed",
         2,
         "A`C",
         4,
         "2",
         {"C", "A"},
         "4",
         "1、C,A(<font color=green>√</font>)&nbsp;&nbsp;"},
        {"multiple lower case",
         2,
         "A`C",
         4,
         "2",
         {"a", "c"},
         "4",
         "1、a,c(<font color=green>√</font>)&nbsp;&nbsp;"},
        {"multiple repeated letter", 2, "A`C", 4, "2", {"A", "A"}, "2", "1、A,A(-)&nbsp;&nbsp;"},
        {"multiple separator as letter",
         2,
         "A`C",
         4,
         "2",
         {"A", "`"},
         "0",
         "1、A,`(<font color=red>×</font>)&nbsp;&nbsp;"},
        {"special", 3, "", 5, "5`3`0", {"B"}, "3", "1、B&nbsp;&nbsp;"},
        {"special past the scores", 3, "", 5, "5`3", {"C"}, "0", "1、C&nbsp;&nbsp;"},
        {"special without scores", 3, "", 5, "", {"A"}, "0", "1、A&nbsp;&nbsp;"},
        {"no score no mark", 1, "B", 0, "", {"A"}, "0", "1、A&nbsp;&nbsp;"},
        {"other type", 0, "A", 3, "", {"A"}, "0", "1、A(<font color=red>×</font>)&nbsp;&nbsp;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new topic, and StartEngine rebuilds the cache so the engine sees only
        // that one.
        database.Db().Connection().Execute("DELETE FROM Topic");
        const auto questionnaire = AddQuestionnaire("评分", 10);
        PageQuestionRow row;
        row.type = c.type;
        row.answer = c.answer;
        row.score = c.score;
        row.subScore = c.subScore;
        const auto questionId = AddQuestion(questionnaire, row);
        const auto topicId = AddTopic(questionnaire);
        StartEngine();
        TParameters form = Form(topicId);
        Choose(form, questionId, c.chosen);

        // User "0" posts anonymously.
        const std::string body = Body(engine->ScorePost("0", form));

        const auto stored = LastEvaluation();
        EXPECT_EQ(stored->FieldAsString("QuestionScore"), c.questionScore);
        // With one question the total equals that question's score.
        EXPECT_EQ(stored->FieldAsString("Score"), c.questionScore);
        const std::string answerLine = "您的答案：" + std::string(c.answerLine) + "<br>";
        EXPECT_NE(stored->FieldAsString("Evaluation").find(answerLine), std::string::npos);
        // The page says the mark in words too; the stored text keeps the bare mark.
        EXPECT_NE(body.find(Worded(answerLine)), std::string::npos) << body;
        EXPECT_NE(
            body.find("您的得分：<font color=red><b>" + std::string(c.questionScore) + "</b></font> (10)"),
            std::string::npos);
    }
}

TEST_F(ScorePostTest, NegativeOptionScoresLowerTheTotalButNeverBelowZero) {
    // Each question: a special single choice with SubScore "1`-1" (a penalty on B, as a quiz file's
    // -100 % weight is stored) or a single choice with answer A worth 3.
    const struct {
        const char* name;
        std::vector<int> types;
        std::vector<const char*> chosen;
        const char* questionScore;  // the items keep the penalty
        const char* total;
    } cases[] = {
        {"penalty alone", {3}, {"B"}, "-1", "0"},
        {"penalty and a right answer", {3, 1}, {"B", "A"}, "-1`3", "2"},
        {"two penalties", {3, 3}, {"B", "B"}, "-1`-1", "0"},
        {"penalty and a wrong answer", {3, 1}, {"B", "B"}, "-1`0", "0"},
        {"no penalty chosen", {3, 1}, {"A", "A"}, "1`3", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database.Db().Connection().Execute("DELETE FROM Topic");
        const auto questionnaire = AddQuestionnaire("扣分", 4);
        TParameters form;
        std::vector<std::int64_t> ids;
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            PageQuestionRow row;
            row.type = c.types[i];
            row.sno = static_cast<int>(i) + 1;
            row.answer = c.types[i] == 3 ? "" : "A";
            row.score = c.types[i] == 3 ? 1 : 3;
            row.subScore = c.types[i] == 3 ? "1`-1" : "";
            ids.push_back(AddQuestion(questionnaire, row));
        }
        const auto topicId = AddTopic(questionnaire);
        StartEngine();
        form = Form(topicId);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Choose(form, ids[i], {c.chosen[i]});
        }

        const std::string body = Body(engine->ScorePost("0", form));

        const auto stored = LastEvaluation();
        EXPECT_EQ(stored->FieldAsString("QuestionScore"), c.questionScore);
        EXPECT_EQ(stored->FieldAsString("Score"), c.total);
        EXPECT_NE(body.find("您的得分：<font color=red><b>" + std::string(c.total) + "</b></font> (4)"),
                  std::string::npos)
            << body;
    }
}

// Grades directly. Letters are separated by commas, so a trailing comma, letters run together, or
// the backtick separator count as wrong. Without a SubScore only a partial answer throws, because
// a full answer never reads it.
TEST_F(ScorePostTest, GraderTableForTheEncodedAnswerRules) {
    web::TQuestion multiple;
    multiple.QuestionType = core::QuestionType::MultipleChoice;
    multiple.Answer = "A`C";
    multiple.Score = 4;
    multiple.SubScore = "2";
    const struct {
        const char* letters;
        double score;
    } cases[] = {{"A,C", 4}, {"C,A", 4},  {"a,c", 4}, {"A", 2},  {"C", 2},   {"A,B", 0},
                 {"B", 0},   {"A,C,", 0}, {"A,", 0},  {"AC", 0}, {"A,`", 0}, {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(web::TAnswerGrader::Grade(multiple, c.letters), c.score) << c.letters;
    }
    multiple.SubScore = "";
    EXPECT_THROW(web::TAnswerGrader::Grade(multiple, "A"), std::invalid_argument);
    EXPECT_EQ(web::TAnswerGrader::Grade(multiple, "C,A"), 4);  // the partial score is not needed
}

// Only the grader's own mark markup gets words, each time it occurs; the escaped look-alike a
// respondent typed stays as it is.
TEST(MarkWords, OnlyTheMarksOfTheGraderGetWords) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"1、B(<font color=green>√</font>)&nbsp;&nbsp;2、A(<font color=red>×</font>)&nbsp;&nbsp;3、A(-)",
         "1、B(<font color=green>√ 正确</font>)&nbsp;&nbsp;2、A(<font color=red>× "
         "错误</font>)&nbsp;&nbsp;3、A(-)"},
        {"(<font color=red>×</font>)(<font color=red>×</font>)",
         "(<font color=red>× 错误</font>)(<font color=red>× 错误</font>)"},
        // typed by a respondent: stored escaped, shown as typed
        {"2、&lt;font color=green&gt;√&lt;/font&gt; √ ×", "2、&lt;font color=green&gt;√&lt;/font&gt; √ ×"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web::TAnswerGrader::WithMarkWords(c.stored), c.shown);
    }
}

// Questions outside any part (mno 0) come first, then those in each part by sno, whatever order
// they were stored in; every stored column and the result page follow that order.
TEST_F(ScorePostTest, StoredColumnsAndResultFollowTheCachedQuestionOrder) {
    const auto questionnaire = AddQuestionnaire("顺序", 20, "", "满分二十");
    const auto partOne = AddPart(questionnaire, "一");
    const auto partTwo = AddPart(questionnaire, "二");
    auto question = [&](std::int64_t mno, int sno, int type, const char* answer, int special) {
        PageQuestionRow row;
        row.mno = mno;
        row.sno = sno;
        row.type = type;
        row.answer = answer;
        row.score = 5;
        row.subScore = type == 2 ? "2" : "";
        row.specialAnswer = special;
        return AddQuestion(questionnaire, row);
    };
    // Stored out of order: part numbers and question numbers interleave.
    const auto p2s1 = question(partTwo, 1, 1, "A", 0);
    const auto p1s2 = question(partOne, 2, 2, "A`B", 1);
    const auto p0s3 = question(0, 3, 1, "C", 1);
    const auto p1s1 = question(partOne, 1, 1, "B", 0);
    const auto topicId = AddTopic(questionnaire);
    StartEngine();
    // Cache order: p0s3, p1s1, p1s2, p2s1.
    TParameters form = Form(topicId);
    Choose(form, p2s1, {"B"});
    // Free text keeps a backtick on the page but stores it as a space, trimmed at the end; text of
    // only spaces stores nothing and is not shown as feedback.
    Write(form, p1s2, "a`b 分隔 ");
    Choose(form, p1s2, {"B"});
    Choose(form, p1s1, {"B"});
    Choose(form, p1s2, {"A"});
    Write(form, p0s3, "  ");

    // Answers line up as p0s3 unanswered, p1s1 B, p1s2 B,A in posted order, and p2s1 B. Scores are
    // 0, 5, 5 (both letters in any order) and 0 (A expected), a total of 10.
    const std::string page = engine->ScorePost("0", form);

    const auto stored = LastEvaluation();
    EXPECT_EQ(stored->FieldAsString("Answer"), "`B`B,A`B");
    EXPECT_EQ(stored->FieldAsString("QuestionScore"), "0`5`5`0");
    EXPECT_EQ(stored->FieldAsString("Score"), "10");
    EXPECT_EQ(stored->FieldAsString("SpecialAnswer"), "``a b 分隔`");
    EXPECT_EQ(stored->FieldAsString("IP"), "10.0.0.7");
    EXPECT_EQ(stored->FieldAsString("CreateDate"), "2013-01-05 09:03:07");
    EXPECT_EQ(stored->FieldAsInteger("TopicID"), topicId);
    EXPECT_EQ(stored->FieldAsInteger("UserID"), 0);
    // The numbers shown are each question's sno, so two questions read "1". The stored evaluation
    // lacks the score standard, the mark words and the marker that the page adds.
    const std::string expectedBody =
        "<img src=\"./Template/Default/face-0.gif\" alt=\"\"> <b>匿名</b><br><br>"
        "<img src=\"./Template/Default/Title-Score.gif\" alt=\"答题结果\">"
        "<br><br>您的得分：<font color=red><b>10</b></font> (20)"
        "<br><br>您的答案：3、?(<font color=red>×</font>)&nbsp;&nbsp;"
        "1、B(<font color=green>√</font>)&nbsp;&nbsp;"
        "2、B,A(<font color=green>√</font>)&nbsp;&nbsp;"
        "1、B(<font color=red>×</font>)&nbsp;&nbsp;<br>"
        "<br>您的反馈：<br>2、a`b 分隔 <br>"
        "<br><img src=\"./Template/Default/clock.gif\" alt=\"\"> 2013-1-5 09:03:07";
    EXPECT_EQ(stored->FieldAsString("Evaluation"), expectedBody);
    EXPECT_EQ(page,
              "<title>问卷评价 - 顺序</title><h2>问卷评价 - <a href=\"Topic-0.htm\" "
              "target=_blank>顺序</a></h2><div>" +
                  Worded(expectedBody) +
                  "<br><br><img src=\"./Template/Default/Title-ScoreStandard.gif\" "
                  "alt=\"评分标准\"><br><br>满分二十" +
                  web::TPostScorer::StoredMarker + "</div>");
}

TEST_F(ScorePostTest, UngradedQuestionnaireStoresNoScoresAndShowsNoMarks) {
    // Without a total the questionnaire is not graded.
    const auto questionnaire = AddQuestionnaire("调查", std::nullopt);
    PageQuestionRow row;
    row.answer = "A";
    row.score = 5;
    const auto questionId = AddQuestion(questionnaire, row);
    const auto topicId = AddTopic(questionnaire);
    StartEngine();
    TParameters form = Form(topicId);
    Choose(form, questionId, {"A"});

    const std::string body = Body(engine->ScorePost("0", form));

    const auto stored = LastEvaluation();
    EXPECT_EQ(stored->FieldAsString("Score"), "0");
    EXPECT_EQ(stored->FieldAsString("QuestionScore"), "");
    // No question takes free text, so the column is empty rather than holding separators.
    EXPECT_EQ(stored->FieldAsString("SpecialAnswer"), "");  // no free text at all
    EXPECT_EQ(body.find("您的得分"), std::string::npos);
    EXPECT_NE(body.find("您的答案：1、A&nbsp;&nbsp;<br>"), std::string::npos);
}

TEST_F(ScorePostTest, FeedbackIsShownEscapedAsTyped) {
    const auto questionnaire = AddQuestionnaire("反馈");
    PageQuestionRow row;
    row.specialAnswer = 1;
    const auto questionId = AddQuestion(questionnaire, row);
    const auto topicId = AddTopic(questionnaire);
    StartEngine();
    TParameters form = Form(topicId);
    Write(form, questionId, "<b>粗</b>`");

    const std::string body = Body(engine->ScorePost("0", form));

    EXPECT_NE(body.find("<br>您的反馈：<br>1、&lt;b&gt;粗&lt;/b&gt;`<br>"), std::string::npos);
    EXPECT_EQ(LastEvaluation()->FieldAsString("SpecialAnswer"), "<b>粗</b>");
}

// An anonymous post, whether the user is "0" or empty, is never a repeat: each post adds its own
// rows.
TEST_F(ScorePostTest, TwoAnonymousPostsStoreTwoParticipations) {
    const auto questionnaire = AddQuestionnaire("匿名");
    AddQuestion(questionnaire, PageQuestionRow{});
    const auto topicId = AddTopic(questionnaire);
    StartEngine();

    engine->ScorePost("0", Form(topicId));
    engine->ScorePost("", Form(topicId));

    const auto rows = Rows("SELECT UserID, TopicID FROM JoinUser ORDER BY JoinUserID");
    ASSERT_EQ(rows->RowCount(), 2);
    for (; !rows->Eof(); rows->Next()) {
        EXPECT_EQ(rows->FieldAsInteger("UserID"), 0);
        EXPECT_EQ(rows->FieldAsInteger("TopicID"), topicId);
    }
    EXPECT_EQ(Count("UserEvaluation"), 2);
}

// Without repost, a registered user's second post stores nothing and shows the first stored
// evaluation under the lock image, followed by the scoring standard.
TEST_F(ScorePostTest, RegisteredUserWithoutRepostSeesTheEarlierResultLocked) {
    const auto questionnaire = AddQuestionnaire("一次", 10, "", "标准");
    PageQuestionRow row;
    row.answer = "A";
    row.score = 10;
    const auto questionId = AddQuestion(questionnaire, row);
    PageTopicRow topic;
    topic.canRepost = 0;
    const auto topicId = AddTopic(questionnaire, topic);
    const auto userId = AddUser("张三", "男", 1);
    StartEngine();
    TParameters first = Form(topicId);
    Choose(first, questionId, {"A"});
    engine->ScorePost(std::to_string(userId), first);
    const std::string earlier = LastEvaluation()->FieldAsString("Evaluation");
    TParameters second = Form(topicId);
    Choose(second, questionId, {"B"});

    const std::string page = engine->ScorePost(std::to_string(userId), second);

    EXPECT_EQ(
        Body(page),
        "<img src=\"./Template/Default/topic-lock.gif\" alt=\"您已答过此问卷\"><br><br>" + Worded(earlier) +
            "<br><br><img src=\"./Template/Default/Title-ScoreStandard.gif\" alt=\"评分标准\"><br><br>标准");
    EXPECT_EQ(Count("JoinUser"), 1);
    EXPECT_EQ(Count("UserEvaluation"), 1);
    EXPECT_EQ(LastEvaluation()->FieldAsString("Answer"), "A");
    EXPECT_FALSE(database.Db().Connection().InTransaction());
}

// With repost, the second post updates the same rows, replacing the answer and the time.
TEST_F(ScorePostTest, RegisteredUserWithRepostUpdatesTheSameEvaluation) {
    const auto questionnaire = AddQuestionnaire("多次");
    const auto questionId = AddQuestion(questionnaire, PageQuestionRow{});
    PageTopicRow topic;
    topic.canRepost = 1;
    const auto topicId = AddTopic(questionnaire, topic);
    const auto userId = AddUser("李四", "女", 2);
    StartEngine();
    TParameters first = Form(topicId);
    Choose(first, questionId, {"A"});
    engine->ScorePost(std::to_string(userId), first);
    clock.Advance(60);
    TParameters second = Form(topicId);
    Choose(second, questionId, {"C"});

    const std::string body = Body(engine->ScorePost(std::to_string(userId), second));

    EXPECT_EQ(Count("JoinUser"), 1);
    EXPECT_EQ(Count("UserEvaluation"), 1);
    const auto stored = LastEvaluation();
    EXPECT_EQ(stored->FieldAsString("Answer"), "C");
    // The 60 seconds the clock advanced show in the replaced time.
    EXPECT_EQ(stored->FieldAsString("CreateDate"), "2013-01-05 09:04:07");
    EXPECT_EQ(stored->FieldAsInteger("UserID"), userId);
    // rfind at 0 tests that the body starts with the header; photo 2 picks face-2 and the name is
    // red for this sex.
    EXPECT_EQ(
        body.rfind(
            "<img src=\"./Template/Default/face-2.gif\" alt=\"\"> <b><font color=red>李四</font></b><br><br>",
            0),
        0u);
}

// The photo picks the face image and the sex picks the name's colour: blue for one sex, none when
// sex is empty. The name is escaped, and a user with no photo gets no header at all.
TEST_F(ScorePostTest, RespondentHeaderFollowsSexAndPhoto) {
    const struct {
        const char* name;
        const char* sex;
        std::optional<int> photo;
        const char* header;
    } cases[] = {
        {"王五", "男", 1,
         "<img src=\"./Template/Default/face-1.gif\" alt=\"\"> <b><font color=blue>王五</font></b><br><br>"},
        {"<i>x</i>", "", 0,
         "<img src=\"./Template/Default/face-0.gif\" alt=\"\"> <b>&lt;i&gt;x&lt;/i&gt;</b><br><br>"},
        {"无照片", "女", std::nullopt, ""},
    };
    const auto questionnaire = AddQuestionnaire("头像");
    AddQuestion(questionnaire, PageQuestionRow{});
    PageTopicRow topic;
    topic.canRepost = 1;
    const auto topicId = AddTopic(questionnaire, topic);
    StartEngine();
    for (const auto& c : cases) {
        const auto userId = AddUser(c.name, c.sex, c.photo);
        const std::string body = Body(engine->ScorePost(std::to_string(userId), Form(topicId)));
        EXPECT_EQ(
            body.substr(0, body.find("<img src=\"./Template/Default/Title-Score.gif\" alt=\"答题结果\">")),
            c.header)
            << c.name;
    }
}

// The topic cache is built before the second topic is activated, so that topic stays unknown to
// the engine.
TEST_F(ScorePostTest, RefusedPostsAnswerTheDefaultPageAndStoreNothing) {
    const auto questionnaire = AddQuestionnaire("拒绝");
    AddQuestion(questionnaire, PageQuestionRow{});
    const auto cachedId = AddTopic(questionnaire);
    PageTopicRow inactive;
    inactive.active = 0;
    const auto laterId = AddTopic(questionnaire, inactive);
    StartEngine();
    // Activated after the cache was built: active in the database, missing from the cache.
    database.Db().Connection().Execute("UPDATE Topic SET Active = 1 WHERE TopicID = ?", {laterId});

    // TopicID must be a whole number naming a topic in the cache, and the user must be a number;
    // anything else gives the default page.
    const struct {
        const char* name;
        TParameters form;
        const char* user;
    } cases[] = {
        {"no parameters", {}, "0"},
        {"no TopicID", {{"IP", "1.2.3.4"}}, "0"},
        {"TopicID not a number", {{"TopicID", "abc"}}, "0"},
        {"TopicID not whole", {{"TopicID", std::to_string(cachedId) + ".5"}}, "0"},
        {"TopicID as SQL", {{"TopicID", std::to_string(cachedId) + " OR 1=1"}}, "0"},
        {"missing topic", {{"TopicID", "999"}}, "0"},
        {"not in the cache", {{"TopicID", std::to_string(laterId)}}, "0"},
        {"user not a number", {{"TopicID", std::to_string(cachedId)}}, "1 OR 1=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine->ScorePost(c.user, c.form), DefaultPage) << c.name;
        ExpectNothingStored();
    }
}

// SetTopicActive takes the topic out of use at once, and other topics still take posts.
TEST_F(ScorePostTest, TopicDeactivatedAfterTheCacheWasBuiltIsRefusedAndTheNextPostWorks) {
    const auto questionnaire = AddQuestionnaire("下线");
    AddQuestion(questionnaire, PageQuestionRow{});
    const auto closedId = AddTopic(questionnaire);
    const auto openId = AddTopic(questionnaire);
    StartEngine();
    ASSERT_TRUE(engine->SetTopicActive(closedId, 0));

    EXPECT_EQ(engine->ScorePost("0", Form(closedId)), DefaultPage);
    ExpectNothingStored();

    EXPECT_NE(engine->ScorePost("0", Form(openId, 0)), DefaultPage);
    EXPECT_EQ(Count("JoinUser"), 1);
}

// A SubScore that cannot be read fails during grading; the whole post, including the good
// question's part, is rolled back and the bad value is logged.
TEST_F(ScorePostTest, BadSubScoreRollsThePostBackAndAnswersTheDefaultPage) {
    const struct {
        const char* name;
        int type;
        const char* subScore;
        const char* letter;
    } cases[] = {
        {"multiple partial", 2, "zwei", "A"},
        {"multiple partial, empty", 2, "", "A"},
        {"special", 3, "5`x`0", "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database.Db().Connection().Execute("DELETE FROM Topic");
        const auto questionnaire = AddQuestionnaire("坏分值");
        const auto good = AddQuestion(questionnaire, PageQuestionRow{});
        PageQuestionRow row;
        row.type = c.type;
        row.answer = "A`C";
        row.score = 4;
        row.subScore = c.subScore;
        row.sno = 2;
        const auto bad = AddQuestion(questionnaire, row);
        const auto topicId = AddTopic(questionnaire);
        StartEngine();
        TParameters form = Form(topicId);
        Choose(form, good, {"A"});
        Choose(form, bad, {c.letter});

        EXPECT_EQ(engine->ScorePost("0", form), DefaultPage);
        ExpectNothingStored();
    }
    EXPECT_NE(database.LogText().find("zwei"), std::string::npos);
}

// Dropping the table makes the evaluation insert fail after the participation row was written.
TEST_F(ScorePostTest, FailedStoreIsNotReportedAsAResult) {
    const auto questionnaire = AddQuestionnaire("存储");
    AddQuestion(questionnaire, PageQuestionRow{});
    const auto topicId = AddTopic(questionnaire);
    StartEngine();
    database.Db().Connection().Execute("DROP TABLE UserEvaluation");

    EXPECT_EQ(engine->ScorePost("0", Form(topicId)), DefaultPage);

    // The participation row is rolled back with the failed evaluation.
    EXPECT_EQ(Count("JoinUser"), 0);  // the participation went back with the failed evaluation
    EXPECT_FALSE(database.Db().Connection().InTransaction());
    EXPECT_NE(database.LogText().find("UserEvaluation"), std::string::npos);
}

// Posts arriving while a commit is under way are stored together; one whose insert fails is
// refused alone and its group mates keep their result pages and rows.
TEST_F(ScorePostTest, APostFailingInItsSavepointIsRefusedAloneWhileItsGroupMatesAreStored) {
    const auto questionnaire = AddQuestionnaire("成组");
    PageQuestionRow row;
    row.specialAnswer = 1;
    const auto questionId = AddQuestion(questionnaire, row);
    const auto topicId = AddTopic(questionnaire);
    StartEngine();
    // A disk that refuses one post's row, as a full disk or a constraint would.
    database.Db().Connection().Execute(
        "CREATE TRIGGER RefuseOne BEFORE INSERT ON UserEvaluation WHEN NEW.SpecialAnswer = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    core::TGroupCommit& group = database.Db().GroupCommit();
    // Each post runs on its own thread, and its form is copied into the task.
    auto post = [&](const std::string& text) {
        TParameters form = Form(topicId);
        Choose(form, questionId, {"A"});
        Write(form, questionId, text);
        return std::async(std::launch::async, [this, form] { return engine->ScorePost("0", form); });
    };
    // Polls for up to about five seconds until the given number of posts wait on the group commit.
    auto waitUntil = [&](std::size_t waiting) {
        for (int i = 0; i < 5000 && group.Waiting() != waiting; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return group.Waiting() == waiting;
    };
    std::future<std::string> first;
    std::vector<std::future<std::string>> grouped;
    {
        // The request lock held, the first post's commit cannot begin: the next three gather.
        core::TRequestLockGuard held(database.Db().Connection());
        first = post("first");
        for (int i = 0; i < 5000 && !group.Committing(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(group.Committing());
        for (const char* text : {"second", "refused", "fourth"}) {
            grouped.push_back(post(text));
            ASSERT_TRUE(waitUntil(grouped.size()));
        }
    }
    // The guard has gone out of scope, so the commits can run and the results arrive.
    EXPECT_NE(first.get(), DefaultPage);
    EXPECT_NE(grouped[0].get(), DefaultPage);
    EXPECT_EQ(grouped[1].get(), DefaultPage);
    EXPECT_NE(grouped[2].get(), DefaultPage);
    // One commit for the first post alone and one for the three gathered.
    EXPECT_EQ(group.Totals().commits, 2u) << "the three gathered posts shared one commit";
    const auto rows = Rows(
        "SELECT group_concat(SpecialAnswer) FROM (SELECT SpecialAnswer FROM UserEvaluation "
        "ORDER BY UserEvaluationID)");
    // The refused post's row is gone while its group mates' rows stay in order.
    EXPECT_EQ(rows->FieldAsString(0), "first,second,fourth");
    EXPECT_EQ(Count("JoinUser"), 3) << "the refused post's participation went back with it";
    EXPECT_NE(database.LogText().find("database or disk is full"), std::string::npos);
}

TEST_F(ScorePostTest, FieldNamesMatchWithoutRegardToCase) {
    const auto questionnaire = AddQuestionnaire("大小写");
    PageQuestionRow row;
    row.specialAnswer = 1;
    const auto questionId = AddQuestion(questionnaire, row);
    const auto topicId = AddTopic(questionnaire);
    StartEngine();
    const std::string id = std::to_string(questionId);
    // Field names match in any case; when a free-text field repeats, the last value wins.
    const TParameters form = {{"topicid", std::to_string(topicId)},
                              {"QUESTIONID-" + id, "B"},
                              {"specialanswer-" + id, "先"},
                              {"SpecialAnswer-" + id, "后"}};

    engine->ScorePost("0", form);

    const auto stored = LastEvaluation();
    EXPECT_EQ(stored->FieldAsString("Answer"), "B");
    EXPECT_EQ(stored->FieldAsString("SpecialAnswer"), "后");
}

// 0.1 + 0.2 as a double is 0.30000000000000004, which fifteen significant digits write as 0.3.
TEST_F(ScorePostTest, ScoresAreStoredWithFifteenSignificantDigits) {
    const auto questionnaire = AddQuestionnaire("小数", 1);
    std::vector<std::int64_t> ids;
    for (double score : {0.1, 0.2}) {
        PageQuestionRow row;
        row.answer = "A";
        row.score = score;
        ids.push_back(AddQuestion(questionnaire, row));
    }
    const auto topicId = AddTopic(questionnaire);
    StartEngine();
    TParameters form = Form(topicId);
    Choose(form, ids[0], {"A"});
    Choose(form, ids[1], {"A"});

    const std::string body = Body(engine->ScorePost("0", form));

    const auto stored = LastEvaluation();
    EXPECT_EQ(stored->FieldAsString("Score"), "0.3");
    EXPECT_EQ(stored->FieldAsString("QuestionScore"), "0.1`0.2");
    EXPECT_NE(body.find("<b>0.3</b>"), std::string::npos);
}

}  // namespace
