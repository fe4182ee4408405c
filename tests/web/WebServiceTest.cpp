// The whole service through HTTP on the loopback address: routes, access to verified topics,
// posts, files, the user pages and sessions.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/AsciiText.h"
#include "core/Gbk.h"
#include "core/PasswordHash.h"
#include "core/ServiceAddressFile.h"
#include "tests/support/PageEngineFixture.h"
#include "tests/support/WebServiceFixture.h"

using testsupport::CookieOf;
using testsupport::Form;
using testsupport::HttpTestClient;
using testsupport::HttpTestResponse;
using testsupport::SessionCookieOf;
using testsupport::Utf8;
using WebServiceTest = testsupport::WebServiceFixture;

// Both / and every case spelling of topics.htm answer with the list. A PageIndex of 0 or one that
// is not a number falls back to page 1, one beyond the last page is clamped to it (the fixture's
// topics fill two pages, so 99 gives 2), and the #顶部导航# placeholder must be filled.
TEST_F(WebServiceTest, TopicListAnswersEverySpellingAndClampsThePage) {
    struct Case {
        const char* target;
        const char* page;
    } cases[] = {
        {"/", "PageIndex=1;"},
        {"/Topics.htm", "PageIndex=1;"},
        {"/TOPICS.HTM", "PageIndex=1;"},
        {"/topics.htm?PageIndex=0", "PageIndex=1;"},
        {"/topics.htm?PageIndex=abc", "PageIndex=1;"},
        {"/topics.htm?PageIndex=2", "PageIndex=2;"},
        {"/topics.htm?PageIndex=99", "PageIndex=2;"},
    };
    for (const Case& c : cases) {
        const auto response = Get(c.target);
        EXPECT_EQ(response.status, 200) << c.target;
        EXPECT_NE(Utf8(response).find(c.page), std::string::npos) << c.target;
        EXPECT_NE(Utf8(response).find("【墨禾问卷在线】 v1.2"), std::string::npos) << c.target;
        EXPECT_EQ(Utf8(response).find("#顶部导航#"), std::string::npos) << c.target;
    }
    // A number that is not a whole number fails its conversion: status 500 with the reason.
    const auto fraction = Get("/topics.htm?PageIndex=1.5");
    EXPECT_EQ(fraction.status, 500);
    // The body carries the text that failed to convert.
    EXPECT_NE(fraction.body.find("1.5"), std::string::npos);
}

// While running, the service writes its address and bound port to a file in the data folder,
// readable and writable by the owner alone; Stop takes the address away, and a symbolic link left
// at that path is not followed when the file is written again.
TEST_F(WebServiceTest, LeavesItsAddressInTheFolderWhileItRuns) {
    const std::string path = database.Folder().Paths().ServiceAddressPath();
    const auto shown = core::ReadServiceAddress(path);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->ip, "127.0.0.1");
    EXPECT_EQ(shown->port, port);
    // Masking with perms::all drops the set-user, set-group and sticky bits, leaving exactly owner
    // read and write.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(service->Stop());
    // After Stop the file no longer yields an address.
    EXPECT_FALSE(core::ReadServiceAddress(path).has_value());
    // Never written through a link put in its place.
    const std::string target = database.Folder().Folder() + "elsewhere";
    // The link points at a file that does not exist yet; had the service written through it, that
    // file would now exist.
    std::filesystem::create_symlink(target, path);
    StartService();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(core::ReadServiceAddress(path).has_value());
}

