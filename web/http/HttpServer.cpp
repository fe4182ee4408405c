#include "web/http/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/Gbk.h"
#include "web/http/ConnectionWatch.h"
#include "web/http/RequestDecoder.h"
#include "web/http/SessionHandle.h"
#include "web/http/WorkerPool.h"

namespace web {

namespace {

constexpr const char* ServerName = "墨禾问卷在线服务器";
// Error texts are echoed and logged at most this long: a request must not be able to make either big.
constexpr std::size_t MaxErrorTextBytes = 300;
// Descriptors kept back from the connections for the database, the log, files sent and the threads.
constexpr rlim_t ReservedDescriptors = 256;
// Bytes of page copies that responses in flight may hold together (see PiecesResponse).
constexpr std::size_t MaxCopiedBytesInFlight = 64 * 1024 * 1024;
// How long the kernel holds a connection that has sent nothing yet before it is handed over
// anyway (browsers open connections ahead of their requests).
constexpr int DeferAcceptSeconds = 10;

// The state of one request across the calls libmicrohttpd makes for it.
struct RequestContext {
    enum class Phase { New, Receiving, Dispatched, Ready, Answered };

    RequestContext(std::string rawTarget, ConnectionWatch::Connection* watched)
        : target(std::move(rawTarget)), connection(watched) {}

    std::string target;
    ConnectionWatch::Connection* connection;
    std::atomic<Phase> phase{Phase::New};
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::size_t bodyBytesSeen = 0;
    std::unique_ptr<HttpRequest> request;
    HttpResponse response;
};

struct ListenSocket {
    int fd = -1;
    int port = 0;
};

std::string SocketAddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address == nullptr) {
        return {};
    }
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
        return text;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&ip6)) {
            ::inet_ntop(AF_INET, &ip6.s6_addr[12], text, sizeof text);
        } else {
            ::inet_ntop(AF_INET6, &ip6, text, sizeof text);
        }
        return text;
    }
    return {};
}

ListenSocket OpenListenSocket(const std::string& ip, int port, int backlog) {
    if (port < 0 || port > 65535) {
        throw std::runtime_error("invalid port " + std::to_string(port));
    }
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* ip4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* ip6 = reinterpret_cast<sockaddr_in6*>(&address);
    std::string host = ip.empty() ? "0.0.0.0" : ip;
    if (::inet_pton(AF_INET, host.c_str(), &ip4->sin_addr) == 1) {
        ip4->sin_family = AF_INET;
        ip4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, host.c_str(), &ip6->sin6_addr) == 1) {
        ip6->sin6_family = AF_INET6;
        ip6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof(sockaddr_in6);
    } else {
        throw std::runtime_error("invalid listening address " + host);
    }
    int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error(std::string("cannot create a socket: ") + std::strerror(errno));
    }
    // A restart right after a stop must not fail on connections still in TIME_WAIT.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A connection is handed over only once its first bytes are in: the request is then read at
    // once, without first waiting for it in the epoll set, and connections that send nothing stay
    // with the kernel instead of taking places of ours. Only advice: without it the server works
    // the same.
    int deferSeconds = DeferAcceptSeconds;
    ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof deferSeconds);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, backlog) != 0) {
        int error = errno;
        ::close(fd);
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                 std::strerror(error));
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return {fd, boundPort};
}

