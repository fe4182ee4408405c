#pragma once
// The tool bar commands of the HTML text editor as text rules: each takes the selected text and
// gives what replaces the whole selection, or nothing when the text stays as it is. The selection
// is trimmed first, so a command that wraps it also drops the blanks around it.

#include <optional>
#include <string>
#include <string_view>

#include "core/HlsColor.h"

namespace core::authoring {

enum class HtmlCommand { Bold, Italic, Underline, Sup, Sub, Blank, Table };

// Bold .. Sub wrap a non-empty selection; Blank gives "&nbsp;" and Table an empty or filled cell
// whatever the selection.
std::optional<std::string> HtmlCommandText(HtmlCommand command, std::string_view selection);

// "#RRGGBB", upper-case hexadecimal.
std::string HtmlColorText(const RgbColor& color);
// Nothing for an empty selection (no dialog is shown); otherwise the font tag around it, or the
// trimmed selection when the dialog was cancelled (chosen empty).
std::optional<std::string> FontColorText(std::string_view selection, const std::optional<RgbColor>& chosen);

// The link box's default answer.
inline constexpr const char* DefaultLinkAddress = "http://";
// An address is linked when, trimmed, it begins with "http://" or "https://" and has more after it.
bool IsAcceptedLink(std::string_view address);
// Nothing for an empty selection (no box is shown); otherwise the link around it, or the trimmed
// selection when the address was refused or the box cancelled (answer empty).
std::optional<std::string> LinkText(std::string_view selection, const std::optional<std::string>& answer);

}  // namespace core::authoring
