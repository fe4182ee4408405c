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
// The kind a document's question names by its "type"; without a whole number there it is single
// choice, as the readers make every question first.
QuestionType TypeOf(const ordered_json& question);
// Plain text as HTML: the markup characters & < > escaped, line breaks as "<br>". Quotes and
// apostrophes stay as typed, as the editors store them.
std::string PlainToHtml(std::string_view text);
// Lines of a text, each a view into it, split at CR LF, LF or CR, read one at a time so that a large
// file is never copied line by line.
class TLineCursor {
public:
    explicit TLineCursor(std::string_view text) : m_text(text) {}
    // False at the end; else the next line and its number (from 1).
    bool Next(std::string_view& line, std::size_t& number);

private:
    std::string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_number = 0;
};
// A short digest of a question as written in the file, lines compared without their trailing blanks,
// so that our import sees whether a question was edited since our export wrote it.
std::string QuestionDigest(std::string_view text);
// The question a GIFT text gives by itself, without our comment lines: what another system reads and
// what our reader makes of an edited question. Null when the text is no question we can hold.
ordered_json ReadGiftQuestionAlone(std::string_view text);
// What a converted questionnaire may hold, counted as the readers add questions, so that a large
// file is stopped while it is read rather than after its whole document was built.
inline constexpr std::size_t MaxConvertedValues = MaxQuestionnaireFileValues;
// The values a question adds to the document: its object, its keys and its lists' items.
std::size_t ValuesOf(const ordered_json& question);
// The fault of a file whose questionnaire would hold more than MaxConvertedValues values.
TFileFault TooManyValuesFault(std::size_t line);
// "第 12 行：message": a warning line, in the same words and colon as a fault's.
std::string LineNote(std::size_t line, const std::string& message);
// The keys of a question our comment line may carry, and those of them that stand when the visible
// question was edited after the export (they say nothing about the answer or the scores).
inline constexpr const char* QuestionHintKeys[] = {"part",     "sno",      "type",    "title",
                                                   "intro",    "options",  "answer",  "score",
                                                   "subScore", "required", "freeText"};
inline constexpr const char* PlacementHintKeys[] = {"part", "sno", "intro", "required", "freeText"};
inline constexpr std::string_view DigestKey = "digest";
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
