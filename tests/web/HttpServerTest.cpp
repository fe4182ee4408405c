/*
 * Runs an HttpServer on a loopback port against a handler that each test scripts. The fixture's
 * Start builds the server with the given limits, binds it to port 0 so the system picks a free
 * port, activates it and records the bound port, so Start must run before any client connects.
 * ScriptedHandler's answer lambda decides each response. Its call counter shows whether a request
 * ever reached the handler at all. Reported exceptions are kept under a mutex because they arrive
 * from server threads.
 */
#include "web/http/HttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Gbk.h"
#include "tests/support/HttpTestClient.h"

namespace web {
namespace {

using testsupport::HttpTestClient;
using testsupport::HttpTestResponse;

// A handler whose answer each test scripts; it counts its calls and keeps the reported errors.
class ScriptedHandler : public IHttpHandler {
public:
    // Set by each test before requests arrive; when it is left empty, Handle answers "ok".
    std::function<HttpResponse(const HttpRequest&)> answer;
    // Atomic because the server can call Handle from several threads at once. Tests compare it to
    // 0 to show that a refused request never reached the handler.
    std::atomic<int> calls{0};

    // "/small" takes bodies of 10 bytes at most.
    std::size_t MaxBodyBytes(const std::string& document) const override {
        // Any other document gets no bound of its own here, so only the server's maxBodyBytes
        // limit applies. The limits test relies on /small to refuse an 11-byte body and to accept
        // a 10-byte one.
        return document == "/small" ? 10 : SIZE_MAX;
    }

    HttpResponse Handle(const HttpRequest& request) override {
        // Counted before answering, so a call whose scripted answer throws is still counted.
        ++calls;
        return answer ? answer(request) : HttpResponse::Html("ok");
    }

    // Reached from server threads, which is why the list is guarded by the mutex.
    void OnException(const std::string& message) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.push_back(message);
    }

    // Returns a copy taken under the lock, so the caller compares it without racing later reports.
    std::vector<std::string> Errors() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_errors;
};

class HttpServerTest : public ::testing::Test {
protected:
    // BoundPort reports the port the system chose. Zero would mean binding failed, and the ASSERT
    // then stops the test.
    void Start(HttpServerLimits limits = {}) {
        m_server = std::make_unique<HttpServer>(m_handler, limits);
        m_server->SetBinding("127.0.0.1", 0);
        m_server->Activate();
        m_port = m_server->BoundPort();
        ASSERT_GT(m_port, 0);
    }

    // Declared before m_server, so the server is destroyed first and cannot call into a destroyed
    // handler.
    ScriptedHandler m_handler;
    std::unique_ptr<HttpServer> m_server;
    int m_port = 0;
};

TEST_F(HttpServerTest, APageInPiecesIsSentWholeAndKeptAliveUntilSent) {
    Start();
    std::weak_ptr<const std::string> watched;
    m_handler.answer = [&](const HttpRequest&) {
        // The page is shared so the pieces can point into it without copying. The weak_ptr later
        // shows whether the server let go of it.
        auto page = std::make_shared<const std::string>("<p>#nav# and #nav#</p>");
        watched = page;
        static const std::string navigation = "NAV";
        const std::string_view text(*page);
        HttpResponse response;
        // The pieces are "<p>" (0..3), "NAV", " and " (8..13), an empty piece, "NAV" and "</p>"
        // (from 18). Their lengths are 3+3+5+0+3+4 = 18, which is the Content-Length expected
        // below.
        response.SetPieces(
            {text.substr(0, 3), navigation, text.substr(8, 5), "", navigation, text.substr(18)}, page);
        return response;
    };
    HttpTestClient client(m_port);
    // GET, HEAD and GET go over one connection. The HEAD answer must give the same length without
    // a body, or the second GET would read left-over bytes.
    for (const char* method : {"GET", "HEAD", "GET"}) {
        client.SendRaw(std::string(method) + " / HTTP/1.1\r\nHost: x\r\n\r\n");
        const HttpTestResponse response = client.ReadResponse(std::string(method) == "HEAD");
        EXPECT_EQ(response.status, 200) << method;
        EXPECT_EQ(response.Header("Content-Length"), "18") << method;
        EXPECT_EQ(response.body, std::string(method) == "HEAD" ? "" : "<p>NAV and NAV</p>") << method;
    }
    m_server->Deactivate();
    // Once the server is deactivated, nothing may still own the page, so responses are not kept
    // after sending.
    EXPECT_TRUE(watched.expired()) << "the page's owner is let go";
}

TEST_F(HttpServerTest, HandlerSeesDecodedRequestWithParametersInReceivedOrder) {
    Start();
    std::mutex seenMutex;
    HttpRequest seen;
    m_handler.answer = [&](const HttpRequest& request) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen = request;
        return HttpResponse::Html("done");
    };
    // The path, query and form carry percent-escaped GBK bytes and a %00. The handler must see
    // them decoded into text that matches the UTF-8 literals below.
    HttpTestResponse response =
        HttpTestClient::Post(m_port, "/Post%D6%D0?b=2&a=%D6%D0%CE%C4&z=1%002", "c=3&a=4&name=%CE%C4+x",
                             "application/x-www-form-urlencoded", "X-Custom: yes\r\nCookie: k=v\r\n");

