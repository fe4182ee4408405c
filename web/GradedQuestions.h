#pragma once
// The questions of one cached topic as a post needs them, in the stored answer order: the number
// that names the form fields, how many options each offers, the grading data and the SNO shown on
// the result. A large cache holds tens of thousands of questions for the life of the service, so
// each is a small fixed record and all texts of a topic share one buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/AnswerGrader.h"
#include "web/Question.h"

namespace web {

struct TGradedQuestion {
    std::int64_t QuestionID = 0;
    double Score = 0;
    // SNO, Answer and SubScore follow one another in the list's text buffer from TextOffset on.
    std::uint32_t TextOffset = 0;
    std::uint32_t SnoLength = 0;
    std::uint32_t AnswerLength = 0;
    std::uint32_t SubScoreLength = 0;
    std::uint32_t OptionCount = 0;  // options of its Content: the most values a form sends for it
    core::QuestionType QuestionType = core::QuestionType::Other;
    std::uint8_t Required = 0;  // as stored: 1 a choice, 2 the text, 3 both must be answered
    bool HasTextBox = false;    // the page offers a free-text box (SpecialAnswer 1)
};

class TGradedQuestions {
public:
    using const_iterator = std::vector<TGradedQuestion>::const_iterator;

    void Add(const TQuestion& question);
    // Gives back what the growing left unused; called once the topic's questions are all added.
    void ShrinkToFit();

    std::string_view Sno(const TGradedQuestion& question) const;
    std::string_view Answer(const TGradedQuestion& question) const;
    std::string_view SubScore(const TGradedQuestion& question) const;
    TGradingRule Rule(const TGradedQuestion& question) const;

    // Container access, so the list reads like the vector it replaces.
    std::size_t size() const { return m_questions.size(); }
    bool empty() const { return m_questions.empty(); }
    const TGradedQuestion& operator[](std::size_t i) const { return m_questions[i]; }
    const TGradedQuestion& at(std::size_t i) const { return m_questions.at(i); }
    const_iterator begin() const { return m_questions.begin(); }
    const_iterator end() const { return m_questions.end(); }
    void clear();

private:
    std::vector<TGradedQuestion> m_questions;
    std::string m_texts;
};

}  // namespace web
