// The service under requests sent to wear it down: guests' navigation, database routes off the
// polling thread, error lines bounded, sessions that floods cannot push out, request heads and bodies
// that must arrive in time and connections that run short, and HTTPS. Everything through a running server.

#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "core/DemoQuestionnaire.h"
#include "core/Gbk.h"
#include "core/PasswordHash.h"
#include "core/SqliteConnection.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/PageEngineFixture.h"
#include "tests/support/TestDatabase.h"
#include "web/WebService.h"
#include "web/http/SessionStore.h"

using testsupport::HttpTestClient;
using testsupport::HttpTestResponse;
using namespace std::chrono_literals;

namespace {

std::string Utf8(const HttpTestResponse& response) {
    return core::GbkToUtf8Lenient(response.body);
}

// Every cookie the response set, as a Cookie header value.
std::string CookiesOf(const HttpTestResponse& response) {
    std::string cookies;
    for (const auto& [name, value] : response.headers) {
        if (strcasecmp(name.c_str(), "Set-Cookie") == 0) {
            cookies += (cookies.empty() ? "" : "; ") + value.substr(0, value.find(';'));
        }
    }
    return cookies;
}

class ServiceDefenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& paths = database.Folder().Paths();
        testsupport::WriteTemplateStore(
            paths.MiscDatabasePath(), testsupport::TestKey,
            testsupport::SiteTemplates(std::string(QN_SOURCE_DIR) + "/site/templates"));
        auto& c = database.Db().Connection();
        core::AddDemoQuestionnaire(c);
        // The list shows the newest first: the demo topic has index 0, the verified one index 1.
        c.Execute(
            "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
            "CreateDate, Active) VALUES (2, 1, 0, 0, 0, '登录后答题', '2013-01-05 09:03:07', 1);");
        c.Execute("INSERT INTO User (Username, Password, CreateDate) VALUES ('zhang', ?, '');",
                  {core::HashPassword("secret1")});
    }

    void Start() {
        options.sessions = sessions;
        service = std::make_unique<web::TWebService>(database.Db(), database.Folder().Paths(),
                                                     testsupport::TestKey, database.Log(), options);
        ASSERT_TRUE(service->Start("127.0.0.1", 0)) << database.LogText();
        port = service->BoundPort();
    }

    HttpTestResponse Get(const std::string& target, const std::string& cookie = "") {
        return HttpTestClient::Get(port, target, cookie.empty() ? "" : "Cookie: " + cookie + "\r\n");
    }

    std::string LogIn() {
        const auto response = HttpTestClient::Post(port, "/Login.htm", "UserName=zhang&Password=secret1");
        EXPECT_EQ(response.status, 302);
        return CookiesOf(response);
    }

    testsupport::TestDatabase database;
    std::shared_ptr<web::SessionStore> sessions = std::make_shared<web::SessionStore>();
    web::TWebServiceOptions options;
    std::unique_ptr<web::TWebService> service;
    int port = 0;
};

bool ShowsGuestNavigation(const HttpTestResponse& page) {
    return Utf8(page).find("Login.htm") != std::string::npos &&
           Utf8(page).find("Logout.htm") == std::string::npos;
}

TEST_F(ServiceDefenceTest, GuestsKeepTheGuestNavigation) {
    Start();
    // Visiting a user page or a login-only topic as a guest, whatever cookies come back.
    for (const char* visited : {"/UserInfo.htm", "/Topic-1.htm", "/UserTopicInfo.htm"}) {
        const auto asked = Get(visited);
        EXPECT_EQ(asked.Header("Location"), "Login.htm") << visited;
        EXPECT_TRUE(ShowsGuestNavigation(Get("/Topics.htm", CookiesOf(asked)))) << visited;
    }
    // A session without a login (a remembered page only) is still a guest's.
    const auto bare = sessions->Create();
    bare->Set("URL", "UserInfo.htm");
    EXPECT_TRUE(ShowsGuestNavigation(Get("/Topic-0.htm", "IDHTTPSESSIONID=" + bare->Id())));
    const std::string user = LogIn();
    EXPECT_FALSE(ShowsGuestNavigation(Get("/Topics.htm", user)));
    EXPECT_FALSE(ShowsGuestNavigation(Get("/Logout.htm", user))) << "asking is not logging out";
    HttpTestClient::Post(port, "/Logout.htm", "", "application/x-www-form-urlencoded",
                         "Cookie: " + user + "\r\n");
    EXPECT_TRUE(ShowsGuestNavigation(Get("/Topics.htm", user)));
}

