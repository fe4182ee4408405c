#pragma once
// Questionnaire files: a questionnaire with its parts, questions and attachment files as one
// UTF-8 JSON document, to move a question bank between installations. Import checks everything
// the question editor would and stores exactly what the editors would store for the same input;
// a file with any fault stores nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/authoring/AttachmentStore.h"
#include "core/authoring/QuestionnaireDocument.h"

namespace core::authoring {

struct TImportResult {
    std::int64_t questionnaireId = 0;  // 0 when nothing was imported
    std::vector<TFileFault> faults;
};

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
