// The service as an attacker tries it: posts that name one topic and store under another, chosen
// addresses, answers by GET or from another site, oversized posts.

#include <gtest/gtest.h>

#include "tests/support/WebServiceFixture.h"

using testsupport::CookieOf;
using testsupport::Form;
using testsupport::HttpTestClient;
using testsupport::Utf8;
using WebAttackTest = testsupport::WebServiceFixture;

namespace {

std::int64_t StoredPosts(testsupport::TestDatabase& database) {
    return database.Db().QueryInt("SELECT count(*) FROM JoinUser;");
}

}  // namespace

TEST_F(WebAttackTest, AccessIsCheckedOnTheTopicThatIsStored) {
    // Index 0 is the anonymous demo topic, TopicID 12 the verified topic at index 1. The topic that
    // the first "TopicID" in any spelling names is the one checked and stored; "TopicIndex" shifts
    // whenever a topic is published and is not looked at.
    for (const char* post : {"TopicID=12&TopicIndex=0&QuestionID-1=A", "topicid=12&TopicIndex=0&TopicID=1",
                             "TOPICID=12&TopicIndex=0"}) {
        const auto response = Post("/PostQuestionnaire", post);
        EXPECT_EQ(response.status, 403) << post;
        EXPECT_EQ(CookieOf(response), "QNRETURN=Topic.htm?TopicID=12") << post;
        EXPECT_NE(Utf8(response).find("此问卷需要登录后作答"), std::string::npos) << post;
    }
    EXPECT_EQ(StoredPosts(database), 0);
    // The anonymous topic's post is stored whatever index it came from; logged in, the verified one.
    EXPECT_EQ(Post("/PostQuestionnaire", "TopicID=1&TopicIndex=2&QuestionID-1=A").status, 200);
    EXPECT_EQ(Post("/PostQuestionnaire", "TopicID=12&TopicIndex=1&QuestionID-1=A", LogIn()).status, 200);
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM JoinUser WHERE TopicID = 12 AND UserID = 1;"), 1);
    EXPECT_EQ(StoredPosts(database), 2);
}

TEST_F(WebAttackTest, StoredAddressIsThePeersWhateverTheBrowserSent) {
    for (const char* spoof : {"ip=6.6.6.6", "Ip=6.6.6.6&IP=7.7.7.7", "iP=6.6.6.6&ip=7.7.7.7", "IP=6.6.6.6"}) {
        EXPECT_EQ(
            Post("/PostQuestionnaire", std::string(spoof) + "&TopicID=1&TopicIndex=0&QuestionID-1=A").status,
            200);
    }
    auto rows = database.Db().Query("SELECT IP FROM UserEvaluation;");
    ASSERT_EQ(rows->RowCount(), 4);
    for (; !rows->Eof(); rows->Next()) {
        EXPECT_EQ(rows->FieldAsString("IP"), "127.0.0.1");
    }
}

TEST_F(WebAttackTest, AnswersOnlyByPost) {
    for (const char* method : {"GET", "HEAD"}) {
        HttpTestClient client(port);
        const auto response =
            client.Request(method, "/PostQuestionnaire?TopicID=1&TopicIndex=0&QuestionID-1=A");
        EXPECT_EQ(response.status, 405) << method;
        EXPECT_EQ(response.Header("Allow"), "POST") << method;
    }
    EXPECT_EQ(StoredPosts(database), 0);
}