    ASSERT_EQ(response.status, 200);
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_EQ(seen.Method(), "POST");
    // Target stays exactly as sent; Document is decoded and has no query.
    EXPECT_EQ(seen.Target(), "/Post%D6%D0?b=2&a=%D6%D0%CE%C4&z=1%002");
    EXPECT_EQ(seen.Document(), "/Post中");
    // The query parameters come first in their sent order, then the form's. The duplicate "a" is
    // kept twice, '+' becomes a space, and %00 survives as an embedded NUL, hence the explicit
    // length 3.
    const std::vector<HttpParameter> expected = {{"b", "2"},
                                                 {"a", "中文"},
                                                 {"z", std::string("1\0"
                                                                   "2",
                                                                   3)},
                                                 {"c", "3"},
                                                 {"a", "4"},
                                                 {"name", "文 x"}};
    EXPECT_EQ(seen.Parameters(), expected);
    // With "a" present twice, Parameter gives the first one, the query's value.
    EXPECT_EQ(seen.Parameter("a"), "中文");
    // Header lookup ignores case: the header was sent as X-Custom.
    EXPECT_EQ(seen.Header("x-custom"), "yes");
    EXPECT_EQ(seen.Cookie("k"), "v");
    EXPECT_EQ(seen.PeerIp(), "127.0.0.1");
}

TEST_F(HttpServerTest, ResponseCarriesServerNameTypeAndHeadersOnAKeptConnection) {
    Start();
    m_handler.answer = [](const HttpRequest& request) {
        // The body is converted to GBK to match the gb2312 charset that the Html response
        // declares.
        HttpResponse response = HttpResponse::Html(core::Utf8ToGbk("页面" + request.Document()));
        response.AddHeader("X-Extra", "1");
        return response;
    };
    HttpTestClient client(m_port);
    for (std::string target : {"/a", "/b"}) {
        HttpTestResponse response = client.Request("GET", target);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, core::Utf8ToGbk("页面" + target));
        // The Server header's value is also compared in GBK.
        EXPECT_EQ(response.Header("Server"), core::Utf8ToGbk("墨禾问卷在线服务器"));
        EXPECT_EQ(response.Header("Content-Type"), "text/html; charset=gb2312");
        EXPECT_EQ(response.Header("X-Extra"), "1");
        EXPECT_NE(response.Header("Connection"), "close");
    }
}

