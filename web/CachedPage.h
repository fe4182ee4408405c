#pragma once
// A finished page of the cache, kept as UTF-8 and, converted once when the cache is built, as
// the GBK bytes that are sent; a request then only copies and fills placeholders. Questionnaire
// pages keep only their GBK bytes.

#include <string>
#include <string_view>

namespace web {

struct TCachedPage {
    std::string Utf8;
    std::string Gbk;
};

// A questionnaire page of the cache: its GBK bytes lie in the engine's page store for as long as the
// cache. Its UTF-8 text is not kept (Utf8 stays empty): nothing reads it, and it would double the
// memory of a large cache.
struct TStoredPage {
    std::string_view Utf8;
    std::string_view Gbk;
};

}  // namespace web
