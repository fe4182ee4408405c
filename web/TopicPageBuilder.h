#pragma once
// Builds the questionnaire page of one cached topic (the form a respondent fills in) and its list
// of questions in the stored answer order, during the cache build.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/SqliteConnection.h"
#include "core/SqliteRow.h"
#include "web/MNO.h"
#include "web/Topic.h"

namespace web {

class TQuestionnaire;

// Stands in a topic page for the topic's place in the list: a topic published later moves every
// other one place on, and only this number changes on their pages, filled in as a page is sent.
inline constexpr const char* TopicIndexPlaceholder = "#TopicIndex#";
// Stands in a topic page's form for the page's stamp until the finished page is digested.
inline constexpr const char* PageStampPlaceholder = "#PageStamp#";

class TTopicPageBuilder {
public:
    // The parts (by QuestionPartID) and questions (by MNO, SNO) of one questionnaire.
    struct TRows {
        std::vector<TMNO> Parts;
        std::vector<TQuestion> Questions;
    };

    // The rows of one questionnaire as read: numbers read, text fields still in the database's
    // encoding, copied into one buffer. Reading takes no string per field, so the thread that
    // reads the database does as little as it can; Decode makes the rows a page is built from.
    class TStoredRows {
    public:
        // From a row of PartColumns / QuestionColumns.
        void AddPart(core::TSqliteRow& row);
        void AddQuestion(core::TSqliteRow& row);
        TRows Decode() const;

    private:
        struct TField {
            std::size_t Offset = 0;
            std::size_t Length = 0;
        };
        struct TStoredPart {
            std::int64_t QuestionPartID = 0;
            TField Title;
            TField Intro;
        };
        struct TStoredQuestion {
            std::int64_t QuestionID = 0;
            std::int64_t QuestionTypeID = 0;
            std::int64_t SpecialAnswer = 0;
            std::int64_t Required = 0;
            std::int64_t MNO = 0;
            std::optional<std::int64_t> SNO;
            double Score = 0;
            TField Title;
            TField Intro;
            TField Content;
            TField Answer;
            TField SubScore;
        };

        TField Keep(core::TSqliteRow& row, int column);
        std::string Text(TField field) const;

        std::string m_text;
        std::vector<TStoredPart> m_parts;
        std::vector<TStoredQuestion> m_questions;
    };

    explicit TTopicPageBuilder(const TQuestionnaire& engine);

    // Gets the rows of one questionnaire; it may take them.
    using TQuestionnaireHandler = std::function<void(std::int64_t questionnaireId, TStoredRows& rows)>;

    // The rows of one questionnaire. Throws SqliteError.
    static TRows ReadRows(core::TSqliteConnection& connection, std::int64_t questionnaireId);
    // The rows of every questionnaire that has an active topic and any parts or questions, one
    // questionnaire at a time, in one ordered pass over each table: the tables have no index on
    // QuestionnaireID, so a query per topic would scan them once per topic, and the questions of a
    // large cache held all at once would take more memory than its pages. Throws SqliteError.
    static void ReadActiveRows(core::TSqliteConnection& connection,
                               const TQuestionnaireHandler& onQuestionnaire);

    // Sets topic.Questions from rows and returns the finished page (UTF-8).
    std::string Build(TTopic& topic, const TRows& rows);

private:
    static void ReadQuestionnaires(core::TSqliteConnection& connection, const std::string& where,
                                   const core::SqlParams& params,
                                   const TQuestionnaireHandler& onQuestionnaire);
    void AppendPartHeading(const TMNO& part);
    void AppendQuestion(const TQuestion& question);
    void AppendOptions(const TQuestion& question, const std::string& fieldName);
    void AppendFormEnd(const TTopic& topic);

    const TQuestionnaire& m_engine;
    std::string m_body;
    std::string m_checks;
    const std::string m_requiredPictures[3];  // the pictures of Required 1 to 3
};

}  // namespace web