TEST_F(HttpServerTest, EveryAnswerForbidsFramingAndSniffingAndKeepsTheReferrerHome) {
    Start();
    m_handler.answer = [](const HttpRequest& request) {
        if (request.Document() == "/own") {
            HttpResponse response = HttpResponse::Html("x");
            response.AddHeader("X-Frame-Options", "SAMEORIGIN");
            return response;
        }
        return request.Document() == "/r" ? HttpResponse::Redirect("/") : HttpResponse::Html("page");
    };
    HttpTestClient client(m_port);
    // The bad escape is refused before the handler runs. The security headers are therefore
    // checked on a server-made answer as well as on a page and a redirect.
    const HttpTestResponse refused = HttpTestClient::Get(m_port, "/%zz");
    for (const HttpTestResponse& response :
         {client.Request("GET", "/"), client.Request("GET", "/r"), refused}) {
        EXPECT_EQ(response.Header("X-Frame-Options"), "DENY") << response.status;
        EXPECT_EQ(response.Header("Content-Security-Policy"), "frame-ancestors 'none'") << response.status;
        EXPECT_EQ(response.Header("Referrer-Policy"), "same-origin") << response.status;
        EXPECT_EQ(response.Header("X-Content-Type-Options"), "nosniff") << response.status;
        EXPECT_FALSE(response.HasHeader("Strict-Transport-Security")) << "only over HTTPS";
    }
    // A header the handler sets itself replaces the default DENY instead of being doubled.
    EXPECT_EQ(client.Request("GET", "/own").Header("X-Frame-Options"), "SAMEORIGIN");
}

TEST_F(HttpServerTest, HeadIsAnsweredLikeGetWithoutBody) {
    Start();
    m_handler.answer = [](const HttpRequest& request) {
        // Any other method would get "?", so a body of 10 bytes shows that HEAD was answered as a
        // GET.
        return HttpResponse::Html(request.Method() == "HEAD" || request.Method() == "GET" ? "0123456789"
                                                                                          : "?");
    };
    HttpTestClient client(m_port);
    HttpTestResponse head = client.Request("HEAD", "/x");
    EXPECT_EQ(head.status, 200);
    // The length is that of the GET body, although no body follows.
    EXPECT_EQ(head.Header("Content-Length"), "10");
    EXPECT_EQ(head.body, "");
    // A body sent after the HEAD answer would show up as garbage in front of this response.
    HttpTestResponse get = client.Request("GET", "/x");
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, "0123456789");
}

