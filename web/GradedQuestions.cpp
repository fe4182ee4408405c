#include "web/GradedQuestions.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/TextHelpers.h"

namespace web {

namespace {

std::uint32_t Length32(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a question's text is too long to be cached");
    }
    return static_cast<std::uint32_t>(length);
}

// What core::ReadOptions(content).size() gives, without making the options.
std::size_t OptionCount(std::string_view content) {
    // A blank content (every byte up to the space, as the list reading trims) holds no options.
    if (std::all_of(content.begin(), content.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' '; })) {
        return 0;
    }
    return static_cast<std::size_t>(std::count(content.begin(), content.end(), core::ListSeparator)) + 1;
}

}  // namespace

void TGradedQuestions::Add(const TQuestion& question) {
    TGradedQuestion graded;
    graded.QuestionID = question.QuestionID;
    graded.Score = question.Score;
    graded.TextOffset = Length32(m_texts.size());
    graded.SnoLength = Length32(question.SNO.size());
    graded.AnswerLength = Length32(question.Answer.size());
    graded.SubScoreLength = Length32(question.SubScore.size());
    graded.OptionCount = Length32(OptionCount(question.Content));
    graded.QuestionType = static_cast<std::uint8_t>(question.QuestionType);
    m_texts += question.SNO;
    m_texts += question.Answer;
    m_texts += question.SubScore;
    Length32(m_texts.size());
    m_questions.push_back(graded);
}

void TGradedQuestions::ShrinkToFit() {
    m_questions.shrink_to_fit();
    m_texts.shrink_to_fit();
}

std::string_view TGradedQuestions::Sno(const TGradedQuestion& question) const {
    return std::string_view(m_texts).substr(question.TextOffset, question.SnoLength);
}

std::string_view TGradedQuestions::Answer(const TGradedQuestion& question) const {
    return std::string_view(m_texts).substr(question.TextOffset + question.SnoLength, question.AnswerLength);
}

std::string_view TGradedQuestions::SubScore(const TGradedQuestion& question) const {
    return std::string_view(m_texts).substr(
        static_cast<std::size_t>(question.TextOffset) + question.SnoLength + question.AnswerLength,
        question.SubScoreLength);
}

TGradingRule TGradedQuestions::Rule(const TGradedQuestion& question) const {
    return {question.QuestionType, Answer(question), question.Score, SubScore(question)};
}

void TGradedQuestions::clear() {
    m_questions.clear();
    m_texts.clear();
}

}  // namespace web
