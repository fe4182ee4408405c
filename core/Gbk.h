#pragma once
// UTF-8 inside, GBK at the edges: the database, the log and the web.

#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

class GbkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 to GBK. Characters GBK cannot hold become "&#NNNN;" (decimal code point), as browsers
// do when they submit a GBK form. Invalid UTF-8 bytes become "?".
std::string Utf8ToGbk(std::string_view utf8);

// GBK to UTF-8. Bytes that are not valid GBK throw GbkError.
std::string GbkToUtf8(std::string_view gbk);

// GBK to UTF-8 without failing: invalid bytes become U+FFFD. For stored data that must stay readable.
std::string GbkToUtf8Lenient(std::string_view gbk);

// What a browser sent from a GBK ("gb2312") page to UTF-8. Browsers decode and encode such pages
// as GB18030, the superset of GBK (plus the single byte 80 for the euro sign), so this accepts
// the characters the GBK table lacks; text is kept as UTF-8 and only the database edge writes
// them as "&#NNNN;". Bytes that are not valid GB18030 throw GbkError.
std::string BrowserGbkToUtf8(std::string_view bytes);
// The same without failing: invalid bytes become U+FFFD.
std::string BrowserGbkToUtf8Lenient(std::string_view bytes);

// True when text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace core
