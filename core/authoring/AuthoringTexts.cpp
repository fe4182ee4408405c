/*
 * Converts between typed text and stored rich text. It turns line breaks into "<br>" and back,
 * strips breaks, normalises typed answers, parses a single number strictly and filters characters.
 */
#include "core/authoring/AuthoringTexts.h"

#include <algorithm>
#include <stdexcept>

#include "core/AsciiText.h"
#include "core/ListText.h"

namespace core::authoring {

std::string BreaksToHtml(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CRLF, a lone CR and a lone LF each become one "<br>". For example, "a\r\nb\rc" gives
        // "a<br>b<br>c".
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            result += "<br>";
        } else if (text[i] == '\n') {
            result += "<br>";
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string HtmlToBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Matches "<br>" in any letter case, but only as exactly four characters, so "<br/>" stays
        // as text. Each match becomes CRLF.
        if (text.size() - i >= 4 && text[i] == '<' && (text[i + 1] == 'b' || text[i + 1] == 'B') &&
            (text[i + 2] == 'r' || text[i + 2] == 'R') && text[i + 3] == '>') {
            result += "\r\n";
            i += 4;
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::string RemoveBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [](char c) { return c != '\r' && c != '\n'; });
    return result;
}

std::string StoredAnswer(std::string_view typed) {
    // Trims, drops breaks, then upper-cases ASCII letters only. For example, " a\r\nb " gives
    // "AB".
    std::string answer = RemoveBreaks(Trim(typed));
    for (char& c : answer) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return answer;
}

std::optional<double> ReadNumber(std::string_view text) {
    const std::string trimmed = Trim(text);
    // A text containing the list separator is refused before parsing, so "1`2" is not read as a
    // list. After that, exactly one number must come out, and an invalid_argument failure gives
    // nullopt.
    if (trimmed.empty() || trimmed.find(ListSeparator) != std::string::npos) {
        return std::nullopt;
    }
    try {
        const TFArray numbers = SplitListToFloats(trimmed, ListSeparator);
        if (numbers.size() == 1) {
            return numbers.front();
        }
    } catch (const std::invalid_argument&) {
    }
    return std::nullopt;
}

std::string KeepOnly(std::string_view text, std::string_view allowed) {
    std::string result;
    // Filters byte by byte. A multi-byte character survives only if every one of its bytes is in
    // allowed.
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [allowed](char c) { return allowed.find(c) != std::string_view::npos; });
    return result;
}

}  // namespace core::authoring
