#pragma once
// A topic marked by hand on a connection of the caller's: a graded questionnaire (total 10) with a
// single choice (2 points), then two essay questions (5 and 3 points; no options, a free-text box),
// and two stored evaluations as a post leaves them (automatic grades only).

#include <cstdint>

#include "core/SqliteConnection.h"

namespace testsupport {

struct MarkingRows {
    std::int64_t topicId = 0;
    std::int64_t choiceId = 0;   // SNO 1
    std::int64_t essayId = 0;    // SNO 2, full score 5
    std::int64_t shortId = 0;    // SNO 3, full score 3
    std::int64_t aliceEval = 0;  // user "alice": choice right (2), both essays answered
    std::int64_t anonEval = 0;   // anonymous: choice wrong, only the first essay answered, as HTML
};

MarkingRows AddMarkingRows(core::TSqliteConnection& connection);

// "Score|QuestionScore" of an evaluation.
std::string StoredScores(core::TSqliteConnection& connection, std::int64_t evaluationId);

}  // namespace testsupport
