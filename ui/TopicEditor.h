#pragma once
// The topic editor as every window opens it: the server console edits, the statistics console and
// the table browsers also only look.

#include <cstdint>
#include <optional>

namespace ui {

class ITopicEditor {
public:
    virtual ~ITopicEditor() = default;
    // Runs modally; the TopicID it saved, or nothing when it was left without saving.
    virtual std::optional<std::int64_t> EditTopic(std::int64_t topicId) = 0;
    // The same window with every control read-only; nothing is saved.
    virtual void ViewTopic(std::int64_t topicId) = 0;
};

}  // namespace ui
