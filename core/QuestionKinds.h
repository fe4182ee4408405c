#pragma once
// The question kinds and everything that differs between them, in one table: the inputs a page
// shows, how a post is graded and marked, how statistics count and class the answers, the score
// text and the SubScore a questionnaire file may give. Code that acts per kind switches over these
// properties, never with `default:`, so the compiler names every place a new property value must be
// handled; a new QuestionType value is named by the switch in KindOf.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

// The values are the numbers Question.QuestionTypeID and the "type" of questionnaire files hold;
// they never change. Other stands for any stored number that names no kind.
enum class QuestionType : std::uint8_t {
    Other = 0,
    SingleChoice = 1,
    MultipleChoice = 2,
    SpecialSingleChoice = 3
};

// What the page offers for a question's options.
enum class ChoiceInput {
    None,  // nothing to choose: options, if any, are shown as plain text and are not counted
    One,   // one radio button per option; an answer is one letter
    Many,  // one check box per option; an answer may hold several letters
};

// How the chosen letters score, what SubScore holds and what the score columns show.
enum class Scoring {
    None,               // never scores; no SubScore, no score text
    Answer,             // Score when the letter is the Answer; text: Score
    AnswerWithPartial,  // Score for all Answer letters, SubScore (one number) for only some of them;
                        // text: Score,SubScore
    PerOption,          // SubScore holds one number per option, the chosen option's number is the score;
                        // text: those numbers
};

struct TQuestionKind {
    QuestionType type;
    std::string_view name;         // the QuestionType row's seed name; the statistics texts use it
    std::string_view englishName;  // in the command line's messages
    ChoiceInput input;
    Scoring scoring;
    // A question with a positive score shows a right/wrong mark after a post, and statistics class
    // its answers as correct or wrong (and read its Answer for that).
    bool marked;
};

// The kind of every type, Other included.
const TQuestionKind& KindOf(QuestionType type);
// The kinds a Question row or a questionnaire file may name, in the order of their numbers.
std::span<const TQuestionKind> StoredKinds();

// The one conversion of a stored number (QuestionTypeID, a file's "type") to a type: a number that
// names no kind is Other.
QuestionType QuestionTypeCode(std::int64_t questionTypeId);
// The number stored for a type.
constexpr int QuestionTypeId(QuestionType type) {
    return static_cast<int>(type);
}

// Whether the kind's SubScore column means anything.
bool HasSubScore(Scoring scoring);

// The score column of a question: Score; Score then "," and the first SubScore item when there is
// one; the SubScore items joined by ","; or empty, as the kind's scoring says.
std::string QuestionScoreText(QuestionType type, std::string_view score, std::string_view subScore);

}  // namespace core
