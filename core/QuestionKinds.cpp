#include "core/QuestionKinds.h"

#include <array>

#include "core/Encodings.h"
#include "core/ListText.h"

namespace core {

namespace {

constexpr std::array<TQuestionKind, 3> Stored{{
    {QuestionType::SingleChoice, "单选", "single choice", ChoiceInput::One, Scoring::Answer, true},
    {QuestionType::MultipleChoice, "多选", "multiple choice", ChoiceInput::Many, Scoring::AnswerWithPartial,
     true},
    // Every option scores its own number: there is no wrong choice to mark.
    {QuestionType::SpecialSingleChoice, "特殊单选", "special single choice", ChoiceInput::One,
     Scoring::PerOption, false},
}};

// A question of a kind this program does not know never scores; with a positive score it is marked
// wrong rather than hiding that it cannot be answered.
constexpr TQuestionKind OtherKind{QuestionType::Other, "", "", ChoiceInput::None, Scoring::None, true};

}  // namespace

const TQuestionKind& KindOf(QuestionType type) {
    // No default: a type added to the enumeration is reported here until it has its row above.
    switch (type) {
        case QuestionType::Other:
            return OtherKind;
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice:
        case QuestionType::SpecialSingleChoice:
            break;
    }
    for (const TQuestionKind& kind : Stored) {
        if (kind.type == type) {
            return kind;
        }
    }
    return OtherKind;
}

std::span<const TQuestionKind> StoredKinds() {
    return Stored;
}

QuestionType QuestionTypeCode(std::int64_t questionTypeId) {
    for (const TQuestionKind& kind : Stored) {
        if (QuestionTypeId(kind.type) == questionTypeId) {
            return kind.type;
        }
    }
    return QuestionType::Other;
}

bool HasSubScore(Scoring scoring) {
    switch (scoring) {
        case Scoring::None:
        case Scoring::Answer:
            return false;
        case Scoring::AnswerWithPartial:
        case Scoring::PerOption:
            return true;
    }
    return false;
}

std::string QuestionScoreText(QuestionType type, std::string_view score, std::string_view subScore) {
    const TSArray items = ReadList(subScore);
    switch (KindOf(type).scoring) {
        case Scoring::None:
            return {};
        case Scoring::Answer:
            return std::string(score);
        case Scoring::AnswerWithPartial:
            return items.empty() ? std::string(score) : std::string(score) + "," + items.front();
        case Scoring::PerOption: {
            std::string text;
            for (std::size_t i = 0; i < items.size(); ++i) {
                text += (i > 0 ? "," : "") + items[i];
            }
            return text;
        }
    }
    return {};
}

}  // namespace core