// One table of hostile requests through a raw socket: the status each gets and whether the server
// closes the connection after it (a request whose framing is in doubt must not leave bytes behind
// that could be read as a second request).
TEST_F(HttpServerTest, RequestsBeyondLimitsOrMalformedAreRefusedWithoutCallingTheHandler) {
    // Small limits let the table go past them cheaply: 400 parameters and 4096 body bytes.
    HttpServerLimits limits;
    limits.maxParameters = 400;
    limits.maxBodyBytes = 4096;
    Start(limits);
    struct Case {
        std::string name;
        std::string raw;
        int status;
        // Whether the server must close the connection after answering. This is expected where the
        // framing is in doubt or the request was left unread.
        bool closes;
    };
    const std::string host = "Host: 127.0.0.1\r\n";
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    // The Content-Length always matches the body, so only the body's content can cause a refusal.
    auto post = [&](const std::string& body) {
        return "POST /p HTTP/1.1\r\n" + host + form + "Content-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    // pairs(n) yields n "a=digit&" pairs, so 401 is one over maxParameters and 400 is exactly at
    // it.
    auto pairs = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "a=" + std::to_string(i % 10) + "&";
        }
        return text;
    };
    // Appended after bodies whose length is ambiguous. If the server framed by the wrong length,
    // it would serve this as a second request and the handler count would no longer be zero.
    const std::string smuggled = "GET /smuggled HTTP/1.1\r\n" + host + "\r\n";
    // 1388 hex is 5000 bytes, over the 4096 limit, yet that connection is expected to stay open.
    // /sm%61ll decodes to /small, so its 10-byte bound applies after decoding and 11 bytes are
    // refused.
    const std::vector<Case> cases = {
        {"long target", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414, true},
        {"big headers", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(9000, 'b') + "\r\n\r\n", 431,
         true},
        {"huge headers", "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(200000, 'b') + "\r\n\r\n", 431,
         true},
        {"declared body too big", "POST /p HTTP/1.1\r\n" + host + form + "Content-Length: 5000\r\n\r\n", 413,
         true},
        {"body too big for its document",
         "POST /sm%61ll HTTP/1.1\r\n" + host + form + "Content-Length: 11\r\n\r\na=123456789", 413, true},
        {"chunked body too big",
         "POST /p HTTP/1.1\r\n" + host + form + "Transfer-Encoding: chunked\r\n\r\n1388\r\n" +
             std::string(5000, 'x') + "\r\n0\r\n\r\n",
         413, false},
        {"too many query parameters", "GET /?" + pairs(401) + " HTTP/1.1\r\n" + host + "\r\n", 414, true},
        {"too many form parameters", post(pairs(401)), 400, false},
        {"length and chunked",
         "POST /p HTTP/1.1\r\n" + host + form + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n" +
             "0\r\n\r\n" + smuggled,
         400, true},
        {"chunked and length",
         "POST /p HTTP/1.1\r\n" + host + form + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n" +
             "0\r\n\r\n" + smuggled,
         400, true},
        {"two different lengths",
         "POST /p HTTP/1.1\r\n" + host + form + "Content-Length: 3\r\nContent-Length: 30\r\n\r\na=1" +
             smuggled,
         400, true},
        {"length not a number", "POST /p HTTP/1.1\r\n" + host + form + "Content-Length: 3, 3\r\n\r\na=1", 400,
         true},
        {"bad escape in path", "GET /%zz HTTP/1.1\r\n" + host + "\r\n", 400, false},
        {"bad escape in query", "GET /?a=%G1 HTTP/1.1\r\n" + host + "\r\n", 400, false},
        {"invalid GBK in query", "GET /?a=%FF%FF HTTP/1.1\r\n" + host + "\r\n", 400, false},
        {"invalid GBK in form", post("a=%81"), 400, false},
        {"other method", "PUT /p HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", 405, true},
    };
    for (const Case& c : cases) {
        HttpTestClient client(m_port, 3000);
        try {
            client.SendRaw(c.raw);
        } catch (const std::runtime_error&) {
            // The server may answer and close before it has read all of an oversized request.
        }
        HttpTestResponse response;
        // A refused request must still get a full, readable answer before any close.
        EXPECT_NO_THROW(response = client.ReadResponse()) << c.name;
        EXPECT_EQ(response.status, c.status) << c.name;
        // Cases that should close get 2000 ms to be seen closed. Cases that should stay open are
        // watched for only 300 ms, and a close within that time fails the case.
        EXPECT_EQ(client.WaitClosed(c.closes ? 2000 : 300), c.closes) << c.name;
    }
    // None of the table's requests reached the handler.
    EXPECT_EQ(m_handler.calls, 0);

    // Just inside the limits: served. Repeating one length is not ambiguous; a few hundred query
    // parameters (once more than the library's memory pool could hold) get their answer at once.
    HttpTestClient client(m_port);
    // 7900 header bytes stay inside the limit that the 9000-byte case went past.
    EXPECT_EQ(client.Request("GET", "/", {}, "X-Big: " + std::string(7900, 'b') + "\r\n").status, 200);
    // A body of exactly maxBodyBytes is accepted.
    EXPECT_EQ(client.Request("POST", "/p", std::string(4096, 'x')).status, 200);
    EXPECT_EQ(client.Request("POST", "/p", "a=1", "Content-Length: 3\r\n").status, 200);
    // 10 bytes is exactly the bound for /small.
    EXPECT_EQ(client.Request("POST", "/small", "a=12345678").status, 200);
    EXPECT_EQ(client.Request("GET", "/?" + pairs(400)).status, 200);
    // Each of the five requests inside the limits reached the handler once.
    EXPECT_EQ(m_handler.calls, 5);
}

