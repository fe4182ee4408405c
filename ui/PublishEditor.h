#pragma once
// The publish window: makes a topic of a questionnaire prototype.

#include <cstdint>
#include <optional>
#include <string>

namespace ui {

class IPublishEditor {
public:
    virtual ~IPublishEditor() = default;
    // Runs modally; the TopicID it saved, or nothing when it was left without OK.
    virtual std::optional<std::int64_t> PublishQuestionnaire(std::int64_t questionnaireId,
                                                             const std::string& title) = 0;
};

}  // namespace ui