// Topic-N.htm and .html take the topic's place in the list: index 3 is TopicID 10.
TEST_F(WebServiceTest, TopicPagesByIndexAndRefusedIndexes) {
    const auto third = Get("/Topic-3.html");
    EXPECT_EQ(third.status, 200);
    EXPECT_NE(Utf8(third).find("name=\"TopicID\" value=\"10\""), std::string::npos);
    EXPECT_NE(Utf8(third).find("PostQuestionnaire"), std::string::npos);
    // A wrong index is a page not found, and a logged-in visitor stays logged in.
    const std::string cookie = LogIn();
    // topic-12 is refused even though TopicID 12 exists, because the number is an index and not a
    // key; 1e2 is not read as 100, and the 20-digit value exceeds a 64-bit integer.
    for (const char* target : {"/topic-.htm", "/topic-x.htm", "/topic--1.htm", "/topic-12.htm",
                               "/Topic-1e2.htm", "/Topic-99999999999999999999.htm"}) {
        const auto refused = Get(target, cookie);
        EXPECT_EQ(refused.status, 404) << target;
        EXPECT_NE(Utf8(refused).find("HTTP 404 - 未找到文件"), std::string::npos) << target;
        EXPECT_FALSE(refused.HasHeader("Location")) << target;
    }
    // The same cookie still opens the verified topic, so the refusals did not end the session.
    EXPECT_EQ(Get("/Topic-1.htm", cookie).status, 200);
}

// A verified topic without login redirects to Login.htm, remembers the page in an HttpOnly
// QNRETURN cookie that names the TopicID, not the index, and sends no answer form.
TEST_F(WebServiceTest, VerifiedTopicAsksForLoginAndOpensAfterIt) {
    const auto refused = Get("/Topic-1.htm");
    EXPECT_EQ(refused.status, 302);
    EXPECT_EQ(refused.Header("Location"), "Login.htm");
    // The page to return to is remembered in a cookie; being asked to log in makes no session.
    EXPECT_EQ(SessionCookieOf(refused), "");
    EXPECT_EQ(sessions->Count(), 0u);
    EXPECT_EQ(CookieOf(refused), "QNRETURN=Topic.htm?TopicID=12");
    EXPECT_NE(refused.Header("Set-Cookie").find("HttpOnly"), std::string::npos);
    EXPECT_EQ(Utf8(refused).find("PostQuestionnaire"), std::string::npos);

    // Sending the QNRETURN cookie with the login sends the user back to that topic, and the
    // response clears the cookie.
    const auto login =
        Post("/Login.htm", Form({{"UserName", "张三"}, {"Password", "secret1"}}), CookieOf(refused));
    EXPECT_EQ(login.status, 302);
    EXPECT_EQ(login.Header("Location"), "Topic.htm?TopicID=12");
    // CookieOf with the prefix picks the Set-Cookie for QNRETURN; an empty value means it was
    // cleared.
    EXPECT_EQ(CookieOf(login, "QNRETURN="), "QNRETURN=") << "the return page is forgotten";
    const std::string cookie = SessionCookieOf(login);
    const auto opened = Get("/Topic-1.htm", cookie);
    EXPECT_EQ(opened.status, 200);
    EXPECT_NE(Utf8(opened).find("Logout.htm"), std::string::npos)
        << "a logged-in page shows the user navigation";
}

// A wrong password and an unknown user get the same page once the echoed name is swapped, status
// 200 and no cookie, so the answer does not tell whether the name exists.
TEST_F(WebServiceTest, WrongUserAndWrongPasswordGetTheSameAnswer) {
    const auto wrongPassword = Post("/Login.htm", Form({{"UserName", "张三"}, {"Password", "secret2"}}));
    const auto wrongUser = Post("/Login.htm", Form({{"UserName", "李四"}, {"Password", "secret1"}}));
    EXPECT_EQ(wrongPassword.status, 200);
    // The same but for the name typed, which the form keeps.
    std::string shown = Utf8(wrongPassword);
    core::ReplaceAll(shown, "value=\"张三\"", "value=\"李四\"");
    EXPECT_EQ(shown, Utf8(wrongUser));
    EXPECT_NE(Utf8(wrongUser).find("value=\"李四\""), std::string::npos);
    EXPECT_NE(Utf8(wrongUser).find("用户名或密码错误。"), std::string::npos);
    EXPECT_FALSE(wrongUser.HasHeader("Set-Cookie"));
}