TEST_F(HttpServerTest, ThrowingHandlerGives500WithTheTextAndReportsIt) {
    Start();
    m_handler.answer = [](const HttpRequest&) -> HttpResponse { throw std::runtime_error("无效的数字 1.5"); };
    for (std::string method : {"GET", "POST"}) {
        HttpTestClient client(m_port);
        HttpTestResponse response = client.Request(method, "/topics.htm");
        EXPECT_EQ(response.status, 500) << method;
        // The 500 body is the exception's text converted to GBK and sent as plain text.
        EXPECT_EQ(response.body, core::Utf8ToGbk("无效的数字 1.5")) << method;
        EXPECT_EQ(response.Header("Content-Type"), "text/plain; charset=gb2312");
    }
    // OnException gets the unconverted text once per failed request, two in all.
    EXPECT_EQ(m_handler.Errors(), (std::vector<std::string>{"无效的数字 1.5", "无效的数字 1.5"}));
}

TEST_F(HttpServerTest, RedirectSendsLocationAndHeaderInjectionIsRefused) {
    Start();
    m_handler.answer = [](const HttpRequest& request) {
        // The Location value comes straight from the query, so an escaped CR LF reaches the
        // response builder.
        return HttpResponse::Redirect(request.Parameter("to"));
    };
    HttpTestResponse redirect = HttpTestClient::Get(m_port, "/?to=Login.htm");
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.Header("Location"), "Login.htm");

    HttpTestResponse injected = HttpTestClient::Get(m_port, "/?to=x%0D%0ASet-Cookie:+a=b");
    // A Location containing CR LF is answered with 500 instead of being sent, so no injected
    // header appears.
    EXPECT_EQ(injected.status, 500);
    EXPECT_FALSE(injected.HasHeader("Set-Cookie"));
}

TEST_F(HttpServerTest, SlowPostDoesNotHoldUpPageRequests) {
    HttpServerLimits limits;
    limits.pollingThreads = 1;  // pages and the post would share the one polling thread
    Start(limits);
    std::atomic<bool> postStarted{false};
    std::atomic<bool> postFinished{false};
    m_handler.answer = [&](const HttpRequest& request) {
        if (request.Method() == "POST") {
            postStarted = true;
            // The post holds its handler for 500 ms, and the twenty page requests must all finish
            // within that time.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            postFinished = true;
            return HttpResponse::Html("posted");
        }
        return HttpResponse::Html("page");
    };
    auto post = std::async(std::launch::async,
                           [&] { return HttpTestClient::Post(m_port, "/PostQuestionnaire", "a=1"); });
    // Spins until the handler is inside the post, so the pages are requested while it runs.
    while (!postStarted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    HttpTestClient client(m_port);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(client.Request("GET", "/topics.htm").body, "page");
    }
    EXPECT_FALSE(postFinished) << "the pages waited for the post";
    EXPECT_EQ(post.get().body, "posted");
}

