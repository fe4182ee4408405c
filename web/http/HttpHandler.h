#pragma once
// What the HTTP server calls: the request handler, the choice of thread for a request, and the
// report of errors.

#include <cstddef>
#include <cstdint>
#include <string>

#include "web/http/HttpRequest.h"
#include "web/http/HttpResponse.h"
#include "web/http/ServerAnswers.h"

namespace web {

class IHttpHandler {
public:
    virtual ~IHttpHandler() = default;

    // Answers one request. May run on several threads at once. An exception becomes status 500
    // with its text as the body, and is passed to OnException.
    virtual HttpResponse Handle(const HttpRequest& request) = 0;

    // True for a request that may block (a post waiting for the request lock); it runs on the worker
    // pool so that page requests on the polling threads are never held up. Must be cheap.
    virtual bool IsSlow(const HttpRequest& request) const { return request.Method() == "POST"; }

    // The largest body a request for this document (decoded path) may send, below the server's own
    // limit: a small form has no use for a megabyte, and every request in flight holds its body.
    // Must be cheap.
    virtual std::size_t MaxBodyBytes(const std::string& document) const {
        (void)document;
        return SIZE_MAX;
    }

    // The answer for a status the server gives on its own: a request it refused (400, 413, 414,
    // 431, ...), an exception of Handle (500, detail: its text), no worker free (503). The default
    // is a short text; a site gives its own page.
    virtual HttpResponse StatusPage(int status, const std::string& detail) noexcept {
        if (status == 500) {
            return ErrorResponse(detail);
        }
        try {
            return RefusalResponse(status);
        } catch (...) {
            return HttpResponse::Text(status, {});
        }
    }

    // An error of a request or connection, as one line of text. Must not throw.
    virtual void OnException(const std::string& message) { (void)message; }
};

}  // namespace web
