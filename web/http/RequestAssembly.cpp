#include "web/http/RequestAssembly.h"

#include <cstdlib>

#include "web/http/ListenSocket.h"
#include "web/http/RequestDecoder.h"
#include "web/http/SessionHandle.h"

namespace web {

namespace {

bool IsAllowedMethod(std::string_view method) {
    return method == "GET" || method == "HEAD" || method == "POST";
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                         size_t valueSize) {
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
    headers->emplace_back(std::string(key, keySize), value ? std::string(value, valueSize) : std::string{});
    return MHD_YES;
}

}  // namespace

std::optional<int> RefusalOfHead(RequestContext& context, MHD_Connection* connection, std::string_view method,
                                 std::string_view version, const HttpServerLimits& limits) {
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
    if (IsAmbiguouslyFramed(context.headers)) {
        return 400;
    }
    if (QueryPairCount(SplitTarget(context.target).query) > limits.maxParameters) {
        return 414;
    }
    const char* contentLength = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
    if (contentLength != nullptr) {
        context.declaredBodyBytes = std::strtoull(contentLength, nullptr, 10);
        if (context.declaredBodyBytes > context.maxBodyBytes) {
            return 413;
        }
    }
    return std::nullopt;
}

// A body without Content-Length (chunked) can only be found too big while it arrives, and
// libmicrohttpd takes no answer in the middle of a body: the rest is read and dropped, up to as much
// again, then the answer is 413; a body beyond that gets the connection closed.
bool ReceiveBody(RequestContext& context, const char* data, std::size_t size) {
    context.bodyBytesSeen += size;
    if (context.connection != nullptr) {
        context.connection->BodyReceived(size);
    }
    if (context.bodyBytesSeen <= context.maxBodyBytes) {
        if (context.body.empty() && context.declaredBodyBytes <= context.maxBodyBytes) {
            // Grown piece by piece, a body would end in a buffer up to twice its size.
            context.body.reserve(context.declaredBodyBytes);
        }
        context.body.append(data, size);
    } else {
        context.body.clear();
        if (context.bodyBytesSeen > 2 * context.maxBodyBytes) {
            return false;
        }
    }
    return true;
}

HttpRequest AssembleRequest(RequestContext& context, MHD_Connection* connection, const char* method,
                            const HttpServerLimits& limits, SessionStore& sessions) {
    HttpRequest request(method, context.target);
    RequestTarget parts = SplitTarget(context.target);
    request.SetDocument(DecodeDocument(parts.path));
    AppendParameters(parts.query, request.Parameters(), limits.maxParameters);
    for (auto& [name, value] : context.headers) {
        request.AddHeader(std::move(name), std::move(value));
    }
    if (IsFormContentType(request.Header("Content-Type"))) {
        AppendParameters(context.body, request.Parameters(), limits.maxParameters, BodyCharset(context.body));
        // The parameters carry it now; a megabyte form is not held twice while it waits for a worker.
        std::string().swap(context.body);
    }
    request.SetBody(std::move(context.body));
    std::vector<std::pair<std::string, std::string>> cookies;
    MHD_get_connection_values_n(connection, MHD_COOKIE_KIND, &CollectHeader, &cookies);
    for (auto& [name, value] : cookies) {
        request.AddCookie(std::move(name), std::move(value));
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    request.SetPeerIp(SocketAddressText(info ? info->client_addr : nullptr));
    request.SetSession(std::make_shared<SessionHandle>(sessions, request.Cookie(SessionStore::CookieName),
                                                       request.PeerIp()));
    return request;
}

}  // namespace web
