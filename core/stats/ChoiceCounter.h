#pragma once
// Counts the stored answers to one question: how often each choice was picked, and how the
// answers class (chosen / not chosen; correct, missed, wrong).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/QuestionKinds.h"
namespace core {

struct ChoiceCounts {
    std::vector<std::int64_t> perChoice;
    std::int64_t chosen = 0;
    std::int64_t notChosen = 0;
    std::int64_t correct = 0;
    std::int64_t missed = 0;
    std::int64_t wrong = 0;
    // A question answered in its free-text box (no options to choose): how many answers hold text
    // and how many not, and for an essay (scored, marked by hand) the marks given so far.
    bool freeText = false;
    std::int64_t answered = 0;
    std::int64_t notAnswered = 0;
    std::int64_t marked = 0;
    double points = 0;
};

class ChoiceCounter {
public:
    // A kind without choices counts nothing; answer: the question's stored Answer text.
    ChoiceCounter(QuestionType type, std::size_t choiceCount, std::string answer);

    // One answer item as stored (a letter, or letters joined by commas), given `times` times.
    void Count(std::string_view item, std::int64_t times = 1);
    const ChoiceCounts& Counts() const { return m_counts; }

private:
    void CountSingle(std::string_view item, bool classify, std::int64_t times);
    void CountMultiple(std::string_view item, std::int64_t times);
    int ValidPosition(std::string_view letter) const;

    const TQuestionKind& m_kind;
    std::string m_answer;
    std::size_t m_correctLetterCount;
    ChoiceCounts m_counts;
};

}  // namespace core
