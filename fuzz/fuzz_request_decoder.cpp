// Feeds arbitrary request targets and form bodies to the request decoder. The input is split at the
// first newline into a target and a body. Every decoded text must be valid UTF-8 and the count bound
// must hold; anything else aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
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
    try {
        web::AppendParameters(parts.query, parameters, MaxParameters);
    } catch (const web::RequestDecodeError&) {
    }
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
        web::AppendParameters(body, parameters, MaxParameters);
    } catch (const web::RequestDecodeError&) {
    }
    Check(parameters.size() <= MaxParameters);
    for (const web::HttpParameter& parameter : parameters) {
        Check(core::IsValidUtf8(parameter.name) && core::IsValidUtf8(parameter.value));
    }
    web::IsFormContentType(body);
    return 0;
}
