#include "web/http/HttpServer.h"

#include <microhttpd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/Gbk.h"
#include "web/http/HttpDaemon.h"
#include "web/http/MhdResponse.h"
#include "web/http/RequestAssembly.h"
#include "web/http/RequestDecoder.h"
#include "web/http/ServerAnswers.h"
#include "web/http/SessionHandle.h"

namespace web {

namespace {

constexpr const char* ServerName = "墨禾问卷在线服务器";

// libmicrohttpd parses the query into records of the connection's small memory pool right after
// this callback; a query of a few hundred pairs exhausts the pool, and the connection then hangs
// without an answer until a deadline ends it. The query is decoded from the copy taken here, with
// its own limit and a proper refusal, so the library is given an empty one: the callback gets the
// library's own buffer of the request line, where the query follows the "?".
void SkipLibraryQueryParsing(const char* uri) {
    if (uri == nullptr) {
        return;
    }
    if (char* query = const_cast<char*>(std::strchr(uri, '?'))) {
        query[1] = '\0';
    }
}

// Every answer, pages, files and refusals alike: no other site may frame our pages (a questionnaire
// in a hidden frame can be answered by clicks the respondent never meant), addresses of our pages
// are not passed to other sites, no type is guessed from the bytes, and over HTTPS the browser is
// told to use nothing else for a year. A header the handler set itself is kept.
void AddProtectionHeaders(HttpResponse& response, bool https) {
    std::pair<const char*, const char*> headers[] = {
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy", "frame-ancestors 'none'"},
        {"Referrer-Policy", "same-origin"},
        {"Strict-Transport-Security", "max-age=31536000"},
    };
    for (const auto& [name, value] : headers) {
        const bool hstsOverHttp = std::string_view(name) == "Strict-Transport-Security" && !https;
        if (!hstsOverHttp && response.Header(name).empty()) {
            response.AddHeader(name, value);
        }
    }
}

}  // namespace

struct HttpServer::Impl {
    Impl(IHttpHandler& handlerRef, HttpServerLimits limitsValue, std::shared_ptr<SessionStore> store)
        : handler(handlerRef),
          limits(limitsValue),
          sessions(store ? std::move(store) : std::make_shared<SessionStore>()),
          serverName(core::Utf8ToGbk(ServerName)) {}

    IHttpHandler& handler;
    const HttpServerLimits limits;
    std::shared_ptr<SessionStore> sessions;
    const std::string serverName;  // GBK: header bytes must be single octets
    std::string ip;
    int port = 80;
    mutable std::mutex controlMutex;
    HttpDaemon daemon;
    TlsCredentials tls;
    bool https = false;  // of the running daemon; read by requests without the control lock
    std::atomic<std::size_t> copiedBytesInFlight{0};

    void Start();

    MHD_Result OnAccess(RequestContext& context, MHD_Connection* connection, const char* method,
                        const char* version, const char* uploadData, size_t* uploadSize);
    MHD_Result Receive(RequestContext& context, const char* uploadData, size_t* uploadSize);
    std::size_t BodyLimitFor(const std::string& target) noexcept;
    MHD_Result Dispatch(RequestContext& context, MHD_Connection* connection, const char* method);
    MHD_Result HandOver(RequestContext& context, MHD_Connection* connection, HttpRequest request);
    HttpResponse Run(const HttpRequest& request);
    MHD_Result Queue(MHD_Connection* connection, HttpResponse response);
    MHD_Result Refuse(RequestContext& context, MHD_Connection* connection, int status);
    void Report(const std::string& message) noexcept;

    static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* uploadData, size_t* uploadSize, void** conCls);
    static void* LogUri(void* cls, const char* uri, MHD_Connection* connection);
    static void Completed(void* cls, MHD_Connection* connection, void** conCls,
                          MHD_RequestTerminationCode code);
    static void Log(void* cls, const char* format, va_list arguments);
    static void NotifyConnection(void* cls, MHD_Connection* connection, void** socketContext,
                                 MHD_ConnectionNotificationCode code);
};

void HttpServer::Impl::Start() {
    HttpDaemon::Callbacks callbacks;
    callbacks.cls = this;
    callbacks.access = &Impl::Access;
    callbacks.logUri = &Impl::LogUri;
    callbacks.completed = &Impl::Completed;
    callbacks.notifyConnection = &Impl::NotifyConnection;
    callbacks.log = &Impl::Log;
    daemon.Start(ip, port, limits, tls, callbacks);
    https = tls.Enabled();
}

