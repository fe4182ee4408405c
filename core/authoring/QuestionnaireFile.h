#pragma once
// Questionnaire files: a questionnaire with its parts, questions and attachment files as one
// UTF-8 JSON document, to move a question bank between installations. Import checks everything
// the question editor would and stores exactly what the editors would store for the same input;
// a file with any fault stores nothing.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/authoring/AttachmentStore.h"

namespace core::authoring {

inline constexpr int QuestionnaireFileFormat = 1;

// Limits of what a file may hold, so a hostile file is refused before it can take the memory: the
// whole file, the values in it (numbers, texts, lists, objects) and the nesting (the format itself
// goes four levels deep: the document, a list, an item, its options or scores).
inline constexpr std::size_t MaxQuestionnaireFileBytes = 64u * 1024 * 1024;
inline constexpr std::size_t MaxQuestionnaireFileValues = 1000000;
inline constexpr std::size_t MaxQuestionnaireFileDepth = 4;
// A file with more faults lists these and says how many more there are.
inline constexpr std::size_t MaxListedFileFaults = 200;

// One fault of a file, with its place ("questions[3].answer", indexes from 0).
struct TFileFault {
    std::string place;
    std::string english;  // the command line's words
    std::string chinese;  // the window's words

    // The readers of GIFT and Aiken speak Chinese on both doors: their lines take the Chinese colon.
    std::string Text() const { return english == chinese ? ChineseText() : place + ": " + english; }
    std::string ChineseText() const { return place + "：" + chinese; }
};

struct TImportResult {
    std::int64_t questionnaireId = 0;  // 0 when nothing was imported
    std::vector<TFileFault> faults;
};

// A file that cannot be read at all (missing, not a file, too large).
class QuestionnaireFileError : public std::runtime_error {
public:
    QuestionnaireFileError(const std::string& english, std::string chinese)
        : std::runtime_error(english), m_chinese(std::move(chinese)) {}
    const std::string& Chinese() const { return m_chinese; }

private:
    std::string m_chinese;
};

// The bytes of a questionnaire file, refused past MaxQuestionnaireFileBytes without reading them.
std::string ReadQuestionnaireFileText(const std::string& path);

// Every fault of a document, without storing anything (what Import checks first).
std::vector<TFileFault> CheckQuestionnaireDocument(std::string_view document);

class TQuestionnaireFile {
public:
    TQuestionnaireFile(TSqliteConnection& connection, TAttachmentStore& attachments)
        : m_connection(connection), m_attachments(attachments) {}

    // The document of one questionnaire (two-space indented). Throws std::invalid_argument when no
    // questionnaire has the id, SqliteError or AttachmentError when it cannot be read.
    std::string Export(std::int64_t questionnaireId);

    // Checks the document and, when it has no fault, stores it in one transaction. Database or
    // file errors throw, with nothing stored and no file left behind.
    TImportResult Import(std::string_view document, const std::string& now);

private:
    TSqliteConnection& m_connection;
    TAttachmentStore& m_attachments;
};

}  // namespace core::authoring
