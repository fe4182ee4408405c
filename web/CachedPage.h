#pragma once
// A finished page of the cache, kept as UTF-8 and, converted once when the cache is built, as
// the GBK bytes that are sent; a request then only copies and fills placeholders. Questionnaire
// pages keep only their GBK bytes.

#include <string>

namespace web {

struct TCachedPage {
    std::string Utf8;
    std::string Gbk;
};

}  // namespace web
