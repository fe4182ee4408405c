/*
 * Tallies one question's stored answer items into ChoiceCounts: picks per choice, chosen against
 * not chosen, and, where an answer is stored, correct, missed and wrong. The constructor fixes the
 * kind, the answer and the number of choices. Count sends each item, by the kind's input style, to
 * the single-choice or the multiple-choice path. Both paths use ValidPosition to keep letters
 * inside the choice range, and Counts() is read once all items are in.
 */
#include "core/stats/ChoiceCounter.h"

#include <algorithm>

#include "core/Encodings.h"
#include "core/ListText.h"

namespace core {

ChoiceCounter::ChoiceCounter(QuestionType type, std::size_t choiceCount, std::string answer)
    : m_kind(KindOf(type)), m_answer(std::move(answer)), m_correctLetterCount(ReadList(m_answer).size()) {
    m_counts.perChoice.assign(choiceCount, 0);
}

int ChoiceCounter::ValidPosition(std::string_view letter) const {
    const int position = LetterIndex(letter);
    // A letter past the last choice, such as "E" for a four-choice question, gives -1, the same as
    // a letter that LetterIndex rejects.
    return position >= 0 && static_cast<std::size_t>(position) < m_counts.perChoice.size() ? position : -1;
}

void ChoiceCounter::Count(std::string_view item, std::int64_t times) {
    switch (m_kind.input) {
        case ChoiceInput::None:
            break;
        case ChoiceInput::One:
            CountSingle(item, m_kind.marked, times);
            break;
        case ChoiceInput::Many:
            CountMultiple(item, times);
            break;
    }
}

void ChoiceCounter::CountSingle(std::string_view item, bool classify, std::int64_t times) {
    const int position = ValidPosition(item);
    if (position < 0) {
        m_counts.notChosen += times;
        return;
    }
    m_counts.perChoice[static_cast<std::size_t>(position)] += times;
    m_counts.chosen += times;
    if (classify && !m_answer.empty()) {
        // The stored answer is upper case; a lower-case letter was not what the page sends.
        (item == m_answer ? m_counts.correct : m_counts.wrong) += times;
    }
}

void ChoiceCounter::CountMultiple(std::string_view item, std::int64_t times) {
    std::vector<std::string_view> picks;
    for (std::size_t start = 0;;) {
        const std::size_t comma = item.find(',', start);
        const std::string_view pick = item.substr(start, comma - start);
        // A repeated letter counts once, as in the scoring, so "A,A" cannot pass for "A,C".
        if (std::find(picks.begin(), picks.end(), pick) == picks.end()) {
            picks.push_back(pick);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    bool anyValid = false;
    for (std::string_view pick : picks) {
        const int position = ValidPosition(pick);
        if (position >= 0) {
            m_counts.perChoice[static_cast<std::size_t>(position)] += times;
            anyValid = true;
        }
    }
    (anyValid ? m_counts.chosen : m_counts.notChosen) += times;
    if (m_answer.empty() || item.empty()) {
        return;
    }
    // Any pick not found in the answer text makes the whole item wrong; otherwise the number of
    // distinct picks decides. With answer "A,C", the item "C,A" is correct, "A" is missed and
    // "A,B" is wrong.
    for (std::string_view pick : picks) {
        if (m_answer.find(pick) == std::string::npos) {
            m_counts.wrong += times;
            return;
        }
    }
    (picks.size() == m_correctLetterCount ? m_counts.correct : m_counts.missed) += times;
}

}  // namespace core
