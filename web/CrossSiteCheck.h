#pragma once
// Tells a form post sent by a page of another site from one sent by our own pages, so a link or a
// hidden form elsewhere can neither submit answers nor log a visitor into someone else's account.

#include "web/http/HttpRequest.h"

namespace web {

// True when the browser says the request comes from another site: "Sec-Fetch-Site" other than
// "same-origin" or "none" when the browser sends it (every current browser does), else an "Origin"
// whose host and port differ from the "Host" the request was sent to. A request with neither header
// (an old browser, a script) is taken as our own.
bool IsCrossSiteRequest(const HttpRequest& request);

}  // namespace web
