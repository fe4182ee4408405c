#pragma once
// The editors the console opens from its menus (questionnaire create and edit, publish, topic edit).
// Each runs modally for one use and reports what it saved, so the console can update its rows.

#include <cstdint>
#include <optional>
#include <string>

namespace console {

struct TQuestionnaireEdit {
    std::int64_t categoryId = 0;
    std::string title;
    int questionCount = 0;
    std::string totalScore;
};

struct TTopicEdit {
    bool active = false;
    bool verified = false;  // the topic type selector is not on its first entry
    bool canRepost = false;
    bool markByHand = false;
    std::string title;
};

class IEditorHooks {
public:
    virtual ~IEditorHooks() = default;
    // True when a new questionnaire was saved.
    virtual bool CreateQuestionnaire() = 0;
    // What was saved, or nothing when the editor was left without saving.
    virtual std::optional<TQuestionnaireEdit> EditQuestionnaire(std::int64_t questionnaireId) = 0;
    // True when the publish window closed with OK.
    virtual bool PublishQuestionnaire(std::int64_t questionnaireId, const std::string& title) = 0;
    virtual std::optional<TTopicEdit> EditTopic(std::int64_t topicId) = 0;
};

}  // namespace console
