// Sessions through a real server: the cookie a browser gets and sends back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/HttpTestClient.h"
#include "web/http/HttpServer.h"
#include "web/http/SessionHandle.h"

namespace web {
namespace {

using testsupport::HttpTestClient;
using testsupport::HttpTestResponse;

// "/login" renews the session and marks it online, "/logout" ends it, "/who" reads it.
class LoginHandler : public IHttpHandler {
public:
    // Each call works on the request's own session: "/login" renews it and sets Status, "/logout"
    // ends it, "/visit" sets URL, and any other path only reads. The body is "Status|URL" while a
    // session exists, so a visit alone gives "|Topic-1.htm", and it is "none" once the session is
    // gone.
    HttpResponse Handle(const HttpRequest& request) override {
        SessionHandle& session = request.Session();
        if (request.Document() == "/login") {
            // The test shows that the renewed session carries a new id and none of the old values:
            // after a visit, login answers "Online|" without the URL.
            session.Renew(false).Set("Status", "Online");
        } else if (request.Document() == "/logout") {
            session.Logout();
        } else if (request.Document() == "/visit") {
            session.Set("URL", "Topic-1.htm");
        }
        return HttpResponse::Html(session.Exists() ? session.Get("Status") + "|" + session.Get("URL")
                                                   : "none");
    }
};

// Returns the value between the cookie name and the first ';'. For "IDHTTPSESSIONID=abc; Path=/"
// that is 16 prefix characters and ';' at 19, giving "abc". A header that is missing or starts
// with another name gives an empty id.
std::string CookieId(const HttpTestResponse& response) {
    std::string cookie = response.Header("Set-Cookie");
    std::string prefix = "IDHTTPSESSIONID=";
    if (cookie.rfind(prefix, 0) != 0) {
        return {};
    }
    return cookie.substr(prefix.size(), cookie.find(';') - prefix.size());
}

TEST(HttpSessionTest, CookieIsSetOnCreationAndRenewalAndClearedOnLogout) {
    std::time_t now = 1'000'000;
    LoginHandler handler;
    // The store reads time through a lambda that holds `now` by reference, so adding to `now`
    // later ages sessions without any waiting.
    auto store = std::make_shared<SessionStore>(SessionStoreOptions{}, [&now] { return now; });
    HttpServer server(handler, {}, store);
    // Port 0 lets the system choose a free port, which BoundPort reports after Activate.
    server.SetBinding("127.0.0.1", 0);
    server.Activate();
    int port = server.BoundPort();

    HttpTestResponse anonymous = HttpTestClient::Get(port, "/who");
    EXPECT_EQ(anonymous.body, "none");
    // A request that only reads the session creates none, so no cookie is sent.
    EXPECT_FALSE(anonymous.HasHeader("Set-Cookie"));

    HttpTestResponse visit = HttpTestClient::Get(port, "/visit");
    std::string visitId = CookieId(visit);
    // ASSERT rather than EXPECT, because every later request sends this id back.
    ASSERT_EQ(visitId.size(), 32u);
    EXPECT_NE(visit.Header("Set-Cookie").find("; Path=/; HttpOnly; SameSite=Lax"), std::string::npos);

    std::string sendVisit = "Cookie: IDHTTPSESSIONID=" + visitId + "\r\n";
    HttpTestResponse again = HttpTestClient::Get(port, "/who", sendVisit);
    EXPECT_EQ(again.body, "|Topic-1.htm");
    // A known id sent back is used as it is and is not set again.
    EXPECT_FALSE(again.HasHeader("Set-Cookie"));

    HttpTestResponse login = HttpTestClient::Get(port, "/login", sendVisit);
    std::string loginId = CookieId(login);
    EXPECT_EQ(login.body, "Online|");
    EXPECT_EQ(loginId.size(), 32u);
    EXPECT_NE(loginId, visitId);
    // Renewal gives the session a new id and leaves the id from before login answering as if no
    // session existed.
    EXPECT_EQ(HttpTestClient::Get(port, "/who", sendVisit).body, "none")
        << "the id before login must be dead";

    std::string sendLogin = "Cookie: IDHTTPSESSIONID=" + loginId + "\r\n";
    now += 899;
    EXPECT_EQ(HttpTestClient::Get(port, "/who", sendLogin).body, "Online|");
    // The session still answers at 899 s, but 900 s after that request it is gone.
    now += 900;
    EXPECT_EQ(HttpTestClient::Get(port, "/who", sendLogin).body, "none") << "idle for 900 s";

    std::string freshId = CookieId(HttpTestClient::Get(port, "/login"));
    // Another cookie stands before the session cookie, so the id has to be found after "other=1;
    // ".
    std::string sendFresh = "Cookie: other=1; IDHTTPSESSIONID=" + freshId + "\r\n";
    HttpTestResponse logout = HttpTestClient::Get(port, "/logout", sendFresh);
    EXPECT_EQ(logout.body, "none");
    // Logout clears the cookie with an empty value and Max-Age=0.
    EXPECT_NE(logout.Header("Set-Cookie").find("IDHTTPSESSIONID=; Max-Age=0"), std::string::npos);
    EXPECT_EQ(HttpTestClient::Get(port, "/who", sendFresh).body, "none");
}

}  // namespace
}  // namespace web
