#pragma once
// The header of a questionnaire (category, title, description, answer text, total score) and the
// check both questionnaire windows run before any save.

#include <cstdint>
#include <optional>
#include <string>

namespace core::authoring {

struct TQuestionnaireHeader {
    std::int64_t categoryId = 0;
    std::string title;
    std::string content;
    std::string evaluation;
    std::string score = "0";  // the total score as typed
};

enum class HeaderField { Category, Title, Score, Content, Evaluation };

struct THeaderFault {
    std::string message;
    HeaderField field;
};

// The first fault in the windows' order (the lengths of the texts last), or nothing.
std::optional<THeaderFault> CheckQuestionnaireHeader(const TQuestionnaireHeader& header, bool hasCategories);

}  // namespace core::authoring