// A request 899 idle seconds after the last one still works; after 901 more idle seconds the next
// one is sent to Login.htm.
TEST_F(WebServiceTest, SessionTimesOutAfterFifteenIdleMinutes) {
    const std::string cookie = LogIn();
    EXPECT_EQ(Get("/Topic-1.htm", cookie).status, 200);
    clock.Advance(899);
    EXPECT_EQ(Get("/Topic-1.htm", cookie).status, 200);
    clock.Advance(901);
    const auto expired = Get("/Topic-1.htm", cookie);
    EXPECT_EQ(expired.status, 302);
    EXPECT_EQ(expired.Header("Location"), "Login.htm");
}

TEST_F(WebServiceTest, PostStoresThePeersAddressAndLoggedInUser) {
    // An empty post names no topic and is sent to Topics.htm.
    EXPECT_EQ(Post("/PostQuestionnaire", "").status, 302);
    EXPECT_EQ(Post("/PostQuestionnaire", "").Header("Location"), "Topics.htm");
    // The form's IP field is ignored in favour of the connection's peer address. The two
    // QuestionID-3 values make a multiple choice. Form encodes the free text, and substr(2) drops
    // its leading "x=".
    const std::string answers =
        "TopicID=1&TopicIndex=0&IP=6.6.6.6&QuestionID-1=B&QuestionID-2=A&QuestionID-3=A"
        "&QuestionID-3=C&QuestionID-4=B&SpecialAnswer-1=" +
        Form({{"x", "你好`世界"}}).substr(2);
    const auto anonymous = Post("/PostQuestionnaire", answers);
    EXPECT_EQ(anonymous.status, 200);
    EXPECT_NE(Utf8(anonymous).find("38"), std::string::npos) << Utf8(anonymous);
    // The path is matched regardless of case; the same answers posted logged in store UserID 1,
    // while the anonymous post stores 0.
    const auto logged = Post("/postquestionnaire", answers, LogIn());
    EXPECT_EQ(logged.status, 200) << Utf8(logged);
    auto rows = database.Db().Query(
        "SELECT j.UserID, e.IP, e.Score, e.Answer, e.SpecialAnswer FROM JoinUser j JOIN UserEvaluation e ON "
        "e.JoinUserID = j.JoinUserID ORDER BY j.JoinUserID;");
    ASSERT_EQ(rows->RowCount(), 2);
    EXPECT_EQ(rows->FieldAsString("UserID"), "0");
    EXPECT_EQ(rows->FieldAsString("IP"), "127.0.0.1");
    EXPECT_EQ(rows->FieldAsString("Score"), "38");
    // Answers are joined by backquotes in question order, a multiple answer's letters by commas:
    // B, A, A,C, B.
    EXPECT_EQ(rows->FieldAsString("Answer"), "B`A`A,C`B");
    // A backquote typed in the free text becomes a space, since backquotes separate the four
    // questions' free texts; the other three are empty, hence the three trailing backquotes.
    EXPECT_EQ(rows->FieldAsString("SpecialAnswer"), "你好 世界```");
    rows->Next();
    EXPECT_EQ(rows->FieldAsString("UserID"), "1");
}

// A form body as the pages' forms send it now: UTF-8, with the "_charset_" the browser fills in.
std::string Utf8Form(const std::vector<std::pair<std::string, std::string>>& fields) {
    // Field names are added as they are; only the values are percent-encoded.
    std::string body = "_charset_=UTF-8";
    for (const auto& [name, value] : fields) {
        body += '&' + name + '=';
        // Every byte that is not an ASCII letter or digit in the default C locale is
        // percent-encoded, space included, so UTF-8 goes out byte by byte: 李 is E6 9D 8E and
        // becomes %E6%9D%8E.
        for (const unsigned char c : value) {
            static const char hex[] = "0123456789ABCDEF";
            if (std::isalnum(c) != 0) {
                body += static_cast<char>(c);
            } else {
                body += '%';
                // High nibble first, then low: 0xE6 gives 'E' then '6'.
                body += hex[c >> 4];
                body += hex[c & 15];
            }
        }
    }
    return body;
}

