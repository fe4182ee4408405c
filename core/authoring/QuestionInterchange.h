#pragma once
// GIFT and Aiken, the plain-text question formats that most quiz systems read and write, turned into
// and out of our questionnaire document (the JSON of TQuestionnaireFile). Every questionnaire is then
// checked and stored by that one importer, whatever format it came in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/authoring/QuestionnaireFile.h"

namespace core::authoring {

enum class QuestionFileFormat { Json, Gift, Aiken };

// By the file's ending: ".gift" GIFT, ".txt" Aiken, anything else our JSON document.
QuestionFileFormat FormatOfQuestionFile(std::string_view path);
// A GIFT or Aiken file by what it holds, whichever its ending (other systems name their GIFT files
// ".txt"): "::" names or "$CATEGORY:" lines are GIFT, and so are braces without "ANSWER:" lines;
// "ANSWER:" lines otherwise are Aiken; a text with neither keeps the format of its ending.
QuestionFileFormat FormatOfQuestionText(std::string_view text, QuestionFileFormat byEnding);

struct TInterchangeSettings {
    std::string title;          // given by the user; wins over every other title
    std::string fallbackTitle;  // the file's name without its ending, when the file names no title
    bool strict = false;        // a question we cannot hold refuses the file instead of being left out
};

struct TConvertedDocument {
    std::string document;                    // the questionnaire document; empty when there are faults
    std::vector<std::string> skipped;        // one line per question left out, naming its line and why
    std::vector<TFileFault> faults;          // each placed at its line ("第 12 行")
    std::vector<std::size_t> questionLines;  // the line each question of the document starts on
};

// A GIFT or Aiken file's bytes as UTF-8 (see TextFileToUtf8); false when they cannot be read.
bool DecodeTextFile(std::string_view bytes, std::string& text);

TConvertedDocument ReadGift(std::string_view text, const TInterchangeSettings& settings);
TConvertedDocument ReadAiken(std::string_view text, const TInterchangeSettings& settings);

// GIFT of a questionnaire document as TQuestionnaireFile exports it. What GIFT has no place for (numbers,
// parts, required answers, free-text boxes, exact scores) travels in one comment line per question, which
// other systems skip and ReadGift reads back, so that export and import give an equal questionnaire.
std::string WriteGift(std::string_view document);
// Aiken of a questionnaire document: its single choice questions; each other question is left out with
// one line in leftOut.
std::string WriteAiken(std::string_view document, std::vector<std::string>& leftOut);

struct TQuestionFileImport {
    std::int64_t questionnaireId = 0;  // 0 when nothing was imported
    std::vector<TFileFault> faults;    // each with its place (and its line in a GIFT or Aiken file)
    std::vector<std::string> skipped;  // questions left out, each naming its line and why
};

// Imports a questionnaire file in the format its name says. The title falls back to the file's name.
// Database and file errors throw, with nothing stored.
TQuestionFileImport ImportQuestionFile(TQuestionnaireFile& file, std::string_view path,
                                       std::string_view bytes, TInterchangeSettings settings,
                                       const std::string& now);
// The document of one questionnaire in the format the file name says (GIFT for ".gift", Aiken for
// ".txt", else JSON); the questions a format cannot hold are named in leftOut.
std::string ExportQuestionFile(TQuestionnaireFile& file, std::string_view path, std::int64_t questionnaireId,
                               std::vector<std::string>& leftOut);

// A fault placed at "questions[3].answer" is placed at "第 12 行 questions[3].answer" when question 3 starts
// on line 12.
TFileFault WithLineOfQuestion(TFileFault fault, const std::vector<std::size_t>& questionLines);

}  // namespace core::authoring
