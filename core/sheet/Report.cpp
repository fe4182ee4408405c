/*
 * Turns the HTML of a question title into the plain, trimmed text of one cell.
 */
#include "core/sheet/Report.h"

#include <utility>

#include "core/AsciiText.h"

namespace core {

std::string PlainTextOfHtml(const std::string& html) {
    std::string text;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            const std::size_t end = html.find('>', i);
            // An unclosed '<' is not a tag: it and everything after it are kept as text.
            if (end == std::string::npos) {
                text.append(html, i, std::string::npos);
                break;
            }
            // Only the two characters after '<' are compared, in any case, so "<br/>" and "<BR >"
            // each become a blank.
            std::string tag = html.substr(i + 1, 2);
            if (tag == "br" || tag == "BR" || tag == "Br" || tag == "bR") {
                text += ' ';
            }
            i = end;
        } else {
            text += html[i];
        }
    }
    // "&amp;" is read last, so an escaped entity stays literal: "&amp;lt;" becomes "&lt;", not
    // "<".
    for (const auto& [entity, character] :
         {std::pair{"&nbsp;", " "}, std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
          std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}}) {
        ReplaceAll(text, entity, character);
    }
    return Trim(text);
}

}  // namespace core