TEST_F(WebAttackTest, PostsFromAnotherSiteAreRefused) {
    const std::string answers = "TopicID=1&TopicIndex=0&QuestionID-1=A";
    const std::string login = Form({{"UserName", "张三"}, {"Password", "secret1"}});
    for (const char* headers :
         {"Origin: http://evil.example\r\n", "Origin: null\r\n", "Origin: http://127.0.0.1:1\r\n",
          "Sec-Fetch-Site: cross-site\r\n", "Sec-Fetch-Site: same-site\r\nOrigin: http://127.0.0.1\r\n"}) {
        EXPECT_EQ(Post("/PostQuestionnaire", answers, "", headers).status, 403) << headers;
        const auto refusedLogin = Post("/Login.htm", login, "", headers);
        EXPECT_EQ(refusedLogin.status, 403) << headers;
        EXPECT_FALSE(refusedLogin.HasHeader("Set-Cookie")) << headers;
        EXPECT_EQ(
            Post("/Register.htm",
                 Form({{"UserName", "王五"}, {"Password", "abcdef"}, {"Password2", "abcdef"}}), "", headers)
                .status,
            403)
            << headers;
    }
    EXPECT_EQ(StoredPosts(database), 0);
    // Our own pages' posts as browsers send them, with the headers or without.
    for (const char* headers : {"", "Origin: http://127.0.0.1\r\n", "Origin: http://127.0.0.1:80\r\n",
                                "Sec-Fetch-Site: same-origin\r\nOrigin: http://127.0.0.1\r\n"}) {
        EXPECT_EQ(Post("/PostQuestionnaire", answers, "", headers).status, 200) << headers;
        EXPECT_EQ(Post("/Login.htm", login, "", headers).status, 302) << headers;
    }
    EXPECT_EQ(StoredPosts(database), 4);
}

TEST_F(WebAttackTest, OversizedPostsAreNotStoredAsSent) {
    const std::string topic = "TopicID=1&TopicIndex=0";
    std::string manyValues = topic;
    for (int i = 0; i < 20000; ++i) {
        manyValues += "&QuestionID-3=A";
    }
    EXPECT_EQ(Post("/PostQuestionnaire", manyValues).status, 400);
    // Question 3 has four options; question 2 takes one letter per value.
    for (const std::string& refused :
         {topic + "&QuestionID-3=A&QuestionID-3=B&QuestionID-3=C&QuestionID-3=D"
                  "&QuestionID-3=A",
          topic + "&QuestionID-2=AB", topic + "&QuestionID-2=" + Form({{"x", "甲"}}).substr(2)}) {
        const auto response = Post("/PostQuestionnaire", refused);
        EXPECT_EQ(response.status, 400) << refused.substr(0, 80);
        EXPECT_EQ(Utf8(response).find("您的答案："), std::string::npos) << refused.substr(0, 80);
    }
    EXPECT_EQ(StoredPosts(database), 0);

    // A long free text is cut.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Post("/PostQuestionnaire", topic + "&QuestionID-2=C&QuestionID-1=A&SpecialAnswer-1=" + longText)
                  .status,
              200);
    auto row = database.Db().Query("SELECT Answer, SpecialAnswer, QuestionScore FROM UserEvaluation;");
    ASSERT_EQ(row->RowCount(), 1);
    EXPECT_EQ(row->FieldAsString("Answer"), "A`C``");
    EXPECT_EQ(row->FieldAsString("QuestionScore"), "0`0`0`0");
    EXPECT_EQ(row->FieldAsString("SpecialAnswer"), std::string(4000, 'x') + "```");
}

TEST_F(WebAttackTest, PasswordGuessingIsSlowedThenLockedOutAndLogged) {
    auto login = [&](const std::string& name, const std::string& password) {
        return Post("/Login.htm", Form({{"UserName", name}, {"Password", password}}));
    };
    const std::string tooMany = "登录失败次数过多";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Utf8(login("张三", "wrong-guess")).find(tooMany), std::string::npos) << i;
    }
    // The fourth try must wait, even with the right password; after the wait it works.
    EXPECT_NE(Utf8(login("张三", "secret1")).find(tooMany), std::string::npos);
    clock.Advance(1);
    EXPECT_EQ(login("张三", "secret1").status, 302);

    // Ten failures lock the account for a quarter of an hour, whatever the waits in between.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(60);
        login("张三", "wrong-guess");
    }
    clock.Advance(14 * 60);
    EXPECT_NE(Utf8(login("张三", "secret1")).find(tooMany), std::string::npos);
    clock.Advance(60);
    EXPECT_EQ(login("张三", "secret1").status, 302);

    // Others behind the same address failing many times (a classroom) hold nobody else up.
    for (int i = 0; i < 20; ++i) {
        login("name" + std::to_string(i), "wrong-guess");
        login("name" + std::to_string(i), "wrong-guess");
    }
    EXPECT_EQ(login("张三", "secret1").status, 302);

    const std::string log = database.LogText();
    EXPECT_NE(log.find("Failed login for user name \"张三\" from 127.0.0.1"), std::string::npos) << log;
    EXPECT_NE(log.find("Login throttled for user name \"张三\" from 127.0.0.1"), std::string::npos) << log;
    EXPECT_NE(log.find("\"name19\""), std::string::npos);
    EXPECT_EQ(log.find("wrong-guess"), std::string::npos);
}