MHD_Result HttpServer::Impl::Access(void* cls, MHD_Connection* connection, const char* url,
                                    const char* method, const char* version, const char* uploadData,
                                    size_t* uploadSize, void** conCls) {
    auto* self = static_cast<Impl*>(cls);
    try {
        if (*conCls == nullptr) {
            *conCls = LogUri(cls, url ? url : "/", connection);
        }
        return self->OnAccess(*static_cast<RequestContext*>(*conCls), connection, method, version, uploadData,
                              uploadSize);
    } catch (const std::exception& error) {
        self->Report(error.what());
    } catch (...) {
        self->Report("unknown error in the HTTP server");
    }
    return MHD_NO;
}

void* HttpServer::Impl::LogUri(void* cls, const char* uri, MHD_Connection* connection) {
    try {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        auto* watched = info ? static_cast<ConnectionWatch::Connection*>(info->socket_context) : nullptr;
        auto* context = new RequestContext(uri ? uri : "", watched);
        SkipLibraryQueryParsing(uri);
        return context;
    } catch (...) {
        static_cast<Impl*>(cls)->Report("out of memory for a request");
        return nullptr;
    }
}

void HttpServer::Impl::Completed(void*, MHD_Connection*, void** conCls, MHD_RequestTerminationCode) {
    auto* context = static_cast<RequestContext*>(*conCls);
    if (context != nullptr && context->connection != nullptr) {
        context->connection->Answered(std::chrono::steady_clock::now());
    }
    delete context;
    *conCls = nullptr;
}

// The closing notice comes before libmicrohttpd closes the socket, so the watch lets go of the
// descriptor while it is still this connection's.
void HttpServer::Impl::NotifyConnection(void* cls, MHD_Connection* connection, void** socketContext,
                                        MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    try {
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            *socketContext = info ? self->daemon.Watch().Opened(info->connect_fd) : nullptr;
        } else {
            self->daemon.Watch().Closed(static_cast<ConnectionWatch::Connection*>(*socketContext));
            *socketContext = nullptr;
        }
    } catch (...) {
        self->Report("out of memory for a connection");
    }
}

void HttpServer::Impl::Log(void* cls, const char* format, va_list arguments) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::string message(line);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    static_cast<Impl*>(cls)->Report("HTTP server: " + message);
}

// libmicrohttpd calls once when the headers are in, once per piece of body, once at the end of the
// body and once more after a suspended connection is resumed.
MHD_Result HttpServer::Impl::OnAccess(RequestContext& context, MHD_Connection* connection, const char* method,
                                      const char* version, const char* uploadData, size_t* uploadSize) {
    switch (context.phase.load()) {
        case RequestContext::Phase::New:
            context.phase = RequestContext::Phase::Receiving;
            if (context.connection != nullptr) {
                context.connection->HeadReceived(std::chrono::steady_clock::now());
            }
            context.maxBodyBytes = BodyLimitFor(context.target);
            if (std::optional<int> status = RefusalOfHead(context, connection, method, version, limits)) {
                // Answering now closes the connection, which is right for a request refused before
                // its body was read.
                return Refuse(context, connection, *status);
            }
            // A response queued on this first call would force "Connection: close"; wait for the next.
            return MHD_YES;
        case RequestContext::Phase::Receiving:
            if (*uploadSize != 0) {
                return Receive(context, uploadData, uploadSize);
            }
            if (context.connection != nullptr) {
                context.connection->BodyComplete();
            }
            if (context.bodyBytesSeen > context.maxBodyBytes) {
                return Refuse(context, connection, 413);
            }
            return Dispatch(context, connection, method);
        case RequestContext::Phase::Ready:
            context.phase = RequestContext::Phase::Answered;
            return Queue(connection, std::move(context.response));
        case RequestContext::Phase::Dispatched:
        case RequestContext::Phase::Answered:
            *uploadSize = 0;
            return MHD_YES;
    }
    return MHD_NO;
}

std::size_t HttpServer::Impl::BodyLimitFor(const std::string& target) noexcept {
    try {
        return std::min(limits.maxBodyBytes, handler.MaxBodyBytes(DecodeDocument(SplitTarget(target).path)));
    } catch (...) {
        return limits.maxBodyBytes;  // a path that does not decode is refused once the body is in
    }
}

MHD_Result HttpServer::Impl::Receive(RequestContext& context, const char* uploadData, size_t* uploadSize) {
    if (!ReceiveBody(context, uploadData, *uploadSize)) {
        return MHD_NO;
    }
    *uploadSize = 0;
    return MHD_YES;
}