// Free text from a GBK form, which sends characters GBK lacks as numeric references, and from a
// UTF-8 form, which sends the characters themselves, must be stored and shown alike, while typed
// text that looks like a reference stays text.
TEST_F(WebServiceTest, TypedTextIsStoredAndShownAsTypedFromUtf8AndFromOlderGbkForms) {
    // A GBK page's form sends what GBK lacks as references; the UTF-8 form sends the characters.
    const std::string answers =
        "TopicID=1&TopicIndex=0&QuestionID-1=B&QuestionID-2=A&QuestionID-3=A&QuestionID-4=B";
    // Form sends the reference &#128512; the way a GBK page's form would, and the typed ampersand
    // as a plain &.
    const auto fromGbk =
        Post("/PostQuestionnaire", answers + "&" + Form({{"SpecialAnswer-1", "李&#128512; A&B"}}));
    EXPECT_EQ(fromGbk.status, 200);
    const auto fromUtf8 = Post("/PostQuestionnaire", Utf8Form({{"TopicID", "1"},
                                                               {"TopicIndex", "0"},
                                                               {"QuestionID-1", "B"},
                                                               {"QuestionID-2", "A"},
                                                               {"QuestionID-3", "A"},
                                                               {"QuestionID-4", "B"},
                                                               {"SpecialAnswer-1", "李😀 &#128512; 𠮷"}}));
    EXPECT_EQ(fromUtf8.status, 200) << Utf8(fromUtf8);
    // The page goes out GBK: the characters as references of the page, a typed reference escaped.
    EXPECT_NE(Utf8(fromGbk).find("李&#128512; A&amp;B"), std::string::npos) << Utf8(fromGbk);
    // 😀 is U+1F600, which is 128512, and 𠮷 is U+20BB7, which is 131072 + 2999 = 134071; the typed
    // "&#128512;" shows as &amp;#128512;, not as the emoji.
    EXPECT_NE(Utf8(fromUtf8).find("李&#128512; &amp;#128512; &#134071;"), std::string::npos)
        << Utf8(fromUtf8);
    auto rows = database.Db().Query("SELECT SpecialAnswer FROM UserEvaluation ORDER BY UserEvaluationID;");
    ASSERT_EQ(rows->RowCount(), 2);
    // A typed & is stored as the reference &#38;, which keeps it apart from the &#128512; that
    // stands for the emoji.
    EXPECT_EQ(rows->FieldAsString(0), "李&#128512; A&#38;B```");
    rows->Next();
    EXPECT_EQ(rows->FieldAsString(0), "李&#128512; &#38;#128512; &#134071;```");

    // One account, whichever form: 李😀 registered through UTF-8 logs in through an older GBK form.
    const auto created = Post("/Register.htm", Utf8Form({{"UserName", "李😀"},
                                                         {"Password", "密码😀pw12"},
                                                         {"Password2", "密码😀pw12"},
                                                         {"Name", "김민준™"}}));
    ASSERT_EQ(created.status, 302) << Utf8(created);
    // Characters GBK lacks in the other fields are stored as references too.
    EXPECT_EQ(database.Db().QueryString("SELECT Name FROM User WHERE Username = '李&#128512;';"),
              "&#44608;&#48124;&#51456;&#8482;");
    const std::string info = Utf8(Get("/UserInfo.htm", SessionCookieOf(created)));
    EXPECT_NE(info.find("李&#128512;"), std::string::npos) << info;
    // No reference is escaped a second time on the info page.
    EXPECT_EQ(info.find("&amp;#"), std::string::npos) << info;
    // The older GBK form sends the emoji as a reference, which logs into the account made through
    // UTF-8, password included.
    EXPECT_EQ(
        Post("/Login.htm", Form({{"UserName", "李&#128512;"}, {"Password", "密码&#128512;pw12"}})).status,
        302);
    // The typed text of the reference is another name.
    EXPECT_EQ(Post("/Login.htm", Utf8Form({{"UserName", "李&#128512;"}, {"Password", "密码😀pw12"}})).status,
              200);
    // That typed text registers as an account of its own, and its info page shows the ampersand
    // escaped.
    const auto literal =
        Post("/Register.htm",
             Utf8Form({{"UserName", "李&#128512;"}, {"Password", "abcdef"}, {"Password2", "abcdef"}}));
    ASSERT_EQ(literal.status, 302) << Utf8(literal);
    EXPECT_NE(Utf8(Get("/UserInfo.htm", SessionCookieOf(literal))).find("李&amp;#128512;"),
              std::string::npos);
}

