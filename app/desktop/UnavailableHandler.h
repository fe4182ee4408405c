#pragma once
// The request handler of the desktop program's HTTP server until the request dispatcher is part of
// the build: every request is answered with status 503 and a short text, so a browser sees why.

#include "web/HttpHandler.h"

namespace app {

class TUnavailableHandler : public web::IHttpHandler {
public:
    web::HttpResponse Handle(const web::HttpRequest& request) override;
};

}  // namespace app