TEST_F(WebAttackTest, LookAlikeUserNamesAreRefused) {
    auto registerName = [&](const std::string& formName) {
        return Utf8(Post("/Register.htm", "UserName=" + formName + "&Password=abcdef&Password2=abcdef"));
    };
    EXPECT_EQ(
        Post("/Register.htm", Form({{"UserName", "Alice"}, {"Password", "abcdef"}, {"Password2", "abcdef"}}))
            .status,
        302);
    const std::string badCharacters = "用户名不能含有控制字符，首尾也不能有空格。";
    const std::string taken = "用户名已被注册，请换一个。";
    const struct {
        std::string formName;
        const std::string& message;
    } cases[] = {
        {"a%01b", badCharacters},
        {"a%00b", badCharacters},
        {"a%7Fb", badCharacters},
        {"a%09b", badCharacters},
        {"+Bob", badCharacters},
        {"Bob+", badCharacters},
        {"Bob%A1%A1", badCharacters},  // a trailing ideographic blank (GBK A1 A1)
        {"alice", taken},
        {"ALICE", taken},
    };
    for (const auto& c : cases) {
        EXPECT_NE(registerName(c.formName).find(c.message), std::string::npos) << c.formName;
    }
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM User;"), 2);
}

TEST_F(WebAttackTest, TopicListEscapesThePicturePath) {
    service->Stop();
    database.Db().Connection().Execute(
        "UPDATE Topic SET IntroImage = 'a.gif\";</script><script>alert(1)</script>' WHERE TopicID = 1;");
    StartService();
    const std::string page = Utf8(Get("/"));
    EXPECT_EQ(page.find("</script><script>alert(1)"), std::string::npos);
    EXPECT_NE(page.find("IntroImages[0]=\"a.gif\\\";<\\/script><script>alert(1)<\\/script>\";"),
              std::string::npos);
}

TEST_F(WebAttackTest, CharactersBrowsersSendBeyondTheGbkTableAreKept) {
    // A8 BF and FE 50 are GB18030 characters GBK lacks, AA A1 is user-defined, 80 the euro sign.
    const auto response =
        Post("/PostQuestionnaire",
             "TopicID=1&TopicIndex=0&QuestionID-2=A&SpecialAnswer-1=%A8%BF%FE%50%AA%A1%80%D6%D0");
    EXPECT_EQ(response.status, 200);
    EXPECT_NE(Utf8(response).find("您的答案"), std::string::npos);
    EXPECT_EQ(database.Db().QueryString("SELECT SpecialAnswer FROM UserEvaluation;"),
              "&#505;&#11905;&#57344;€中```");

    const auto unreadablePath = Get("/%FF%FF.htm");
    EXPECT_EQ(unreadablePath.status, 404);
    EXPECT_NE(Utf8(unreadablePath).find("HTTP 404 - 未找到文件"), std::string::npos);
}

TEST_F(WebAttackTest, UnreadableTopicDateFailsOnlyItsListPage) {
    service->Stop();
    // An empty date sorts last: topic 5 stands on list page 2.
    database.Db().Connection().Execute("UPDATE Topic SET CreateDate = '' WHERE TopicID = 5;");
    StartService();
    EXPECT_EQ(Get("/").status, 200);
    EXPECT_EQ(Get("/Topics.htm?PageIndex=2").status, 500);
    EXPECT_EQ(Get("/Topic-11.htm").status, 200);
    const std::string log = database.LogText();
    const auto named = log.find("Topic 5 \"话题5\"");
    EXPECT_NE(named, std::string::npos) << log;
    EXPECT_EQ(log.find("Topic 5 \"话题5\"", named + 1), std::string::npos) << "named once";
}