TEST_F(WebServiceTest, AccountsFromOlderBuildsKeepTheirNamesAndPasswords) {
    // Older builds stored a typed "&" as it was, and a password with a character GBK lacks as the
    // GBK form sent it, with references.
    ASSERT_TRUE(database.Db().ExecInTransaction(
        "INSERT INTO User (Username, Password, CreateDate) VALUES ('A&B', ?, '2013-01-01 00:00:00'), "
        "('李&#128512;', ?, '2013-01-01 00:00:00');",
        {core::HashPassword("abcdef"), core::HashPassword("&#128512;pw")}));
    // The raw & stored by older builds matches when either form sends A&B.
    EXPECT_EQ(Post("/Login.htm", Utf8Form({{"UserName", "A&B"}, {"Password", "abcdef"}})).status, 302);
    EXPECT_EQ(Post("/Login.htm", Form({{"UserName", "A&B"}, {"Password", "abcdef"}})).status, 302);
    // 😀pw typed through UTF-8 matches the stored hash of "&#128512;pw".
    EXPECT_EQ(Post("/Login.htm", Utf8Form({{"UserName", "李😀"}, {"Password", "😀pw"}})).status, 302);
    // The same reference typed as text does not match it.
    EXPECT_EQ(Post("/Login.htm", Utf8Form({{"UserName", "李&#128512;"}, {"Password", "&#128512;pw"}})).status,
              200);
    // a&b counts as taken by A&B, names comparing regardless of letter case.
    const auto taken = Post("/Register.htm",
                            Utf8Form({{"UserName", "a&b"}, {"Password", "abcdef"}, {"Password2", "abcdef"}}));
    EXPECT_NE(Utf8(taken).find("用户名已被注册"), std::string::npos);
}

TEST_F(WebServiceTest, PostToAVerifiedTopicWithoutLoginStoresNothing) {
    const auto refused = Post("/PostQuestionnaire", "TopicID=12&TopicIndex=1&QuestionID-1=A");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM JoinUser;"), 0);
}

// Files are served with paths matched regardless of case and a Content-Type taken from the
// extension. A missing file gets the 404 page naming the decoded path with < and > escaped. For
// each climbing path only the absence of the text "outside the web folder" is checked, not the
// status.
TEST_F(WebServiceTest, FilesOfTheWebFolderAndNothingOutsideIt) {
    const auto picture = Get("/Template/Default/Home.gif");
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.Header("Content-Type"), "image/gif");
    EXPECT_EQ(picture.body, "GIF89a-home");
    EXPECT_EQ(Get("/template/default/home.gif").body, "GIF89a-home");
    const auto missing = Get("/nope%3Cx%3E.htm");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(Utf8(missing).find("HTTP 404 - 未找到文件"), std::string::npos);
    EXPECT_NE(Utf8(missing).find("“/nope&lt;x&gt;.htm”"), std::string::npos) << Utf8(missing);
    for (const char* climb : {"/../Database/secret.txt", "/%2e%2e/Database/secret.txt",
                              "/..%2fDatabase/secret.txt", "/Template/..\\..\\Database/secret.txt"}) {
        const auto response = Get(climb);
        EXPECT_EQ(response.body.find("outside the web folder"), std::string::npos) << climb;
    }
}