bool IsAllowedMethod(std::string_view method) {
    return method == "GET" || method == "HEAD" || method == "POST";
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A header libmicrohttpd would refuse or, worse, that would split the response.
void CheckResponseHeaders(const HttpResponse& response) {
    for (const auto& [name, value] : response.Headers()) {
        if (name.empty() || HasLineBreakOrNul(name) || HasLineBreakOrNul(value)) {
            throw std::runtime_error("invalid response header \"" + name + "\"");
        }
    }
    if (HasLineBreakOrNul(response.ContentType())) {
        throw std::runtime_error("invalid response content type");
    }
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                         size_t valueSize) {
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
    headers->emplace_back(std::string(key, keySize), value ? std::string(value, valueSize) : std::string{});
    return MHD_YES;
}

// The processors this process may run on (its affinity, as taskset or a container sets it), at
// least one and at most a few: the polling threads only copy finished pages.
unsigned PollingThreadCount(unsigned configured) {
    if (configured > 0) {
        return configured;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int count = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 2;
    return static_cast<unsigned>(std::clamp(count, 1, 8));
}

void DeleteBody(void* cls) {
    delete static_cast<std::string*>(cls);
}

void ReleaseSharedBody(void* cls) {
    delete static_cast<std::shared_ptr<const std::string>*>(cls);
}

void ReleasePiecesOwner(void* cls) {
    delete static_cast<std::shared_ptr<const void>*>(cls);
}

// A page's pieces copied into one buffer, counted against the bytes all such copies may hold.
struct CopiedPieces {
    std::string bytes;
    std::atomic<std::size_t>* bytesInFlight;
};

void ReleaseCopiedPieces(void* cls) {
    auto* copy = static_cast<CopiedPieces*>(cls);
    copy->bytesInFlight->fetch_sub(copy->bytes.size(), std::memory_order_relaxed);
    delete copy;
}

// The pieces as one response; the library copies the list, not the bytes.
MHD_Response* IovecResponse(const HttpResponse& response) {
    std::vector<MHD_IoVec> buffers;
    buffers.reserve(response.Pieces().size());
    for (std::string_view piece : response.Pieces()) {
        if (!piece.empty()) {
            buffers.push_back({piece.data(), piece.size()});
        }
    }
    auto* owner = new std::shared_ptr<const void>(response.PiecesOwner());
    MHD_Response* created = MHD_create_response_from_iovec(
        buffers.data(), static_cast<unsigned>(buffers.size()), &ReleasePiecesOwner, owner);
    if (created == nullptr) {
        delete owner;
    }
    return created;
}

// libmicrohttpd writes the header of an iovec response on its own, ahead of the body: two writes
// and two TCP segments for every page, which a connection per request pays in full. Copied into one
// buffer, the page goes out with its header in one write. The copies in flight are bounded, so that
// many clients reading slowly cannot make them grow without end: beyond the bound a page goes out
// in pieces again, which hold no memory of their own.
MHD_Response* PiecesResponse(const HttpResponse& response, std::atomic<std::size_t>& bytesInFlight) {
    std::size_t total = 0;
    for (std::string_view piece : response.Pieces()) {
        total += piece.size();
    }
    if (bytesInFlight.load(std::memory_order_relaxed) + total > MaxCopiedBytesInFlight) {
        return IovecResponse(response);
    }
    auto copy = std::make_unique<CopiedPieces>();
    copy->bytes.reserve(total);
    for (std::string_view piece : response.Pieces()) {
        copy->bytes.append(piece);
    }
    copy->bytesInFlight = &bytesInFlight;
    bytesInFlight.fetch_add(total, std::memory_order_relaxed);
    MHD_Response* created = MHD_create_response_from_buffer_with_free_callback_cls(
        total, copy->bytes.data(), &ReleaseCopiedPieces, copy.get());
    CopiedPieces* owned = copy.release();
    if (created == nullptr) {
        ReleaseCopiedPieces(owned);
    }
    return created;
}

// The text cut to at most maxBytes without splitting a UTF-8 sequence, "..." marking the cut.
std::string CapText(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + "...";
}

// Status 500 with the error's text. Runs on worker threads too, where an escaping exception would end
// the process, so it never throws.
HttpResponse ErrorResponse(const std::string& message) noexcept {
    try {
        return HttpResponse::Text(500, core::Utf8ToGbk(CapText(message, MaxErrorTextBytes)));
    } catch (...) {
        return HttpResponse::Text(500, {});
    }
}

// Raises the soft limit of open files to the hard one (each connection takes a descriptor) and returns
// the limit in force.
rlim_t RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return limit.rlim_cur;
}

// The connection limit the open-file limit allows.
unsigned ConnectionLimit(unsigned wanted) {
    const rlim_t files = RaiseOpenFileLimit();
    const rlim_t usable = files > 2 * ReservedDescriptors ? files - ReservedDescriptors : files / 2;
    return static_cast<unsigned>(std::min<rlim_t>(wanted, usable));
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
    MHD_Daemon* daemon = nullptr;
    std::unique_ptr<WorkerPool> workers;
    std::unique_ptr<ConnectionWatch> watch;
    TlsCredentials tls;
    bool https = false;  // of the running daemon; read by requests without the control lock
    int boundPort = 0;
    std::atomic<std::size_t> copiedBytesInFlight{0};

    void Start();
    void Stop();

    MHD_Result OnAccess(RequestContext& context, MHD_Connection* connection, const char* method,
                        const char* version, const char* uploadData, size_t* uploadSize);
    std::optional<int> RefusalOfHead(RequestContext& context, MHD_Connection* connection,
                                     std::string_view method, std::string_view version);
    MHD_Result Receive(RequestContext& context, const char* uploadData, size_t* uploadSize);
    MHD_Result Dispatch(RequestContext& context, MHD_Connection* connection, const char* method);
    HttpRequest BuildRequest(RequestContext& context, MHD_Connection* connection, const char* method);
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
    ListenSocket listen = OpenListenSocket(ip, port, static_cast<int>(limits.listenBacklog));
    const unsigned connectionLimit = ConnectionLimit(limits.maxConnections);
    // When nine in ten connections are taken, waiting ones are closed until eight in ten are.
    ConnectionWatch::Options watchOptions;
    watchOptions.headDeadline = std::chrono::seconds(limits.headDeadlineSeconds);
    watchOptions.bodyDeadline = std::chrono::seconds(limits.bodyDeadlineSeconds);
    watchOptions.bodyBytesPerSecond = limits.bodyBytesPerSecond;
    watchOptions.shortAbove = connectionLimit / 10 * 9;
    watchOptions.relievedAt = connectionLimit / 10 * 8;
    watch = std::make_unique<ConnectionWatch>(watchOptions);
    workers = std::make_unique<WorkerPool>(limits.workerThreads);
    // The connection's memory pool holds the request line and headers the limit allows plus the body
    // buffer; anything bigger libmicrohttpd refuses by itself. It is cleared for every request, so a
    // pool bigger than needed costs time on each one.
    size_t memoryLimit = std::max<size_t>(16 * 1024, limits.maxHeaderBytes * 2);
    // libmicrohttpd gets its own descriptor of the socket: whether it closes it on a failed start is
    // not promised, and a second close could hit a descriptor another thread has just opened.
    int daemonFd = ::fcntl(listen.fd, F_DUPFD_CLOEXEC, 0);
    ::close(listen.fd);
    if (daemonFd < 0) {
        throw std::runtime_error(std::string("cannot listen: ") + std::strerror(errno));
    }
    auto function = [](auto* pointer) { return reinterpret_cast<intptr_t>(pointer); };
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_EXTERNAL_LOGGER, function(&Impl::Log), this},
        {MHD_OPTION_LISTEN_SOCKET, daemonFd, nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, PollingThreadCount(limits.pollingThreads), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, limits.idleTimeoutSeconds, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.maxConnectionsPerIp, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, connectionLimit, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(memoryLimit), nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, function(&Impl::LogUri), this},
        {MHD_OPTION_NOTIFY_COMPLETED, function(&Impl::Completed), this},
        {MHD_OPTION_NOTIFY_CONNECTION, function(&Impl::NotifyConnection), this},
    };
    // Turbo: a new connection is read at once instead of after a round through epoll, and is only
    // added to the epoll set when it has to wait; a connection is closed without a shutdown first.
    // A page on a new connection then costs three system calls fewer (epoll add and delete, shutdown).
    unsigned flags =
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG | MHD_USE_TURBO;
    if (tls.Enabled()) {
        flags |= MHD_USE_TLS;
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(tls.certificatePem.c_str())});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(tls.keyPem.c_str())});
        if (tls.priorities.empty()) {
            tls.priorities = DefaultTlsPriorities;
        }
        options.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(tls.priorities.c_str())});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::Access, this, MHD_OPTION_ARRAY,
                              options.data(), MHD_OPTION_END);
    if (daemon == nullptr) {
        workers.reset();
        watch.reset();
        throw std::runtime_error(
            tls.Enabled() ? "the HTTPS server could not be started (certificate, key or TLS priorities?)"
                          : "the HTTP server could not be started");
    }
    watch->Start();
    https = tls.Enabled();
    boundPort = listen.port;
}

