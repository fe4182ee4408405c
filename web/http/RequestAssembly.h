#pragma once
// A request put together across the calls libmicrohttpd makes for it: the head checked against the
// limits, the body collected, then the HttpRequest the handler sees.

#include <microhttpd.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/http/ConnectionWatch.h"
#include "web/http/HttpRequest.h"
#include "web/http/HttpResponse.h"
#include "web/http/HttpServerLimits.h"
#include "web/http/SessionStore.h"

namespace web {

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
    std::size_t declaredBodyBytes = 0;  // its Content-Length, 0 without one
    std::size_t maxBodyBytes = 0;       // the server's limit, or the document's own when lower
    std::unique_ptr<HttpRequest> request;
    HttpResponse response;
};

// The status the request is refused with once its head is in (405; 414 for a target too long or
// with too many query parameters; 431; 400 for a body framed two ways or two lengths; 413 for a
// declared body too big), or nothing; collects the headers into the context.
std::optional<int> RefusalOfHead(RequestContext& context, MHD_Connection* connection, std::string_view method,
                                 std::string_view version, const HttpServerLimits& limits);

// Takes one piece of the body; false when the connection is to be closed (a body beyond twice the
// request's limit, context.maxBodyBytes).
bool ReceiveBody(RequestContext& context, const char* data, std::size_t size);

// The request with decoded document, parameters (query, then a form body), headers, cookies, peer
// address and session. Throws TooManyParametersError or RequestDecodeError.
HttpRequest AssembleRequest(RequestContext& context, MHD_Connection* connection, const char* method,
                            const HttpServerLimits& limits, SessionStore& sessions);

}  // namespace web