// Registration refuses a password mismatch and a taken name, then creates the user with a hash
// that VerifyPassword accepts, logs the user in through the response's session cookie, and shows
// fields with markup escaped.
TEST_F(WebServiceTest, RegistrationLogsTheNewUserInWithAHashedPassword) {
    const auto mismatch =
        Post("/Register.htm", Form({{"UserName", "王五"}, {"Password", "abcdef"}, {"Password2", "abcdeg"}}));
    EXPECT_NE(Utf8(mismatch).find("两次输入的密码不一致。"), std::string::npos);
    const auto taken =
        Post("/Register.htm", Form({{"UserName", "张三"}, {"Password", "abcdef"}, {"Password2", "abcdef"}}));
    EXPECT_NE(Utf8(taken).find("用户名已被注册"), std::string::npos);
    const auto created = Post("/Register.htm", Form({{"UserName", "王五"},
                                                     {"Password", "abcdef"},
                                                     {"Password2", "abcdef"},
                                                     {"Sex", "女"},
                                                     {"Name", "<b>王</b>"}}));
    EXPECT_EQ(created.status, 302);
    const std::string stored =
        database.Db().QueryString("SELECT Password FROM User WHERE Username = '王五';");
    EXPECT_TRUE(core::VerifyPassword("abcdef", stored));
    const auto info = Get("/UserInfo.htm", SessionCookieOf(created));
    EXPECT_EQ(info.status, 200);
    EXPECT_NE(Utf8(info).find("王五"), std::string::npos);
    EXPECT_NE(Utf8(info).find("&lt;b&gt;王&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(Utf8(Get("/Login.htm")).find("<a href=\"Register.htm\">注册新用户</a>"), std::string::npos)
        << "registration is open here: the login form links to it";
}

// Each field has its own limit, and the message names the field. Name counts characters, not
// bytes: eleven Chinese characters are refused and ten accepted. A 30000-character EMail is still
// read and answered with its message, while a 300000-byte form gets 413.
TEST_F(WebServiceTest, RegistrationKeepsEveryFieldWithinItsLengthAndNamesTheOneThatIsNot) {
    struct Case {
        const char* field;
        std::string value;
        const char* message;
    };
    const Case cases[] = {
        {"Name", "一二三四五六七八九十一", "姓名不能超过 10 个字符。"},
        {"Nickname", std::string(21, 'n'), "昵称不能超过 20 个字符。"},
        {"Unit", std::string(31, 'u'), "单位不能超过 30 个字符。"},
        {"EMail", std::string(30000, 'e'), "电子邮件不能超过 30 个字符。"},
        {"Phone", std::string(31, '1'), "电话不能超过 30 个字符。"},
        {"Password", std::string(129, 'p'), "密码不能超过 128 个字符。"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"UserName", "王五"}, {"Password", "abcdef"}, {"Password2", "abcdef"}};
        // For Password both copies carry the long value, so only the length, not a mismatch, is
        // reported.
        if (std::string(c.field) == "Password") {
            fields = {{"UserName", "王五"}, {"Password", c.value}, {"Password2", c.value}};
        } else {
            fields.emplace_back(c.field, c.value);
        }
        EXPECT_NE(Utf8(Post("/Register.htm", Form(fields))).find(c.message), std::string::npos) << c.field;
    }
    // A form far beyond what the page sends is not even read.
    EXPECT_EQ(Post("/Register.htm", Form({{"UserName", "王五"}, {"Note", std::string(300000, 'n')}})).status,
              413);
    // Still only 张三, the one user already there; none of the refused forms made an account.
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM User;"), 1);
    const auto atTheLimits = Post("/Register.htm", Form({{"UserName", "王五"},
                                                         {"Password", std::string(128, 'p')},
                                                         {"Password2", std::string(128, 'p')},
                                                         {"Name", "一二三四五六七八九十"},
                                                         {"EMail", std::string(30, 'e')}}));
    // Exactly at each limit the account is created.
    EXPECT_EQ(atTheLimits.status, 302);
}

