#pragma once
// The text forms the editors store: "<br>" for line breaks in HTML texts, answers without line
// breaks in upper case, numbers read with "." whatever the locale.

#include <optional>
#include <string>
#include <string_view>

namespace core::authoring {

// Every line break (CR LF, or a lone LF or CR) replaced by "<br>".
std::string BreaksToHtml(std::string_view text);
// Every "<br>" (any letter case) replaced by CR LF, as the HTML editor shows a stored text.
std::string HtmlToBreaks(std::string_view text);
// Line breaks removed (CR and LF).
std::string RemoveBreaks(std::string_view text);
// The stored form of a typed answer: trimmed, line breaks removed, upper case (ASCII letters).
std::string StoredAnswer(std::string_view typed);
// The trimmed text as one number; nothing when it is not one.
std::optional<double> ReadNumber(std::string_view text);
// Keeps only the characters `allowed` lets through, as the input filters do with pasted text.
std::string KeepOnly(std::string_view text, std::string_view allowed);

inline constexpr std::string_view DigitChars = "0123456789";
// Asked when an editor with unsaved edits is closed without saving.
inline constexpr const char* UnsavedCloseQuestion = "修改还没有保存，不保存直接关闭？";
inline constexpr std::string_view ScoreChars = "-.0123456789";

}  // namespace core::authoring
