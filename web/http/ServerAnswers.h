#pragma once
// The answers the server gives on its own, without the handler: an error, a refused request.

#include <cstddef>
#include <string>

#include "web/http/HttpResponse.h"

namespace web {

// Error texts are echoed and logged at most this long: a request must not be able to make either big.
inline constexpr std::size_t MaxErrorTextBytes = 300;

// The text cut to at most maxBytes without splitting a UTF-8 sequence, "..." marking the cut.
std::string CapText(const std::string& text, std::size_t maxBytes);

// Status 500 with the error's text (UTF-8, cut to MaxErrorTextBytes, sent as GBK). Never throws.
HttpResponse ErrorResponse(const std::string& message) noexcept;

// A request refused before the handler saw it: "413 Payload Too Large" and the like, with the
// methods allowed on a 405.
HttpResponse RefusalResponse(int status);

}  // namespace web
