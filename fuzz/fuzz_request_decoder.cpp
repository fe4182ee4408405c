// Feeds arbitrary request targets and form bodies to the request decoder. The input is split at the
// first newline into a target and a body. Every decoded text must be valid UTF-8 and the count bound
// must hold; anything else aborts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Gbk.h"
#include "web/http/RequestDecoder.h"

namespace {

constexpr std::size_t MaxParameters = 64;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void DecodeTarget(std::string_view target, std::vector<web::HttpParameter>& parameters) {
    web::RequestTarget parts = web::SplitTarget(target);
    Check(parts.path.size() + parts.query.size() <= target.size());
    try {
        Check(core::IsValidUtf8(web::DecodeDocument(parts.path)));
    } catch (const web::RequestDecodeError&) {
    }
    const std::size_t before = parameters.size();
    try {
        web::AppendParameters(parts.query, parameters, MaxParameters);
        // The count taken with the request head is the count the decoding gives.
        Check(parameters.size() - before == web::QueryPairCount(parts.query));
    } catch (const web::TooManyParametersError&) {
        Check(web::QueryPairCount(parts.query) > MaxParameters - before);
    } catch (const web::RequestDecodeError&) {
    }
}

// The body's lines as "name: value" headers: the framing check must not crash on any of them, and a
// lone well-formed length is never ambiguous.
void CheckFraming(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (std::size_t start = 0; start < body.size() && headers.size() < 16;) {
        std::size_t end = std::min(body.find('\n', start), body.size());
        std::string_view line = body.substr(start, end - start);
        const std::size_t colon = line.find(':');
        headers.emplace_back(std::string(line.substr(0, colon)), colon == std::string_view::npos
                                                                     ? std::string()
                                                                     : std::string(line.substr(colon + 1)));
        start = end + 1;
    }
    web::IsAmbiguouslyFramed(headers);
    Check(!web::IsAmbiguouslyFramed({{"Content-Length", "12"}}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    std::string_view target = input.substr(0, newline);
    std::string_view body =
        newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

    std::vector<web::HttpParameter> parameters;
    DecodeTarget(target, parameters);
    try {
        web::AppendParameters(body, parameters, MaxParameters, web::BodyCharset(body));
    } catch (const web::RequestDecodeError&) {
    }
    Check(parameters.size() <= MaxParameters);
    for (const web::HttpParameter& parameter : parameters) {
        Check(core::IsValidUtf8(parameter.name) && core::IsValidUtf8(parameter.value));
    }
    web::IsFormContentType(body);
    CheckFraming(body);
    return 0;
}
