/*
 * Replaces four exact input-tag spellings in the HTML with a glyph and a space, and returns the
 * changed copy; tags written any other way stay as they are.
 */
#include "core/stats/PreviewGlyphs.h"

#include <utility>

namespace core {

std::string DrawFormControlsAsGlyphs(std::string html) {
    // Checked forms first: the unchecked ones are their prefixes.
    static const std::pair<const char*, const char*> controls[] = {
        {"<input type=\"radio\" checked>", "◉ "},
        {"<input type=\"radio\">", "○ "},
        {"<input type=\"checkbox\" checked>", "☑ "},
        {"<input type=\"checkbox\">", "☐ "},
    };
    for (const auto& [control, glyph] : controls) {
        const std::string from = control;
        const std::string to = glyph;
        for (std::size_t at = html.find(from); at != std::string::npos;
             at = html.find(from, at + to.size())) {
            html.replace(at, from.size(), to);
        }
    }
    return html;
}

}  // namespace core