MHD_Result HttpServer::Impl::Dispatch(RequestContext& context, MHD_Connection* connection,
                                      const char* method) {
    std::optional<HttpRequest> request;
    try {
        request = AssembleRequest(context, connection, method, limits, *sessions);
    } catch (const TooManyParametersError&) {
        // The query was counted with the head; this is the form's.
        return Refuse(context, connection, 400);
    } catch (const RequestDecodeError&) {
        return Refuse(context, connection, 400);
    }
    bool slow = false;
    try {
        slow = handler.IsSlow(*request);
    } catch (const std::exception& error) {
        Report(error.what());
    }
    if (slow) {
        return HandOver(context, connection, std::move(*request));
    }
    context.phase = RequestContext::Phase::Answered;
    return Queue(connection, Run(*request));
}

// The connection sleeps while a worker runs the handler; the worker's resume wakes it, and the next
// call of the access handler sends what the worker left in the context.
MHD_Result HttpServer::Impl::HandOver(RequestContext& context, MHD_Connection* connection,
                                      HttpRequest request) {
    context.request = std::make_unique<HttpRequest>(std::move(request));
    context.phase = RequestContext::Phase::Dispatched;
    MHD_suspend_connection(connection);
    bool queued = daemon.Workers().Submit([this, &context, connection] {
        context.response = Run(*context.request);
        context.phase = RequestContext::Phase::Ready;
        // The context may be gone as soon as the connection is resumed: touch nothing after this.
        MHD_resume_connection(connection);
    });
    if (!queued) {
        context.response = handler.StatusPage(503, {});
        context.phase = RequestContext::Phase::Ready;
        MHD_resume_connection(connection);
    }
    return MHD_YES;
}

HttpResponse HttpServer::Impl::Run(const HttpRequest& request) {
    try {
        HttpResponse response = handler.Handle(request);
        CheckResponseHeaders(response);
        if (std::optional<std::string> cookie = request.Session().SetCookieValue()) {
            response.AddHeader("Set-Cookie", *cookie);
        }
        if (https) {
            // Under HTTPS the browser must never send a cookie of ours over plain HTTP.
            response.MarkCookiesSecure();
        }
        return response;
    } catch (const std::exception& error) {
        Report(error.what());
        return handler.StatusPage(500, CapText(error.what(), MaxErrorTextBytes));
    } catch (...) {
        Report("unknown error in the request handler");
        return handler.StatusPage(500, "unknown error");
    }
}

MHD_Result HttpServer::Impl::Queue(MHD_Connection* connection, HttpResponse response) {
    AddProtectionHeaders(response, https);
    MHD_Response* mhdResponse = MakeMhdResponse(response, serverName, copiedBytesInFlight);
    if (mhdResponse == nullptr) {
        Report("cannot create an HTTP response");
        return MHD_NO;
    }
    MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(response.Status()), mhdResponse);
    MHD_destroy_response(mhdResponse);
    return result;
}

MHD_Result HttpServer::Impl::Refuse(RequestContext& context, MHD_Connection* connection, int status) {
    context.phase = RequestContext::Phase::Answered;
    return Queue(connection, handler.StatusPage(status, {}));
}

void HttpServer::Impl::Report(const std::string& message) noexcept {
    try {
        handler.OnException(CapText(message, MaxErrorTextBytes));
    } catch (...) {
        // The exception callback is the last place an error can go.
    }
}

HttpServer::HttpServer(IHttpHandler& handler, HttpServerLimits limits, std::shared_ptr<SessionStore> sessions)
    : m_impl(std::make_unique<Impl>(handler, limits, std::move(sessions))) {}

HttpServer::~HttpServer() {
    Deactivate();
}

void HttpServer::SetBinding(const std::string& ip, int port) {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    m_impl->ip = ip;
    m_impl->port = port;
}

void HttpServer::Activate() {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    if (!m_impl->daemon.Running()) {
        m_impl->Start();
    }
}

void HttpServer::Deactivate() {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    if (m_impl->daemon.Running()) {
        m_impl->daemon.Stop();
    }
}

bool HttpServer::Active() const {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    return m_impl->daemon.Running();
}

void HttpServer::SetTls(TlsCredentials credentials) {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    m_impl->tls = std::move(credentials);
}

bool HttpServer::Https() const {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    return m_impl->tls.Enabled();
}

int HttpServer::BoundPort() const {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    return m_impl->daemon.BoundPort();
}

std::string HttpServer::BoundAddress() const {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    return m_impl->daemon.BoundAddress();
}

SessionStore& HttpServer::Sessions() {
    return *m_impl->sessions;
}

}  // namespace web
