/*
 * Keeps one topic's graded questions as fixed-size records plus a single shared text buffer. Add
 * appends each question's SNO, Answer and SubScore to that buffer back to back and records where
 * they start and how long each is. Sno, Answer and SubScore use those numbers to return views into
 * the buffer, and Rule combines them into a TGradingRule. These views stay valid only until the
 * buffer next grows or is cleared, so they are read after every Add and ShrinkToFit call.
 */
#include "web/GradedQuestions.h"

#include <limits>
#include <stdexcept>

#include "core/Encodings.h"

namespace web {

namespace {

// Every offset and length is stored in 32 bits, so any size that does not fit throws
// std::length_error instead of being silently truncated.
std::uint32_t Length32(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a question's text is too long to be cached");
    }
    return static_cast<std::uint32_t>(length);
}

}  // namespace

void TGradedQuestions::Add(const TQuestion& question) {
    TGradedQuestion graded;
    graded.QuestionID = question.QuestionID;
    graded.Score = question.Score;
    // The question's texts start where the buffer ends now, before this question's texts are
    // appended.
    graded.TextOffset = Length32(m_texts.size());
    graded.SnoLength = Length32(question.SNO.size());
    graded.AnswerLength = Length32(question.Answer.size());
    graded.SubScoreLength = Length32(question.SubScore.size());
    graded.OptionCount = Length32(core::CountOptions(question.Content));
    graded.QuestionType = question.QuestionType;
    graded.Required =
        static_cast<std::uint8_t>(question.Required >= 1 && question.Required <= 3 ? question.Required : 0);
    graded.HasTextBox = question.SpecialAnswer == 1;
    m_texts += question.SNO;
    m_texts += question.Answer;
    m_texts += question.SubScore;
    // The check on the whole buffer ensures the next question's TextOffset fits in 32 bits; if it
    // throws, this question is not added to the list.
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
    // Answer starts straight after the SNO: an offset of 10 with an SNO of 3 bytes begins at byte
    // 13.
    return std::string_view(m_texts).substr(question.TextOffset + question.SnoLength, question.AnswerLength);
}

std::string_view TGradedQuestions::SubScore(const TGradedQuestion& question) const {
    // The sum is taken in size_t, so three 32-bit values cannot wrap around.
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
