/*
 * Turns the editor's tool bar actions into the HTML that replaces a trimmed selection.
 * HtmlCommandText handles the tag commands and the fixed-text ones. FontColorText and LinkText
 * take a dialog's result and fall back to the trimmed selection when it was cancelled or refused.
 * HtmlColorText formats the chosen colour for the font tag, and IsAcceptedLink decides which
 * addresses LinkText turns into a link.
 */
#include "core/authoring/HtmlEditCommands.h"

#include <cstdio>

#include "core/AsciiText.h"
#include "core/HlsColor.h"

namespace core::authoring {

namespace {

std::string Wrap(const char* tag, const std::string& text) {
    return std::string("<") + tag + ">" + text + "</" + tag + ">";
}

}  // namespace

// Blank and Table are answered before the empty check, so they still work on an empty selection;
// every other command needs some text.
std::optional<std::string> HtmlCommandText(HtmlCommand command, std::string_view selection) {
    const std::string text = Trim(selection);
    switch (command) {
        case HtmlCommand::Blank:
            return std::string("&nbsp;");
        case HtmlCommand::Table:
            return "<table border=0><tr><td>" + text + "</td></tr></table>";
        default:
            break;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    switch (command) {
        case HtmlCommand::Bold:
            return Wrap("b", text);
        case HtmlCommand::Italic:
            return Wrap("i", text);
        case HtmlCommand::Underline:
            return Wrap("u", text);
        case HtmlCommand::Sup:
            return Wrap("sup", text);
        case HtmlCommand::Sub:
            return Wrap("sub", text);
        // Blank and Table never get here; any command not listed gives nothing.
        default:
            return std::nullopt;
    }
}

std::string HtmlColorText(const RgbColor& color) {
    // Room for "#", three two-digit pairs and the terminator; masking each channel with 0xFF keeps
    // every pair to two digits, so red 255, green 128, blue 0 gives "#FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%.2X%.2X%.2X", color.red & 0xFF, color.green & 0xFF,
                  color.blue & 0xFF);
    return text;
}

std::optional<std::string> FontColorText(std::string_view selection, const std::optional<RgbColor>& chosen) {
    const std::string text = Trim(selection);
    if (text.empty()) {
        return std::nullopt;
    }
    if (!chosen) {
        return text;
    }
    return "<font color=\"" + HtmlColorText(*chosen) + "\">" + text + "</font>";
}

bool IsAcceptedLink(std::string_view address) {
    const std::string text = Trim(address);
    for (std::string_view scheme : {"http://", "https://"}) {
        if (text.size() > scheme.size() && text.compare(0, scheme.size(), scheme) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> LinkText(std::string_view selection, const std::optional<std::string>& answer) {
    const std::string text = Trim(selection);
    if (text.empty()) {
        return std::nullopt;
    }
    if (!answer || !IsAcceptedLink(*answer)) {
        return text;
    }
    // A double quote would end the attribute early; in an address it is written %22.
    std::string address = Trim(*answer);
    ReplaceAll(address, "\"", "%22");
    return "<a href=\"" + address + "\" target=\"_blank\">" + text + "</a>";
}

}  // namespace core::authoring
