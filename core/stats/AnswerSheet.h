#pragma once
// The stored result page of one submission, as the answer sheet window shows it.

#include <cstdint>
#include <string>

#include "core/SqliteConnection.h"

namespace core {

struct AnswerSheetPage {
    std::string caption;   // respondent (and address) + " - " + topic title
    std::string bodyHtml;  // before the preview frame
};

// Reads in one read transaction. `scoreStandardImage` is the template picture that heads the
// questionnaire's own evaluation text (./Template/<name>/Title-ScoreStandard.gif); `webFolderUrl`
// replaces the "./" of relative image sources. Throws on a database error.
AnswerSheetPage BuildAnswerSheet(TSqliteConnection& connection, std::int64_t topicId, std::int64_t joinUserId,
                                 const std::string& scoreStandardImage, const std::string& webFolderUrl);

}  // namespace core
