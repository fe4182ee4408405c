#pragma once
// Builds the questionnaire page of one cached topic (the form a respondent fills in) and its list
// of questions in the stored answer order, during the cache build.

#include <string>
#include <vector>

#include "core/SqliteConnection.h"
#include "web/MNO.h"
#include "web/Topic.h"

namespace web {

class TQuestionnaire;

class TTopicPageBuilder {
public:
    TTopicPageBuilder(const TQuestionnaire& engine, core::TSqliteConnection& connection);

    // Fills topic.Questions and returns the finished page (UTF-8). Throws SqliteError.
    std::string Build(TTopic& topic);

private:
    std::vector<TMNO> ReadParts(std::int64_t questionnaireId);
    std::vector<TQuestion> ReadQuestions(std::int64_t questionnaireId);
    void AppendPartHeading(const TMNO& part);
    void AppendQuestion(const TQuestion& question);
    void AppendOptions(const TQuestion& question, const std::string& fieldName);
    void AppendFormEnd(const TTopic& topic);

    const TQuestionnaire& m_engine;
    core::TSqliteConnection& m_connection;
    std::string m_body;
    std::string m_checks;
};

}  // namespace web
