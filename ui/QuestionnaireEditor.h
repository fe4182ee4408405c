#pragma once
// The questionnaire editor as every window opens it: the server console creates and edits, the
// statistics console and the table browsers only look. The question and part editors live inside it.

#include <cstdint>
#include <optional>

namespace ui {

class IQuestionnaireEditor {
public:
    virtual ~IQuestionnaireEditor() = default;
    // Each runs modally for one use and returns the QuestionnaireID it saved, or nothing when the
    // window was left without saving.
    virtual std::optional<std::int64_t> CreateQuestionnaire() = 0;
    virtual std::optional<std::int64_t> EditQuestionnaire(std::int64_t questionnaireId) = 0;
    // The same window with every control read-only; nothing is saved.
    virtual void ViewQuestionnaire(std::int64_t questionnaireId) = 0;
};

}  // namespace ui
