#pragma once
// Escaping of text for the places it is written into: SQL literals, script strings and HTML.

#include <string>
#include <string_view>

namespace core {

// Doubles every double quote, for text inside a double-quoted SQL literal.
std::string EscapeQuotes(std::string_view text);
// Backslash before every double quote, then CR LF replaced by "<br>".
std::string EscapeForScript(std::string_view text);
// Escapes & < > " ' for HTML text and attribute values.
std::string HtmlEscape(std::string_view text);

}  // namespace core
