#pragma once
// What the GIFT and Aiken readers and the GIFT writer share: our comment lines, line numbers in
// messages, plain text as HTML, and the questionnaire document around the questions.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/QuestionKinds.h"
#include "core/authoring/QuestionInterchange.h"

namespace core::authoring::interchange {

using nlohmann::ordered_json;

// Our own columns ride in comments that start with this; other systems skip every comment.
inline constexpr std::string_view HintPrefix = "// questionnaire-server ";
inline constexpr std::string_view QuestionHint = "question ";
inline constexpr std::string_view QuestionnaireHint = "questionnaire ";
// GIFT gives no marks: a question is worth one point, as most quiz systems assume.
inline constexpr double DefaultScore = 1;
inline constexpr std::size_t MaxOptions = 26;
// The characters GIFT escapes with a backslash (besides the backslash itself).
inline constexpr std::string_view GiftSpecials = "~=#{}:";

// "第 12 行"
std::string LineText(std::size_t line);
// A fault placed at a line, or at the whole file; our readers speak the window's words on both doors.
TFileFault LineFault(std::size_t line, const std::string& message);
TFileFault FileFault(const std::string& message);
// Lines split at CR LF, LF or CR.
std::vector<std::string> SplitLines(std::string_view text);
// The kind a document's question names by its "type"; without a whole number there it is single
// choice, as the readers make every question first.
QuestionType TypeOf(const ordered_json& question);
// Plain text as HTML: markup escaped, line breaks as "<br>".
std::string PlainToHtml(std::string_view text);
// Deepest nesting of [ and { outside strings, so that a comment is refused before the parser sees it.
std::size_t JsonDepth(std::string_view text);
// False, with the fault added, when the text is not UTF-8 or holds a NUL (which would cut a stored
// text short).
bool ReadableText(std::string_view text, TConvertedDocument& result);
// The document around the questions: the title the user gave, else our own comment's, else the file
// name; the total score is the questions' sum unless our comment says otherwise.
std::string Document(ordered_json questions, const ordered_json& header, const std::string& category,
                     const TInterchangeSettings& settings);

}  // namespace core::authoring::interchange
