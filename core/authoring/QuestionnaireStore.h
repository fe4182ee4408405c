#pragma once
// What the questionnaire, question and part windows read and write directly in the database
// (the edit window and the editors opened from it), and the one writer of each questionnaire,
// part and question row (the create window, the file import and the demo questionnaire insert
// through it too). Every operation throws SqliteError on a failure. A write runs inside the
// caller's transaction when one is open (as a savepoint of it), else in a transaction of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/authoring/QuestionRecords.h"
#include "core/authoring/QuestionnaireHeader.h"

namespace core::authoring {

struct TNamedId {
    std::int64_t id = 0;
    std::string name;
};

struct TStoredPart {
    std::int64_t id = 0;
    std::string title;
    std::string intro;
};

// A questionnaire row; the values are stored as given.
struct TQuestionnaireRow {
    std::int64_t categoryId = 0;
    std::string title;
    std::string content;
    std::string evaluation;
    double score = 0;
    std::string createDate;
};

// One row of the edit window's question list.
struct TQuestionRow {
    std::int64_t questionId = 0;
    std::int64_t mno = 0;
    int sno = 0;
    std::string typeName;
    std::string title;
};

class TQuestionnaireStore {
public:
    explicit TQuestionnaireStore(TSqliteConnection& connection) : m_connection(connection) {}

    std::vector<TNamedId> QuestionTypes();
    std::vector<TNamedId> TopicTypes();

    // The header with the score as its shortest decimal text; nothing when there is no such row.
    std::optional<TQuestionnaireHeader> LoadHeader(std::int64_t questionnaireId);
    // The new QuestionnaireID.
    std::int64_t InsertQuestionnaire(const TQuestionnaireRow& row);
    // Rewrites the two texts alone (after attachment paths in them changed); false when no row has the id.
    bool UpdateQuestionnaireTexts(std::int64_t questionnaireId, const std::string& content,
                                  const std::string& evaluation);
    // Rewrites the header and CreateDate; false when no row has the id.
    bool UpdateHeader(std::int64_t questionnaireId, const TQuestionnaireHeader& header,
                      const std::string& now);
    // True when some JoinUser row belongs to a topic of the questionnaire.
    bool HasRespondents(std::int64_t questionnaireId);

    // Parts by QuestionPartID; questions (with a known type) by SNO.
    std::vector<TStoredPart> Parts(std::int64_t questionnaireId);
    std::vector<TQuestionRow> QuestionRows(std::int64_t questionnaireId);

    std::optional<TStoredPart> LoadPart(std::int64_t partId);
    // The title and description are stored as given; the new QuestionPartID.
    std::int64_t InsertPart(std::int64_t questionnaireId, const std::string& title, const std::string& intro);
    bool UpdatePart(std::int64_t partId, const std::string& title, const std::string& intro);
    bool PartHasQuestions(std::int64_t partId);
    bool DeletePart(std::int64_t partId);

    // MNO holds the QuestionPartID; the record's values are stored as given (see StoredQuestion).
    std::optional<TQuestion> LoadQuestion(std::int64_t questionId);
    // The greatest SNO, ties to the greatest QuestionID.
    std::optional<TQuestion> LastQuestion(std::int64_t questionnaireId);
    // MaxChoiceCount 0; the new QuestionID.
    std::int64_t InsertQuestion(std::int64_t questionnaireId, const TQuestion& stored);
    bool UpdateQuestion(std::int64_t questionId, const TQuestion& stored);
    bool DeleteQuestion(std::int64_t questionId);

private:
    std::vector<TNamedId> NamedIds(const char* sql);
    // Runs one statement under a transaction guard; the number of rows it changed.
    std::int64_t Write(const char* sql, const SqlParams& params);
    // Runs one INSERT under a transaction guard; the new row's key.
    std::int64_t Insert(const std::string& sql, const SqlParams& params);

    TSqliteConnection& m_connection;
};

// The part's title and description as a database row gets them: trimmed, "<br>" for line breaks.
TStoredPart StoredPart(const std::string& title, const std::string& intro);

}  // namespace core::authoring