TEST_F(ServiceDefenceTest, UserPagesWaitingForTheDatabaseDoNotHoldUpCachedPages) {
    options.limits.pollingThreads = 1;
    Start();
    const std::string user = LogIn();
    // The request lock held, as a post being stored holds it.
    auto held = std::make_unique<core::TRequestLockGuard>(database.Db().Connection());
    auto info = std::async(std::launch::async, [&] { return Get("/UserInfo.htm", user); });
    auto topics = std::async(std::launch::async, [&] { return Get("/UserTopicInfo.htm", user); });
    std::this_thread::sleep_for(200ms);
    const auto started = std::chrono::steady_clock::now();
    HttpTestResponse list;
    EXPECT_NO_THROW(list = HttpTestClient(port, 1000).Request("GET", "/Topics.htm"));
    EXPECT_EQ(list.status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    held.reset();
    EXPECT_NE(Utf8(info.get()).find("zhang"), std::string::npos);
    EXPECT_EQ(topics.get().status, 200);
}

TEST_F(ServiceDefenceTest, BadRequestsCannotFloodTheLog) {
    Start();
    // Each a whole-number conversion failure whose text would be echoed and logged in full.
    std::size_t longestBody = 0;
    for (int i = 0; i < 120; ++i) {
        const auto failed = Get("/topics.htm?PageIndex=" + std::to_string(i) + ".5" + std::string(4000, '0'));
        EXPECT_EQ(failed.status, 500);
        longestBody = std::max(longestBody, failed.body.size());
    }
    std::this_thread::sleep_for(1100ms);  // the next second takes new lines again
    // The same failure again and again is counted.
    for (int i = 0; i < 30; ++i) {
        Get("/topics.htm?PageIndex=2.5");
    }
    Get("/topics.htm?PageIndex=3.5");
    const std::string log = database.LogText();
    // The error page echoes the text cut short: no longer than the page of a short failure and the cut.
    EXPECT_LE(longestBody, Get("/topics.htm?PageIndex=1.5").body.size() + 400u);
    EXPECT_LT(log.size(), 30000u);
    EXPECT_NE(log.find("more error lines were not written"), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("(the line above came 29 more times)"), std::string::npos);
    EXPECT_NE(log.find("3.5"), std::string::npos);
}

TEST_F(ServiceDefenceTest, AnonymousRequestsDoNotPushLoggedInUsersOut) {
    sessions = std::make_shared<web::SessionStore>(web::SessionStoreOptions{900, 20, 1000});
    Start();
    const std::string user = LogIn();
    for (int i = 0; i < 100; ++i) {
        Get(i % 2 == 0 ? "/UserInfo.htm" : "/Topic-1.htm");
    }
    EXPECT_LE(sessions->Count(), 1u);
    const auto opened = Get("/Topic-1.htm", user);
    EXPECT_EQ(opened.status, 200) << "the logged-in user was pushed out";
}

TEST_F(ServiceDefenceTest, ATricklingRequestHeadIsClosedAtItsDeadline) {
    options.limits.headDeadlineSeconds = 1;
    options.limits.idleTimeoutSeconds = 30;
    Start();
    HttpTestClient slow(port, 5000);
    // A head begun and then stalled.
    HttpTestClient idle(port, 5000);
    idle.SendRaw("G");
    const std::string head = "GET /Topics.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    const auto started = std::chrono::steady_clock::now();
    bool closed = false;
    for (std::size_t i = 0; i < 40 && !closed; ++i) {
        slow.SendRaw(std::string(1, i < head.size() ? head[i] : 'x'));
        closed = slow.WaitClosed(100);
    }
    EXPECT_TRUE(closed) << "a request head sent byte by byte kept its connection";
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_TRUE(idle.WaitClosed(1000));
    // A kept-alive connection gets the same deadline for its next request, and answers before it.
    HttpTestClient kept(port, 5000);
    EXPECT_EQ(kept.Request("GET", "/Topics.htm").status, 200);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(kept.Request("GET", "/Topics.htm").status, 200);
    EXPECT_TRUE(kept.WaitClosed(2500));
}

// The idle time-out restarts with every byte, so before the body deadline a post trickled a byte at
// a time held its connection for as long as its Content-Length allowed.
TEST_F(ServiceDefenceTest, ATrickledBodyIsClosedAtItsDeadlineWhileAFairOneGetsThrough) {
    options.limits.bodyDeadlineSeconds = 1;
    options.limits.bodyBytesPerSecond = 1000;
    options.limits.idleTimeoutSeconds = 30;
    Start();
    const std::string head =
        "POST /PostQuestionnaire HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: ";
    HttpTestClient slow(port, 5000);
    slow.SendRaw(head + "200\r\n\r\nx=");
    const auto started = std::chrono::steady_clock::now();
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i) {
        slow.SendRaw("a");
        closed = slow.WaitClosed(100);
    }
    EXPECT_TRUE(closed) << "a body sent byte by byte kept its connection";
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);

    // 4,000 bytes over 2 s: past the first second, but each second's bytes buy another second.
    HttpTestClient fair(port, 5000);
    const std::string body = "x=" + std::string(3998, 'a');
    fair.SendRaw(head + "4000\r\n\r\n");
    for (std::size_t at = 0; at < body.size(); at += 500) {
        fair.SendRaw(body.substr(at, 500));
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_EQ(fair.ReadResponse().status, 302);
}