// Ten registrations per address per hour: a refusal for a taken name does not use one of the ten,
// the eleventh is refused with status 200 and a log line naming the address, and an hour later it
// goes through.
TEST_F(WebServiceTest, AnAddressRegistersAtMostTenAccountsAnHour) {
    auto registerName = [&](const std::string& name) {
        return Post("/Register.htm",
                    Form({{"UserName", name}, {"Password", "abcdef"}, {"Password2", "abcdef"}}));
    };
    // A name already taken gives its place back.
    EXPECT_NE(Utf8(registerName("张三")).find("用户名已被注册"), std::string::npos);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(registerName("user" + std::to_string(i)).status, 302) << i;
    }
    const auto refused = registerName("user10");
    EXPECT_EQ(refused.status, 200);
    EXPECT_NE(Utf8(refused).find("同一地址每小时最多注册 10 个账号"), std::string::npos);
    // 11 users: 张三 plus the ten new ones.
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM User;"), 11);
    EXPECT_NE(database.LogText().find("Registration refused for 127.0.0.1"), std::string::npos);
    clock.Advance(60 * 60);
    EXPECT_EQ(registerName("user10").status, 302);
}

// Without login the info page redirects to Login.htm. The logged-in post becomes JoinUserID 1 and
// the anonymous one 2; the list links only the user's own, and the other one's answer page shows
// no score.
TEST_F(WebServiceTest, UserPagesShowOnlyTheUsersOwnAnswers) {
    EXPECT_EQ(Get("/UserInfo.htm").Header("Location"), "Login.htm");
    const std::string cookie = LogIn();
    Post("/PostQuestionnaire", "TopicID=1&TopicIndex=0&QuestionID-1=B&QuestionID-2=A", cookie);
    Post("/PostQuestionnaire", "TopicID=1&TopicIndex=0&QuestionID-1=C&QuestionID-2=B");
    const auto list = Get("/UserTopicInfo.htm", cookie);
    EXPECT_NE(Utf8(list).find("UserAnswerInfo.htm?JoinUserID=1"), std::string::npos);
    EXPECT_EQ(Utf8(list).find("JoinUserID=2"), std::string::npos);
    const auto own = Get("/UserAnswerInfo.htm?JoinUserID=1", cookie);
    EXPECT_NE(Utf8(own).find("您的得分"), std::string::npos);
    const auto foreign = Get("/UserAnswerInfo.htm?JoinUserID=2", cookie);
    EXPECT_EQ(Utf8(foreign).find("您的得分"), std::string::npos);
}

// A GET only shows a form whose button posts to Logout.htm; a post with a foreign Origin is
// refused with 403 and leaves the session, and a post from the service's own origin ends it and
// redirects to /.
TEST_F(WebServiceTest, LogoutTakesAPostFromOurOwnPages) {
    const std::string cookie = LogIn();
    // A link, a picture or a prefetch only shows the button.
    const auto asked = Get("/Logout.htm", cookie);
    EXPECT_EQ(asked.status, 200);
    EXPECT_NE(Utf8(asked).find("<form method=\"post\" action=\"Logout.htm\">"), std::string::npos);
    EXPECT_NE(Utf8(asked).find("退出登录</button>"), std::string::npos);
    EXPECT_EQ(Post("/Logout.htm", "", cookie, "Origin: http://evil.example\r\n").status, 403);
    EXPECT_EQ(Get("/Topic-1.htm", cookie).status, 200) << "still logged in";

    const auto loggedOut = Post("/Logout.htm", "", cookie, "Origin: http://127.0.0.1\r\n");
    EXPECT_EQ(loggedOut.Header("Location"), "/");
    EXPECT_EQ(Get("/Topic-1.htm", cookie).Header("Location"), "Login.htm");
}

