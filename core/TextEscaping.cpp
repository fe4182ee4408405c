#include "core/TextEscaping.h"

namespace core {

std::string EscapeQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '"')
            result.push_back('"');
        result.push_back(c);
    }
    return result;
}

// The text ends up inside a double-quoted script string of a page: a backslash or a line break
// left as it is would end or break the string and blank the whole page, and "</" could close the
// script element, so those are escaped as well as the quotes.
std::string EscapeForScript(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '"') {
            result.push_back('\\');
            result.push_back(c);
        } else if (c == '\r' || c == '\n') {
            result += "<br>";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '/' && !result.empty() && result.back() == '<') {
            result += "\\/";
        } else {
            result.push_back(c);
        }
    }
    return result;
}

std::string HtmlEscape(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 8 + 8);
    for (char c : text) {
        switch (c) {
            case '&':
                result += "&amp;";
                break;
            case '<':
                result += "&lt;";
                break;
            case '>':
                result += "&gt;";
                break;
            case '"':
                result += "&quot;";
                break;
            case '\'':
                result += "&#39;";
                break;
            default:
                result.push_back(c);
                break;
        }
    }
    return result;
}

}  // namespace core