TEST_F(HttpServerTest, ManyConcurrentConnectionsAreAllServed) {
    HttpServerLimits limits;
    limits.maxConnectionsPerIp = 300;
    Start(limits);
    // Each answer echoes its own n, so a response delivered to the wrong request does not count.
    m_handler.answer = [](const HttpRequest& request) { return HttpResponse::Html(request.Parameter("n")); };
    // 150 connections from one address stay under the cap of 300 set above.
    constexpr int clients = 150;
    constexpr int requestsEach = 4;
    std::atomic<int> correct{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            try {
                HttpTestClient client(m_port);
                for (int r = 0; r < requestsEach; ++r) {
                    // c*100+r makes every n unique across clients; for example, client 3's request
                    // 1 gives 301.
                    std::string n = std::to_string(c * 100 + r);
                    bool isPost = r % 2 == 1;
                    HttpTestResponse response =
                        isPost ? client.Request("POST", "/p", "n=" + n,
                                                "Content-Type: application/x-www-form-urlencoded\r\n")
                               : client.Request("GET", "/p?n=" + n);
                    if (response.status == 200 && response.body == n) {
                        ++correct;
                    }
                }
            } catch (const std::exception&) {
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 150 clients times 4 requests: all 600 answers must be right.
    EXPECT_EQ(correct, clients * requestsEach);
}

TEST_F(HttpServerTest, ConnectionsBeyondThePerAddressCapAreClosed) {
    HttpServerLimits limits;
    limits.maxConnectionsPerIp = 2;
    Start(limits);
    HttpTestClient first(m_port);
    HttpTestClient second(m_port);
    // Both requests are answered first, so both connections are held when the third arrives.
    EXPECT_EQ(first.Request("GET", "/").status, 200);
    EXPECT_EQ(second.Request("GET", "/").status, 200);
    HttpTestClient third(m_port);
    third.SendRaw("G");  // the kernel hands a connection over with its first byte
    // The third connection is over the cap of 2 and is closed without an answer.
    EXPECT_TRUE(third.WaitClosed(2000));
    // The connections within the cap keep working after the refusal.
    EXPECT_EQ(first.Request("GET", "/").status, 200);
}

// A connection that never sends a byte ends at the head deadline, counted from its connect.
TEST_F(HttpServerTest, ASilentConnectionIsClosedAtTheHeadDeadline) {
    HttpServerLimits limits;
    limits.headDeadlineSeconds = 1;
    Start(limits);
    const auto started = std::chrono::steady_clock::now();
    HttpTestClient silent(m_port);
    EXPECT_TRUE(silent.WaitClosed(3000));
    // With a 1 s deadline, an upper bound of 1600 ms shows that the close comes from the head
    // deadline counted from connect, not from a later timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1600));
}

TEST_F(HttpServerTest, IdleConnectionIsClosedAfterTheTimeout) {
    HttpServerLimits limits;
    limits.idleTimeoutSeconds = 1;
    Start(limits);
    HttpTestClient idle(m_port);
    // Without the blank line that ends the head, the handler is never called, and only the 1 s
    // idle timeout can end the connection.
    idle.SendRaw("GET / HTTP/1.1\r\n");  // a request that never ends
    EXPECT_TRUE(idle.WaitClosed(4000));
    EXPECT_EQ(m_handler.calls, 0);
}

TEST_F(HttpServerTest, BindFailuresThrowAndLeaveTheServerInactive) {
    Start();
    ScriptedHandler otherHandler;
    HttpServer other(otherHandler);
    for (const auto& [ip, port] : std::vector<std::pair<std::string, int>>{
             {"127.0.0.1", m_port}, {"192.0.2.1", 0}, {"not-an-address", 0}, {"127.0.0.1", 70000}}) {
        other.SetBinding(ip, port);
        EXPECT_THROW(other.Activate(), std::runtime_error) << ip << ":" << port;
        // Each failure leaves the object inactive, so it can be given another binding and
        // activated again.
        EXPECT_FALSE(other.Active());
    }
}

TEST_F(HttpServerTest, DeactivateWaitsForARunningPostAndTheServerCanStartAgain) {
    Start();
    std::atomic<bool> postStarted{false};
    std::atomic<bool> postFinished{false};
    m_handler.answer = [&](const HttpRequest& request) {
        if (request.Method() == "POST") {
            postStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            postFinished = true;
        }
        return HttpResponse::Html("done");
    };
    auto post = std::async(std::launch::async, [&] { return HttpTestClient::Post(m_port, "/p", "a=1"); });
    while (!postStarted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Called while the POST handler is still sleeping.
    m_server->Deactivate();
    EXPECT_TRUE(postFinished) << "Deactivate returned while a handler was running";
    EXPECT_FALSE(m_server->Active());
    // BoundPort returns to 0 and nothing listens on the old port, so connecting to it throws.
    EXPECT_EQ(m_server->BoundPort(), 0);
    EXPECT_THROW(HttpTestClient client(m_port), std::runtime_error);

    // The same port can be bound again right after Deactivate.
    m_server->SetBinding("127.0.0.1", m_port);
    m_server->Activate();
    EXPECT_EQ(HttpTestClient::Get(m_port, "/").body, "done");
    // The post in flight while stopping ends either with its answer or with the connection closed.
    post.wait();
}

}  // namespace
}  // namespace web
