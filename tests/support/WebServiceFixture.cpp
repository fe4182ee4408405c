#include "tests/support/WebServiceFixture.h"

#include <cctype>

#include "core/DemoQuestionnaire.h"
#include "core/Gbk.h"
#include "core/PasswordHash.h"
#include "tests/support/PageEngineFixture.h"

namespace testsupport {

std::string Utf8(const HttpTestResponse& response) {
    return core::GbkToUtf8Lenient(response.body);
}

std::string CookieOf(const HttpTestResponse& response) {
    const std::string setCookie = response.Header("Set-Cookie");
    const auto end = setCookie.find(';');
    return setCookie.substr(0, end);
}

std::string Form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += name + '=';
        for (unsigned char c : core::Utf8ToGbk(value)) {
            static const char hex[] = "0123456789ABCDEF";
            if (std::isalnum(c) || c == '-' || c == '_') {
                body += static_cast<char>(c);
            } else {
                body += '%';
                body += hex[c >> 4];
                body += hex[c & 15];
            }
        }
    }
    return body;
}

void WebServiceFixture::SetUp() {
    const auto& paths = database.Folder().Paths();
    WriteTemplateStore(paths.MiscDatabasePath(), TestKey,
                       SiteTemplates(std::string(QN_SOURCE_DIR) + "/site/templates"));
    database.Folder().WriteFile("Web/Template/Default/Home.gif", "GIF89a-home");
    database.Folder().WriteFile("Database/secret.txt", "outside the web folder");
    auto& c = database.Db().Connection();
    core::AddDemoQuestionnaire(c);
    // Twelve topics, two list pages. The list shows the newest first: the demo topic has index 0,
    // then TopicID 12 (verified) index 1, TopicID 11 index 2, TopicID 10 index 3, ...
    for (int i = 2; i <= 12; ++i) {
        c.Execute(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
            "CreateDate, Active) VALUES (?, 1, 0, 0, 0, ?, '2013-01-05 09:03:07', 1);",
            {std::int64_t{i == 12 ? 2 : 1}, "话题" + std::to_string(i)});
    }
    c.Execute("INSERT INTO User (Username, Password, CreateDate) VALUES ('张三', ?, '');",
              {core::HashPassword("secret1")});
    StartService();
}

void WebServiceFixture::StartService() {
    options.sessions = sessions;
    options.clock = clock.AsClock();
    service = std::make_unique<web::TWebService>(database.Db(), database.Folder().Paths(), TestKey,
                                                 database.Log(), options);
    ASSERT_TRUE(service->Start("127.0.0.1", 0)) << database.LogText();
    port = service->BoundPort();
}

HttpTestResponse WebServiceFixture::Get(const std::string& target, const std::string& cookie) {
    return HttpTestClient::Get(port, target, cookie.empty() ? "" : "Cookie: " + cookie + "\r\n");
}

HttpTestResponse WebServiceFixture::Post(const std::string& target, const std::string& body,
                                         const std::string& cookie, const std::string& extraHeaders) {
    return HttpTestClient::Post(port, target, body, "application/x-www-form-urlencoded",
                                (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + extraHeaders);
}

std::string WebServiceFixture::LogIn(const std::string& cookie) {
    const auto response = Post("/Login.htm", Form({{"UserName", "张三"}, {"Password", "secret1"}}), cookie);
    EXPECT_EQ(response.status, 302) << Utf8(response);
    return CookieOf(response);
}

}  // namespace testsupport
