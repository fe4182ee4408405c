/*
 * Shapes request bodies and reads responses for the web tests, and provides the fixture that fills
 * a fresh database and starts the service on a free port. SetUp writes the templates and two plain
 * files, adds the demo and extra rows, then calls StartService. StartService wires the shared
 * session store and the still clock into the options before creating the service. Get and Post
 * talk to the bound port, and Post stamps answer posts with the page stamp the running engine
 * serves now.
 */
#include "tests/support/WebServiceFixture.h"

#include <strings.h>

#include <cctype>

#include "core/DemoQuestionnaire.h"
#include "core/Gbk.h"
#include "core/NumberText.h"
#include "core/PasswordHash.h"
#include "tests/support/PageEngineFixture.h"
#include "web/Questionnaire.h"

namespace testsupport {

std::string Utf8(const HttpTestResponse& response) {
    return core::GbkToUtf8Lenient(response.body);
}

// Header names match case-insensitively, and the value must start with name. The first match is
// cut at ";" to drop its attributes: "IDHTTPSESSIONID=ab; Path=/" gives "IDHTTPSESSIONID=ab". An
// empty name matches the first Set-Cookie, and no match gives "".
std::string CookieOf(const HttpTestResponse& response, std::string_view name) {
    for (const auto& [header, value] : response.headers) {
        if (strcasecmp(header.c_str(), "Set-Cookie") == 0 && value.rfind(name, 0) == 0) {
            return value.substr(0, value.find(';'));
        }
    }
    return {};
}

std::string SessionCookieOf(const HttpTestResponse& response) {
    return CookieOf(response, "IDHTTPSESSIONID=");
}

std::string Form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += name + '=';
        // Each value is converted to GBK, then percent-encoded byte by byte. Under the C locale
        // only ASCII letters, digits, "-" and "_" pass, so a space becomes %20 and a two-byte GBK
        // character becomes two %XX escapes. Names are appended unencoded.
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
    // A served image under the web template folder, and a file beside the database, outside the
    // web folder.
    database.Folder().WriteFile("Web/Template/Default/Home.gif", "GIF89a-home");
    database.Folder().WriteFile("Database/secret.txt", "outside the web folder");
    auto& c = database.Db().Connection();
    core::AddDemoQuestionnaire(c);
    // Nothing required, so a test posts just the answers it is about; the checks of required
    // answers have tests of their own.
    c.Execute("UPDATE Question SET Required = 0;");
    // Twelve topics, two list pages. The list shows the newest first: the demo topic has index 0,
    // then TopicID 12 (verified) index 1, TopicID 11 index 2, TopicID 10 index 3, ...
    for (int i = 2; i <= 12; ++i) {
        // Topic type is 2 for i = 12 and 1 otherwise; every new topic belongs to questionnaire 1.
        c.Execute(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
            "CreateDate, Active) VALUES (?, 1, 0, 0, 0, ?, '2013-01-05 09:03:07', 1);",
            {std::int64_t{i == 12 ? 2 : 1}, "话题" + std::to_string(i)});
    }
    c.Execute("INSERT INTO User (Username, Password, CreateDate) VALUES ('张三', ?, '');",
              {core::HashPassword("secret1")});
    options.allowRegistration = true;
    StartService();
}

void WebServiceFixture::StartService() {
    // Set on every start, so a restarted service keeps the fixture's session store and clock.
    options.sessions = sessions;
    options.clock = clock.AsClock();
    service = std::make_unique<web::TWebService>(database.Db(), database.Folder().Paths(), TestKey,
                                                 database.Log(), options);
    // ASSERT_TRUE returns from this void function on failure, with the log text in the message.
    // Port 0 lets the system choose a free port, which BoundPort then reads.
    ASSERT_TRUE(service->Start("127.0.0.1", 0)) << database.LogText();
    port = service->BoundPort();
}

HttpTestResponse WebServiceFixture::Get(const std::string& target, const std::string& cookie) {
    return HttpTestClient::Get(port, target, cookie.empty() ? "" : "Cookie: " + cookie + "\r\n");
}

std::string Stamped(web::TQuestionnaire& engine, const std::string& body) {
    if (body.find("PageStamp=") != std::string::npos) {
        return body;
    }
    // Only the first "TopicID=" counts, and only when it starts the body or follows "&". For
    // example, "TopicID=12&A=1" becomes "TopicID=12&A=1&PageStamp=" followed by topic 12's stamp.
    const std::size_t at = body.find("TopicID=");
    if (at == std::string::npos || (at > 0 && body[at - 1] != '&')) {
        return body;
    }
    const std::size_t from = at + std::string_view("TopicID=").size();
    const std::size_t to = body.find('&', from);
    const auto topicId = core::ParseInteger(body.substr(from, to == std::string::npos ? to : to - from));
    const web::TSnapshotPtr snapshot = engine.Snapshot();
    // A value that does not parse, or a topic missing from the engine's current snapshot, leaves
    // the body unchanged.
    const web::TTopic* topic = topicId ? snapshot->Find(*topicId) : nullptr;
    return topic == nullptr ? body : body + "&PageStamp=" + topic->Stamp;
}

HttpTestResponse WebServiceFixture::Post(const std::string& target, const std::string& body,
                                         const std::string& cookie, const std::string& extraHeaders) {
    // The target is compared case-insensitively; an empty body goes out unstamped.
    const bool answers = ::strcasecmp(target.c_str(), "/PostQuestionnaire") == 0 && !body.empty();
    return HttpTestClient::Post(port, target, answers ? Stamped(service->Engine(), body) : body,
                                "application/x-www-form-urlencoded",
                                (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + extraHeaders);
}

std::string WebServiceFixture::LogIn(const std::string& cookie) {
    const auto response = Post("/Login.htm", Form({{"UserName", "张三"}, {"Password", "secret1"}}), cookie);
    // The test expects a redirect; the session cookie is read from that response and is "" when
    // none was set.
    EXPECT_EQ(response.status, 302) << Utf8(response);
    return SessionCookieOf(response);
}

}  // namespace testsupport
