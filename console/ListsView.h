#pragma once
// What the list actions need of the console's two lists.

#include <cstdint>

namespace console {

class IListsView {
public:
    virtual ~IListsView() = default;
    // The console is disabled while a deletion runs.
    virtual void SetListsEnabled(bool enabled) = 0;
    // "查找问卷" of the questionnaire list: the current category and search, page 1.
    virtual void FindQuestionnaires() = 0;
    // The current query again; keepPage: the page shown stays, otherwise page 1.
    virtual void ReloadQuestionnaires(bool keepPage) = 0;
    virtual void ReloadTopics(bool keepPage) = 0;
    // One row read again from the database and shown in place.
    virtual void RefreshQuestionnaireRow(std::int64_t questionnaireId) = 0;
    virtual void RefreshTopicRow(std::int64_t topicId) = 0;
};

}  // namespace console