TEST_F(ServiceDefenceTest, WhenConnectionsRunShortWaitingOnesAreClosedFirst) {
    options.limits.maxConnections = 20;
    options.limits.maxConnectionsPerIp = 100;
    Start();
    std::vector<std::unique_ptr<HttpTestClient>> waiting;
    for (int i = 0; i < 20; ++i) {
        waiting.push_back(std::make_unique<HttpTestClient>(port, 2000));
        waiting.back()->SendRaw("G");
    }
    std::this_thread::sleep_for(600ms);
    HttpTestResponse list;
    EXPECT_NO_THROW(list = HttpTestClient(port, 1000).Request("GET", "/Topics.htm"));
    EXPECT_EQ(list.status, 200);
}

// What a shell command prints on standard output.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, read);
        }
        ::pclose(pipe);
    }
    return output;
}

// A self-signed certificate and its key in the program folder, named in the options.
void UseNewCertificate(const std::string& folder, web::TWebServiceOptions& options) {
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                           folder + "key.pem' -out '" + folder + "cert.pem' >/dev/null 2>&1")
                              .c_str()),
              0);
    options.tlsCertificateFile = "cert.pem";
    options.tlsKeyFile = folder + "key.pem";
}

TEST_F(ServiceDefenceTest, ServesHttpsWithSecureCookiesWhenACertificateIsGiven) {
    const std::string folder = database.Folder().Paths().ProgramFolder();
    UseNewCertificate(folder, options);
    Start();
    const std::string base = "curl -k -s -i --max-time 10 https://127.0.0.1:" + std::to_string(port);
    const std::string list = CommandOutput(base + "/Topics.htm");
    EXPECT_EQ(list.rfind("HTTP/1.1 200", 0), 0u) << list.substr(0, 200);
    EXPECT_NE(list.find("Strict-Transport-Security: max-age=31536000\r\n"), std::string::npos) << list;
    const std::string asked = CommandOutput(base + "/Topic-1.htm");
    EXPECT_NE(asked.find("QNRETURN=Topic.htm?TopicID=2; Path=/; HttpOnly; SameSite=Lax; Secure"),
              std::string::npos)
        << asked;
    EXPECT_NE(asked.find("Strict-Transport-Security: max-age=31536000\r\n"), std::string::npos) << asked;
    const std::string login =
        CommandOutput(base + "/Login.htm -H 'Origin: https://127.0.0.1:" + std::to_string(port) +
                      "' --data 'UserName=zhang&Password=secret1'");
    EXPECT_NE(login.find("IDHTTPSESSIONID="), std::string::npos) << login.substr(0, 400);
    EXPECT_NE(login.find("SameSite=Lax; Secure"), std::string::npos) << login.substr(0, 400);
    // Plain HTTP gets no page on the HTTPS port.
    EXPECT_EQ(
        CommandOutput("curl -s -i --max-time 5 http://127.0.0.1:" + std::to_string(port) + "/Topics.htm")
            .find("200"),
        std::string::npos);
}

// Whether openssl completes a handshake with these options. The client is opened up to every
// protocol and suite it has (security level 0), so a refusal is the server's.
bool Handshakes(int port, const std::string& flags) {
    const std::string command = "timeout 10 openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                                " " + flags + " </dev/null >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST_F(ServiceDefenceTest, HttpsOffersOnlyTls12And13WithForwardSecretAeadSuites) {
    UseNewCertificate(database.Folder().Paths().ProgramFolder(), options);
    Start();
    struct Case {
        const char* flags;
        bool accepted;
    };
    const Case cases[] = {
        {"-tls1_3", true},
        {"-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256", true},
        {"-tls1_2 -cipher ECDHE-RSA-AES256-GCM-SHA384", true},
        {"-tls1_2 -cipher ECDHE-RSA-CHACHA20-POLY1305", true},
        {"-tls1_1 -cipher DEFAULT@SECLEVEL=0", false},
        {"-tls1 -cipher DEFAULT@SECLEVEL=0", false},
        {"-tls1_2 -cipher AES128-GCM-SHA256@SECLEVEL=0", false},     // static RSA key exchange
        {"-tls1_2 -cipher ECDHE-RSA-AES128-SHA@SECLEVEL=0", false},  // CBC
        {"-tls1_2 -cipher AES128-SHA256@SECLEVEL=0", false},         // both
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Handshakes(port, c.flags), c.accepted) << c.flags;
    }
    // The setting for old clients reaches the server, and the client above can speak TLS 1.1.
    options.tlsPriorities = "NORMAL:+VERS-TLS1.1";
    Start();
    EXPECT_TRUE(Handshakes(port, "-tls1_1 -cipher DEFAULT@SECLEVEL=0"));
}

TEST_F(ServiceDefenceTest, AnUnreadableCertificateStopsTheStartWithAReason) {
    options.tlsCertificateFile = "missing.pem";
    options.tlsKeyFile = "missing-key.pem";
    options.sessions = sessions;
    web::TWebService https(database.Db(), database.Folder().Paths(), testsupport::TestKey, database.Log(),
                           options);
    EXPECT_FALSE(https.Start("127.0.0.1", 0));
    EXPECT_NE(database.LogText().find("missing.pem"), std::string::npos);
}

}  // namespace