// Suspended connections must all be resumed before the daemon stops, so the pool (whose tasks
// resume them) is drained first; accepting is stopped before that so no new work arrives.
void HttpServer::Impl::Stop() {
    MHD_socket listenFd = MHD_quiesce_daemon(daemon);
    workers->Shutdown();
    watch->Stop();
    MHD_stop_daemon(daemon);
    if (listenFd != MHD_INVALID_SOCKET) {
        ::close(listenFd);
    }
    daemon = nullptr;
    workers.reset();
    watch.reset();
    boundPort = 0;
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
        return new RequestContext(uri ? uri : "", watched);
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
            *socketContext = info ? self->watch->Opened(info->connect_fd) : nullptr;
        } else {
            self->watch->Closed(static_cast<ConnectionWatch::Connection*>(*socketContext));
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
            if (std::optional<int> status = RefusalOfHead(context, connection, method, version)) {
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
            if (context.bodyBytesSeen > limits.maxBodyBytes) {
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

std::optional<int> HttpServer::Impl::RefusalOfHead(RequestContext& context, MHD_Connection* connection,
                                                   std::string_view method, std::string_view version) {
    if (!IsAllowedMethod(method)) {
        return 405;
    }
    size_t requestLine = method.size() + 1 + context.target.size() + 1 + version.size() + 2;
    if (requestLine > limits.maxHeaderBytes) {
        return 414;
    }
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &CollectHeader, &context.headers);
    size_t total = requestLine + 2;
    for (const auto& [name, value] : context.headers) {
        total += name.size() + 2 + value.size() + 2;
    }
    if (total > limits.maxHeaderBytes) {
        return 431;
    }
    const char* contentLength = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
    if (contentLength != nullptr && std::strtoull(contentLength, nullptr, 10) > limits.maxBodyBytes) {
        return 413;
    }
    return std::nullopt;
}

// A body without Content-Length (chunked) can only be found too big while it arrives, and
// libmicrohttpd takes no answer in the middle of a body: the rest is read and dropped, up to as much
// again, then the answer is 413; a body beyond that gets the connection closed.
MHD_Result HttpServer::Impl::Receive(RequestContext& context, const char* uploadData, size_t* uploadSize) {
    context.bodyBytesSeen += *uploadSize;
    if (context.connection != nullptr) {
        context.connection->BodyReceived(*uploadSize);
    }
    if (context.bodyBytesSeen <= limits.maxBodyBytes) {
        context.body.append(uploadData, *uploadSize);
    } else {
        context.body.clear();
        if (context.bodyBytesSeen > 2 * limits.maxBodyBytes) {
            return MHD_NO;
        }
    }
    *uploadSize = 0;
    return MHD_YES;
}

MHD_Result HttpServer::Impl::Dispatch(RequestContext& context, MHD_Connection* connection,
                                      const char* method) {
    std::optional<HttpRequest> request;
    try {
        request = BuildRequest(context, connection, method);
    } catch (const TooManyParametersError&) {
        return Refuse(context, connection, 413);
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

HttpRequest HttpServer::Impl::BuildRequest(RequestContext& context, MHD_Connection* connection,
                                           const char* method) {
    HttpRequest request(method, context.target);
    RequestTarget parts = SplitTarget(context.target);
    request.SetDocument(DecodeDocument(parts.path));
    AppendParameters(parts.query, request.Parameters(), limits.maxParameters);
    for (auto& [name, value] : context.headers) {
        request.AddHeader(std::move(name), std::move(value));
    }
    if (IsFormContentType(request.Header("Content-Type"))) {
        AppendParameters(context.body, request.Parameters(), limits.maxParameters);
    }
    request.SetBody(std::move(context.body));
    std::vector<std::pair<std::string, std::string>> cookies;
    MHD_get_connection_values_n(connection, MHD_COOKIE_KIND, &CollectHeader, &cookies);
    for (auto& [name, value] : cookies) {
        request.AddCookie(std::move(name), std::move(value));
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    request.SetPeerIp(SocketAddressText(info ? info->client_addr : nullptr));
    request.SetSession(std::make_shared<SessionHandle>(*sessions, request.Cookie(SessionStore::CookieName),
                                                       request.PeerIp()));
    return request;
}

// The connection sleeps while a worker runs the handler; the worker's resume wakes it, and the next
// call of the access handler sends what the worker left in the context.
MHD_Result HttpServer::Impl::HandOver(RequestContext& context, MHD_Connection* connection,
                                      HttpRequest request) {
    context.request = std::make_unique<HttpRequest>(std::move(request));
    context.phase = RequestContext::Phase::Dispatched;
    MHD_suspend_connection(connection);
    bool queued = workers->Submit([this, &context, connection] {
        context.response = Run(*context.request);
        context.phase = RequestContext::Phase::Ready;
        // The context may be gone as soon as the connection is resumed: touch nothing after this.
        MHD_resume_connection(connection);
    });
    if (!queued) {
        context.response = HttpResponse::Text(503, "Service Unavailable");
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
        return ErrorResponse(error.what());
    } catch (...) {
        Report("unknown error in the request handler");
        return ErrorResponse("unknown error");
    }
}

MHD_Result HttpServer::Impl::Queue(MHD_Connection* connection, HttpResponse response) {
    MHD_Response* mhdResponse = nullptr;
    if (const std::shared_ptr<const FileBody>& file = response.File()) {
        int fd = ::fcntl(file->Descriptor(), F_DUPFD_CLOEXEC, 0);
        mhdResponse = fd < 0 ? nullptr : MHD_create_response_from_fd64(file->Size(), fd);
        if (mhdResponse == nullptr && fd >= 0) {
            ::close(fd);
        }
    } else if (!response.Pieces().empty()) {
        mhdResponse = PiecesResponse(response, copiedBytesInFlight);
    } else if (const std::shared_ptr<const std::string>& shared = response.SharedBody()) {
        // The response keeps the page alive until the library has sent it; nothing is copied.
        auto* owner = new std::shared_ptr<const std::string>(shared);
        mhdResponse = MHD_create_response_from_buffer_with_free_callback_cls(
            shared->size(), const_cast<char*>(shared->data()), &ReleaseSharedBody, owner);
        if (mhdResponse == nullptr) {
            delete owner;
        }
    } else {
        auto* body = new std::string(response.TakeBody());
        mhdResponse = MHD_create_response_from_buffer_with_free_callback_cls(body->size(), body->data(),
                                                                             &DeleteBody, body);
        if (mhdResponse == nullptr) {
            delete body;
        }
    }
    if (mhdResponse == nullptr) {
        Report("cannot create an HTTP response");
        return MHD_NO;
    }
    MHD_add_response_header(mhdResponse, MHD_HTTP_HEADER_SERVER, serverName.c_str());
    MHD_add_response_header(mhdResponse, MHD_HTTP_HEADER_CONTENT_TYPE, response.ContentType().c_str());
    for (const auto& [name, value] : response.Headers()) {
        MHD_add_response_header(mhdResponse, name.c_str(), value.c_str());
    }
    MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(response.Status()), mhdResponse);
    MHD_destroy_response(mhdResponse);
    return result;
}

MHD_Result HttpServer::Impl::Refuse(RequestContext& context, MHD_Connection* connection, int status) {
    static const std::pair<int, const char*> texts[] = {
        {400, "Bad Request"},
        {405, "Method Not Allowed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {431, "Request Header Fields Too Large"},
    };
    std::string text = "Error";
    for (const auto& [code, reason] : texts) {
        if (code == status) {
            text = reason;
        }
    }
    HttpResponse response = HttpResponse::Text(status, std::to_string(status) + " " + text);
    if (status == 405) {
        response.AddHeader("Allow", "GET, HEAD, POST");
    }
    context.phase = RequestContext::Phase::Answered;
    return Queue(connection, std::move(response));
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
    if (m_impl->daemon == nullptr) {
        m_impl->Start();
    }
}

void HttpServer::Deactivate() {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    if (m_impl->daemon != nullptr) {
        m_impl->Stop();
    }
}

bool HttpServer::Active() const {
    std::lock_guard<std::mutex> lock(m_impl->controlMutex);
    return m_impl->daemon != nullptr;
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
    return m_impl->boundPort;
}

SessionStore& HttpServer::Sessions() {
    return *m_impl->sessions;
}

}  // namespace web
