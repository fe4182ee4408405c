// Posts that are not stored: the server's own checks, a database held by another program, a full
// disk, the same submission sent twice; and the pages of every status.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/SqliteConnection.h"
#include "tests/support/WebServiceFixture.h"
#include "web/Questionnaire.h"

using testsupport::HttpTestClient;
using testsupport::Utf8;

namespace {

// The first topic at list position 0; each test adds its answer fields after it.
constexpr const char* Topic = "TopicID=1&TopicIndex=0";
// 32 hex characters form a valid submission id; "1234" is refused as one.
constexpr const char* Submission = "0123456789abcdef0123456789ABCDEF";

class PostRefusalTest : public testsupport::WebServiceFixture {
protected:
    // A post that may wait longer than a test client usually waits for its answer.
    testsupport::HttpTestResponse SlowPost(const std::string& body) {
        // The longer wait lets a post held up for seconds by the lock test still get its response.
        HttpTestClient client(port, 20000);
        // Stamped prepares the body with the running engine, as a post with a missing or wrong
        // PageStamp is refused.
        return client.Request("POST", "/PostQuestionnaire", testsupport::Stamped(service->Engine(), body),
                              "Content-Type: application/x-www-form-urlencoded\r\n");
    }
    // Each stored post adds one JoinUser row.
    std::int64_t StoredPosts() { return database.Db().QueryInt("SELECT count(*) FROM JoinUser;"); }
    // The demo questionnaire with its first question (a single choice with a text box) required
    // both ways.
    void RequireFirstQuestion() {
        // The service is restarted around the change so that it starts with the new Required
        // value.
        service->Stop();
        database.Db().Connection().Execute("UPDATE Question SET Required = 3 WHERE QuestionID = 1;");
        StartService();
    }
    // A refusal page gives the reason, tells the respondent the answers are not lost, links back
    // to topic 1, and carries the refused marker but not the stored one.
    static void ExpectRefusalPage(const testsupport::HttpTestResponse& response, const std::string& why) {
        const std::string page = Utf8(response);
        EXPECT_NE(page.find(why), std::string::npos) << page;
        EXPECT_NE(page.find("您的答案没有丢失"), std::string::npos);
        EXPECT_NE(page.find("<a href=\"Topic.htm?TopicID=1\">返回问卷</a>"), std::string::npos);
        EXPECT_NE(page.find("id=\"PostRefused\""), std::string::npos);
        EXPECT_EQ(page.find("id=\"PostStored\""), std::string::npos) << "the draft is kept";
        EXPECT_EQ(page.find("<title>问卷评价</title>"), std::string::npos);
    }
};

TEST_F(PostRefusalTest, TheServerChecksWhatItGrades) {
    RequireFirstQuestion();
    // Answers question 1 both ways, so the cases below fail only on their own field.
    const std::string answered = "&QuestionID-1=B&SpecialAnswer-1=2";
    // A malformed answer is a 400; a stamp of another page is a 409, since the questionnaire
    // changed while it was being answered.
    const struct {
        const char* name;
        std::string fields;
        int status;
        const char* why;
    } cases[] = {
        {"required choice missing", "&SpecialAnswer-1=2", 400, "第 1 题是必选题"},
        {"required text blank", "&QuestionID-1=B&SpecialAnswer-1=%20%A1%A1%0A", 400, "第 1 题是必填题"},
        {"not an option", answered + "&QuestionID-2=E", 400, "第 2 题收到了不是本题选项的答案"},
        {"lower-case letter", answered + "&QuestionID-2=a", 400, "第 2 题收到了不是本题选项的答案"},
        {"no letter at all", answered + "&QuestionID-2=", 400, "第 2 题收到了不是本题选项的答案"},
        {"two letters for a single choice", answered + "&QuestionID-2=A&QuestionID-2=B", 400,
         "第 2 题收到了重复"},
        {"two letters for a special single choice", answered + "&QuestionID-4=A&QuestionID-4=C", 400,
         "第 4 题收到了重复"},
        {"a letter twice in a multiple choice", answered + "&QuestionID-3=A&QuestionID-3=A", 400,
         "第 3 题收到了重复"},
        {"NUL in a text", answered + "&SpecialAnswer-4=a%00b", 400, "第 4 题的文字中含有不能保存的控制字符"},
        {"another control character", answered + "&SpecialAnswer-4=a%1Bb", 400, "第 4 题的文字中含有"},
        {"no page stamp", answered + "&PageStamp=", 400, "答卷缺少问卷页面的标记"},
        {"not a page stamp", answered + "&PageStamp=today", 400, "答卷缺少问卷页面的标记"},
        {"the stamp of another page", answered + "&PageStamp=0123456789abcdef", 409,
         "此问卷在您作答期间已经修改"},
        {"not a submission id", answered + "&SubmissionID=1234", 400, "答卷的提交编号无效"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = Post("/PostQuestionnaire", Topic + c.fields);
        EXPECT_EQ(response.status, c.status);
        ExpectRefusalPage(response, c.why);
        // No refused case leaves a stored row.
        EXPECT_EQ(StoredPosts(), 0);
    }
    // Tab and line breaks are what a text box holds.
    const auto stored = Post("/PostQuestionnaire", Topic + answered + "&SpecialAnswer-4=a%09b%0D%0Ac");
    EXPECT_EQ(stored.status, 200) << Utf8(stored);
    EXPECT_NE(Utf8(stored).find("id=\"PostStored\""), std::string::npos);
    EXPECT_EQ(StoredPosts(), 1);
}

TEST_F(PostRefusalTest, OneSubmissionIsStoredOnceAndAnsweredWithItsResultAgain) {
    const std::string post = std::string(Topic) + "&QuestionID-2=A&SubmissionID=" + Submission;
    const auto first = Post("/PostQuestionnaire", post);
    ASSERT_EQ(first.status, 200);
    // The same submission id a second time is not stored again; the first post's result page, with
    // its score of 10, is sent back.
    const auto again = Post("/PostQuestionnaire", post);
    EXPECT_EQ(again.status, 200);
    EXPECT_NE(Utf8(again).find("您的得分：<font color=red><b>10</b></font>"), std::string::npos)
        << Utf8(again);
    EXPECT_NE(Utf8(again).find("id=\"PostStored\""), std::string::npos) << "the draft goes";
    EXPECT_EQ(StoredPosts(), 1);
    // Another submission, and a post of an old page without an id, are stored as before.
    EXPECT_EQ(Post("/PostQuestionnaire",
                   std::string(Topic) + "&QuestionID-2=A&SubmissionID=" + std::string(32, 'e'))
                  .status,
              200);
    EXPECT_EQ(Post("/PostQuestionnaire", std::string(Topic) + "&QuestionID-2=A").status, 200);
    EXPECT_EQ(Post("/PostQuestionnaire", std::string(Topic) + "&QuestionID-2=A").status, 200);
    // One stored post, plus the new id and two posts without an id, each stored, make 4.
    EXPECT_EQ(StoredPosts(), 4);
    // An id another respondent sent names nothing of theirs: it is stored as a post of its own.
    EXPECT_EQ(Post("/PostQuestionnaire",
                   "TopicID=2&TopicIndex=11&QuestionID-2=B&SubmissionID=" + std::string(Submission))
                  .status,
              200);
    EXPECT_EQ(StoredPosts(), 5);
}

TEST_F(PostRefusalTest, APostWaitsForAWriteLockAnotherProgramHoldsAndFailsOnlyPastTheWait) {
    // A second connection to the same database file, opened with the same key.
    core::TSqliteConnection other(database.Location().path, 1000, testsupport::TestKey);
    // Takes the write lock on the calling thread and returns a thread that commits after hold; the
    // caller must join it.
    auto holdWriteLock = [&other](std::chrono::milliseconds hold) {
        other.Execute("BEGIN IMMEDIATE;");
        return std::thread([&other, hold] {
            std::this_thread::sleep_for(hold);
            other.Execute("COMMIT;");
        });
    };
    const std::string post = std::string(Topic) + "&QuestionID-2=A&SubmissionID=" + Submission;

    // A 5 second hold; the post waits for the lock and is stored, after at least 4.5 seconds.
    std::thread holder = holdWriteLock(std::chrono::milliseconds(5000));
    const auto start = std::chrono::steady_clock::now();
    const auto waited = SlowPost(post);
    const auto took = std::chrono::steady_clock::now() - start;
    holder.join();
    EXPECT_EQ(waited.status, 200) << Utf8(waited);
    EXPECT_GE(took, std::chrono::milliseconds(4500)) << "it waited for the lock, far past the busy time-out";
    EXPECT_EQ(StoredPosts(), 1);

    // A write wait of 1.5 seconds is shorter than the 3 second hold, so this post gives up with a
    // 503.
    service->Engine().Database().GroupCommit().SetWriteWait(std::chrono::milliseconds(1500));
    holder = holdWriteLock(std::chrono::milliseconds(3000));
    const std::string second = std::string(Topic) + "&QuestionID-2=B&SubmissionID=" + std::string(32, 'a');
    const auto refused = SlowPost(second);
    holder.join();
    EXPECT_EQ(refused.status, 503);
    // Retry-After tells the browser to wait 5 seconds before it tries again.
    EXPECT_EQ(refused.Header("Retry-After"), "5");
    ExpectRefusalPage(refused, "数据库正忙，您的答案没有保存。");
    EXPECT_NE(Utf8(refused).find("value=\"重新提交\""), std::string::npos);
    EXPECT_NE(Utf8(refused).find("name=\"SubmissionID\" value=\"" + std::string(32, 'a') + "\""),
              std::string::npos)
        << "sending again sends the same submission";
    EXPECT_EQ(StoredPosts(), 1);
    EXPECT_NE(database.LogText().find("A post could not be stored: "), std::string::npos);
    // Once the lock is released, the same submission is stored, bringing the count to 2.
    EXPECT_EQ(Post("/PostQuestionnaire", second).status, 200);
    EXPECT_EQ(StoredPosts(), 2);
}

TEST_F(PostRefusalTest, AFullDiskIsA503AndTheNextPostAfterItIsStored) {
    auto& connection = database.Db().Connection();
    // Capping max_page_count at the current size makes SQLite refuse any write that needs a new
    // page.
    const std::int64_t pages = connection.GetTableInt("PRAGMA page_count;");
    connection.GetTable("PRAGMA max_page_count = " + std::to_string(pages) + ";");
    // 6000 characters of text need new pages, so the post fails as if the disk were full.
    const std::string post = std::string(Topic) +
                             "&QuestionID-2=A&SpecialAnswer-1=" + std::string(6000, 'x') +
                             "&SubmissionID=" + Submission;
    const auto refused = Post("/PostQuestionnaire", post);
    EXPECT_EQ(refused.status, 503);
    ExpectRefusalPage(refused, "服务器的磁盘已满，您的答案没有保存。");
    EXPECT_EQ(StoredPosts(), 0);
    // The cap is raised again, and the same post, with the same submission id, is now stored.
    connection.GetTable("PRAGMA max_page_count = 1073741823;");
    EXPECT_EQ(Post("/PostQuestionnaire", post).status, 200);
    EXPECT_EQ(StoredPosts(), 1);
}

TEST_F(PostRefusalTest, ClosedAndLoginOnlyTopicsRefuseWith403AndKeepTheDraft) {
    // Topic 12 needs a login; the refusal keeps the draft like the others.
    const auto login = Post("/PostQuestionnaire", "TopicID=12&TopicIndex=1&QuestionID-2=A");
    EXPECT_EQ(login.status, 403);
    EXPECT_NE(Utf8(login).find("此问卷需要登录后作答"), std::string::npos);
    EXPECT_NE(Utf8(login).find("id=\"PostRefused\""), std::string::npos);
    // The login page it leads to says why, and the login comes back to the topic by its number.
    const auto loginPage = Get("/Login.htm", testsupport::CookieOf(login));
    EXPECT_NE(Utf8(loginPage).find("此问卷需要登录后作答"), std::string::npos);
    EXPECT_EQ(Utf8(Get("/Login.htm")).find("此问卷需要登录后作答"), std::string::npos);

    // A login that timed out leaves no draft owner behind for the next visitor of the browser.
    EXPECT_EQ(testsupport::CookieOf(Get("/Topics.htm", "QNUSER=5"), "QNUSER="), "QNUSER=");

    // Only the database is changed, not the cached list, so the post is checked against the
    // topic's current Active flag.
    database.Db().Connection().Execute("UPDATE Topic SET Active = 0 WHERE TopicID = 1;");
    const auto stopped = Post("/PostQuestionnaire", std::string(Topic) + "&QuestionID-2=A");
    EXPECT_EQ(stopped.status, 403);
    ExpectRefusalPage(stopped, "此问卷已停止作答");
    EXPECT_EQ(StoredPosts(), 0);
}

TEST_F(PostRefusalTest, EveryStatusIsAPageOfTheSite) {
    HttpTestClient raw(port);
    const struct {
        const char* name;
        testsupport::HttpTestResponse response;
        int status;
        const char* title;
    } cases[] = {
        {"missing file", Get("/nope.htm"), 404, "HTTP 404 - 未找到文件"},
        {"topic address that is no number", Get("/Topic-1e2.htm"), 404, "HTTP 404 - 未找到文件"},
        {"topic number past the list", Get("/Topic-99999999999999999999.htm"), 404, "HTTP 404 - 未找到文件"},
        {"topic id that is not served", Get("/Topic.htm?TopicID=999"), 404, "HTTP 404 - 未找到文件"},
        {"answers by GET", Get("/PostQuestionnaire"), 405, "不支持的请求方式"},
        {"request line too long", Get("/" + std::string(9000, 'a') + ".htm"), 414, "网址太长"},
        {"post from another site",
         Post("/Login.htm", "UserName=a&Password=b", "", "Origin: http://elsewhere.example\r\n"), 403,
         "禁止访问"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.response.status, c.status);
        const std::string page = Utf8(c.response);
        // Every error page starts with a doctype, has the site's language and viewport, repeats
        // its title as a heading, and links to the topic list.
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << page.substr(0, 200);
        EXPECT_NE(page.find("<html lang=\"zh-CN\">"), std::string::npos);
        EXPECT_NE(page.find("name=\"viewport\""), std::string::npos);
        EXPECT_NE(page.find("<title>" + std::string(c.title) + " - 墨禾在线问卷</title>"), std::string::npos);
        EXPECT_NE(page.find("<h2>" + std::string(c.title) + "</h2>"), std::string::npos);
        EXPECT_NE(page.find("href=\"Topics.htm\""), std::string::npos) << "a way back to the topic list";
        // Error pages are sent as GB2312, like the rest of the site.
        EXPECT_EQ(c.response.Header("Content-Type"), "text/html; charset=gb2312");
    }
}

}  // namespace
