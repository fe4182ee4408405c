#pragma once
// An HttpResponse handed to libmicrohttpd: checked, its body passed on without a copy where it can be,
// and the headers of the server added.

#include <microhttpd.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "web/http/HttpResponse.h"

namespace web {

// Throws std::runtime_error for a header libmicrohttpd would refuse or, worse, that would split
// the response (an empty name, a line break or NUL in a name, value or the content type).
void CheckResponseHeaders(const HttpResponse& response);

// The libmicrohttpd response with "Server" (serverName, GBK), the content type and the response's
// headers; nullptr when it cannot be made. The body is taken out of response. copiedBytesInFlight
// counts the bytes of pages copied for sending across all responses of one server.
MHD_Response* MakeMhdResponse(HttpResponse& response, const std::string& serverName,
                              std::atomic<std::size_t>& copiedBytesInFlight);

}  // namespace web
