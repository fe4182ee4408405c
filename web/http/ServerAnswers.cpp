/*
 * Builds the answers the server gives without a handler: a 500 with a capped error text, or a
 * refusal whose text is the status number and its reason phrase.
 */
#include "web/http/ServerAnswers.h"

#include <utility>

#include "core/Gbk.h"

namespace web {

std::string CapText(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t end = maxBytes;
    // Steps back over UTF-8 continuation bytes (10xxxxxx). With maxBytes 4 and "ab" followed by a
    // three-byte character, text[4] and text[3] are continuation bytes, so the result is "ab...".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + "...";
}

// Runs on worker threads too, where an escaping exception would end the process.
HttpResponse ErrorResponse(const std::string& message) noexcept {
    try {
        return HttpResponse::Text(500, core::Utf8ToGbk(CapText(message, MaxErrorTextBytes)));
    } catch (...) {
        // If capping or conversion throws, an empty 500 still goes out.
        return HttpResponse::Text(500, {});
    }
}

HttpResponse RefusalResponse(int status) {
    static const std::pair<int, const char*> texts[] = {
        {400, "Bad Request"},
        {405, "Method Not Allowed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {431, "Request Header Fields Too Large"},
    };
    std::string text = "Error";
    // An unlisted status keeps "Error": 418 gives "418 Error".
    for (const auto& [code, reason] : texts) {
        if (code == status) {
            text = reason;
        }
    }
    HttpResponse response = HttpResponse::Text(status, std::to_string(status) + " " + text);
    if (status == 405) {
        response.AddHeader("Allow", "GET, HEAD, POST");
    }
    return response;
}

}  // namespace web
