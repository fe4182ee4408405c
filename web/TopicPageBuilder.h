#pragma once
// Builds the questionnaire page of one cached topic (the form a respondent fills in) and its list
// of questions in the stored answer order, during the cache build.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/SqliteConnection.h"
#include "web/MNO.h"
#include "web/Topic.h"

namespace web {

class TQuestionnaire;

class TTopicPageBuilder {
public:
    // The parts (by QuestionPartID) and questions (by MNO, SNO) of one questionnaire.
    struct TRows {
        std::vector<TMNO> Parts;
        std::vector<TQuestion> Questions;
    };

    explicit TTopicPageBuilder(const TQuestionnaire& engine);

    // The rows of one questionnaire. Throws SqliteError.
    static TRows ReadRows(core::TSqliteConnection& connection, std::int64_t questionnaireId);
    // The rows of every questionnaire that has an active topic, in one ordered pass over each table:
    // the tables have no index on QuestionnaireID, so a query per topic would scan them once per
    // topic. Throws SqliteError.
    static std::map<std::int64_t, TRows> ReadActiveRows(core::TSqliteConnection& connection);

    // Sets topic.Questions from rows and returns the finished page (UTF-8).
    std::string Build(TTopic& topic, const TRows& rows);

private:
    static void ReadParts(core::TSqliteTable& table, std::map<std::int64_t, TRows>& rows);
    static void ReadQuestions(core::TSqliteTable& table, std::map<std::int64_t, TRows>& rows);
    void AppendPartHeading(const TMNO& part);
    void AppendQuestion(const TQuestion& question);
    void AppendOptions(const TQuestion& question, const std::string& fieldName);
    void AppendFormEnd(const TTopic& topic);

    const TQuestionnaire& m_engine;
    std::string m_body;
    std::string m_checks;
};

}  // namespace web
