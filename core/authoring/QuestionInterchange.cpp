/*
 * Imports and exports questionnaires in three formats by way of one JSON document. An import
 * decodes a GIFT or Aiken file's bytes, settles the format from its text and converts it to the
 * document. It stops there on conversion faults or an oversize result, while JSON bytes go
 * straight through. TQuestionnaireFile::Import then checks and stores the document, and
 * WithLineOfQuestion places each fault it returns at its source line. Export runs the other way:
 * the stored questionnaire is exported as the document and, for ".gift" or ".txt", rewritten.
 */
#include "core/authoring/QuestionInterchange.h"

#include <filesystem>

#include "core/AsciiText.h"
#include "core/Gbk.h"
#include "core/NumberText.h"
#include "core/authoring/InterchangeText.h"
#include "core/authoring/QuestionnaireFile.h"

namespace core::authoring {

using namespace interchange;

QuestionFileFormat FormatOfQuestionFile(std::string_view path) {
    // Lower-cased first, so "Quiz.GIFT" and "quiz.gift" are both GIFT.
    const std::string lower = LowerAscii(path);
    auto endsWith = [&](std::string_view ending) {
        return lower.size() >= ending.size() &&
               lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (endsWith(".gift")) {
        return QuestionFileFormat::Gift;
    }
    if (endsWith(".txt")) {
        return QuestionFileFormat::Aiken;
    }
    return QuestionFileFormat::Json;
}

QuestionFileFormat FormatOfQuestionText(std::string_view text, QuestionFileFormat byEnding) {
    bool named = false;
    bool braces = false;
    bool aiken = false;
    TLineCursor lines(text);
    std::string_view raw;
    std::size_t number = 0;
    // Stops as soon as a "::" name or a "$CATEGORY:" line is seen, since that decides GIFT
    // whatever follows. Lines starting with "//" are skipped and never count.
    while (!named && lines.Next(raw, number)) {
        const std::string line = Trim(raw);
        if (line.starts_with("//")) {
            continue;
        }
        aiken = aiken || line.starts_with("ANSWER:");
        named = named || line.starts_with("::") || line.starts_with("$CATEGORY:");
        braces = braces || line.find('{') != std::string::npos;
    }
    // A question text of an Aiken file may hold braces; its "ANSWER:" lines decide unless the file
    // names questions or categories as GIFT does.
    if (named || (braces && !aiken)) {
        return QuestionFileFormat::Gift;
    }
    // Example: a text with "{" and "ANSWER: B" lines and no names is Aiken; one with braces only
    // is GIFT.
    return aiken ? QuestionFileFormat::Aiken : byEnding;
}

bool DecodeTextFile(std::string_view bytes, std::string& text) {
    return TextFileToUtf8(bytes, text) == TextFileDecoding::Decoded;
}

TFileFault WithLineOfQuestion(TFileFault fault, const std::vector<std::size_t>& questionLines) {
    constexpr std::string_view prefix = "questions[";
    if (!fault.place.starts_with(prefix)) {
        return fault;
    }
    const std::size_t end = fault.place.find(']');
    // The index sits between "questions[" and the first "]"; text there that does not parse leaves
    // the fault as it was.
    const std::optional<std::int64_t> index =
        end == std::string::npos ? std::nullopt
                                 : ParseInteger(fault.place.substr(prefix.size(), end - prefix.size()));
    // An index out of range leaves the place unchanged, as does any JSON import, whose
    // questionLines is empty.
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < questionLines.size()) {
        fault.place = LineText(questionLines[static_cast<std::size_t>(*index)]) + " " + fault.place;
    }
    return fault;
}

TQuestionFileImport ImportQuestionFile(TQuestionnaireFile& file, std::string_view path,
                                       std::string_view bytes, TInterchangeSettings settings,
                                       const std::string& now) {
    TQuestionFileImport imported;
    QuestionFileFormat format = FormatOfQuestionFile(path);
    TConvertedDocument converted;
    if (format == QuestionFileFormat::Json) {
        // A JSON file goes to the importer as raw bytes, without the text decoding or the size
        // check below; questionLines stays empty.
        converted.document.assign(bytes);
    } else {
        std::string text;
        if (!DecodeTextFile(bytes, text)) {
            imported.faults.push_back(FileFault("文件既不是 UTF-8 也不是 GBK 文本"));
            return imported;
        }
        // A title the user gave is left alone; only the fallback is filled from the file name,
        // e.g. "week3" for "C:/quiz/week3.txt".
        if (settings.fallbackTitle.empty()) {
            settings.fallbackTitle = std::filesystem::path(std::string(path)).stem().string();
        }
        format = FormatOfQuestionText(text, format);
        converted = format == QuestionFileFormat::Gift ? ReadGift(text, settings) : ReadAiken(text, settings);
        imported.skipped = converted.skipped;
        if (!converted.faults.empty()) {
            imported.faults = converted.faults;
            return imported;
        }
        // The converted document is measured, not the file, because it can be larger than the text
        // it came from.
        if (converted.document.size() > MaxQuestionnaireFileBytes) {
            imported.faults.push_back(FileFault("转换成的问卷超过 " +
                                                std::to_string(MaxQuestionnaireFileBytes / (1024 * 1024)) +
                                                " MB（问卷文件最多这么大），请把题目分成几个文件导入"));
            return imported;
        }
    }
    const TImportResult result = file.Import(converted.document, now);
    imported.questionnaireId = result.questionnaireId;
    for (const TFileFault& fault : result.faults) {
        imported.faults.push_back(WithLineOfQuestion(fault, converted.questionLines));
        // A GIFT or Aiken file's faults are all in Chinese, at their line, whichever check found them.
        if (format != QuestionFileFormat::Json) {
            imported.faults.back().english = imported.faults.back().chinese;
        }
    }
    return imported;
}

std::string ExportQuestionFile(TQuestionnaireFile& file, std::string_view path, std::int64_t questionnaireId,
                               std::vector<std::string>& leftOut) {
    // The document is always exported first; GIFT and Aiken are written from it, and only the
    // Aiken path adds to leftOut.
    const std::string document = file.Export(questionnaireId);
    switch (FormatOfQuestionFile(path)) {
        case QuestionFileFormat::Gift:
            return WriteGift(document);
        case QuestionFileFormat::Aiken:
            return WriteAiken(document, leftOut);
        case QuestionFileFormat::Json:
            break;
    }
    return document;
}

}  // namespace core::authoring