TEST(WebServiceRegistration, CanBeSwitchedOff) {
    testsupport::TestDatabase database;
    const auto& paths = database.Folder().Paths();
    testsupport::WriteTemplateStore(
        paths.MiscDatabasePath(), testsupport::TestKey,
        testsupport::SiteTemplates(std::string(QN_SOURCE_DIR) + "/site/templates"));
    // allowRegistration false, and port 0 lets the system pick a free port, read back through
    // BoundPort; the template store is written first under the same key the service is given.
    web::TWebServiceOptions options;
    options.allowRegistration = false;
    web::TWebService service(database.Db(), paths, testsupport::TestKey, database.Log(), options);
    ASSERT_TRUE(service.Start("127.0.0.1", 0));
    const auto response = HttpTestClient::Post(service.BoundPort(), "/Register.htm",
                                               "UserName=a&Password=abcdef&Password2=abcdef");
    // Pages go out as GBK; the lenient conversion turns them into UTF-8 for the search.
    EXPECT_NE(core::GbkToUtf8Lenient(response.body).find("本站未开放注册"), std::string::npos);
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM User;"), 0);
    // The login form offers no registration that is not open.
    const std::string login =
        core::GbkToUtf8Lenient(HttpTestClient::Get(service.BoundPort(), "/Login.htm").body);
    EXPECT_NE(login.find("btnLogin"), std::string::npos);
    EXPECT_EQ(login.find("注册新用户"), std::string::npos);
}

// SIGHUP's reload: the registration setting and the HTTPS files change on the same port; a
// certificate that cannot be read leaves the service serving as it was.
TEST(WebServiceReload, TakesUpRegistrationOnTheSamePortAndKeepsServingOnAMissingCertificate) {
    testsupport::TestDatabase database;
    const auto& paths = database.Folder().Paths();
    testsupport::WriteTemplateStore(
        paths.MiscDatabasePath(), testsupport::TestKey,
        testsupport::SiteTemplates(std::string(QN_SOURCE_DIR) + "/site/templates"));
    // Default options: the first registration below is refused, so registration starts closed.
    web::TWebService service(database.Db(), paths, testsupport::TestKey, database.Log(), {});
    ASSERT_TRUE(service.Start("127.0.0.1", 0));
    const int port = service.BoundPort();
    const auto registerOnce = [&](const std::string& name) {
        return core::GbkToUtf8Lenient(
            HttpTestClient::Post(port, "/Register.htm",
                                 "UserName=" + name + "&Password=abcdef&Password2=abcdef")
                .body);
    };
    EXPECT_NE(registerOnce("a").find("本站未开放注册"), std::string::npos);

    // The reload opens registration with no HTTPS files; the port stays the same, and a
    // registration now creates a user.
    ASSERT_TRUE(service.Reload(true, "", "", ""));
    EXPECT_EQ(service.BoundPort(), port);
    registerOnce("b");
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM User;"), 1);

    // A reload naming certificate files that cannot be read returns false, keeps the service
    // running over plain HTTP, logs the file name and keeps the registration setting of the
    // previous reload, so c still registers.
    EXPECT_FALSE(service.Reload(false, "missing-cert.pem", "missing-key.pem", ""));
    EXPECT_TRUE(service.Running());
    EXPECT_FALSE(service.Server().Https());
    EXPECT_NE(database.Log().LastMessage().find("missing-cert.pem"), std::string::npos);
    registerOnce("c");
    EXPECT_EQ(database.Db().QueryInt("SELECT count(*) FROM User;"), 2) << "still the settings before";
}
