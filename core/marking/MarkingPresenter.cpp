/*
 * Keeps the marking window's state outside the view: the chosen topic (0 for none), the filter,
 * the current list of answers and the position of the one shown. Each user action changes that
 * state and then pushes it to the view through IMarkingView; ChooseTopic and SetFilter reload from
 * the start, Save reloads placed after the saved answer, and Next and Previous only move within
 * the list already read.
 */
#include "core/marking/MarkingPresenter.h"

#include <algorithm>

#include "core/sheet/Report.h"

namespace core::marking {

MarkingPresenter::MarkingPresenter(MarkStore& store, IMarkingView& view) : m_store(store), m_view(view) {}

void MarkingPresenter::Load() {
    const std::vector<MarkTopic> topics = m_store.Topics();
    m_view.ShowTopics(topics);
    // ChooseTopic clears the status line, so the no-topics message has to be shown after it.
    ChooseTopic(topics.empty() ? 0 : topics.front().topicId);
    if (topics.empty()) {
        m_view.ShowStatus(NoMarkTopics);
    }
}

void MarkingPresenter::ChooseTopic(std::int64_t topicId) {
    m_topicId = topicId;
    // The default filter shows unmarked answers only; the choices below come from all answers, so
    // a question or respondent stays selectable after all its answers are marked.
    m_filter = {};
    std::vector<std::pair<std::int64_t, std::string>> questions;
    std::vector<std::string> respondents;
    if (topicId != 0) {
        for (const MarkItem& item : m_store.Answers(topicId, {MarkState::All, 0, {}})) {
            const bool knownQuestion =
                std::any_of(questions.begin(), questions.end(),
                            [&](const auto& question) { return question.first == item.questionId; });
            if (!knownQuestion) {
                questions.emplace_back(item.questionId,
                                       item.sno + "、" + PlainTextOfHtml(item.questionTitle));
            }
            if (std::find(respondents.begin(), respondents.end(), item.respondent) == respondents.end()) {
                respondents.push_back(item.respondent);
            }
        }
    }
    m_view.ShowFilterChoices(questions, respondents);
    m_view.ShowStatus({});
    Reload(std::nullopt);
}

void MarkingPresenter::SetFilter(const MarkFilter& filter) {
    m_filter = filter;
    m_view.ShowStatus({});
    Reload(std::nullopt);
}

void MarkingPresenter::Save(const std::string& points, const std::string& comment) {
    const MarkItem* item = Current();
    if (item == nullptr) {
        return;
    }
    // The key is copied out because Reload replaces m_items, which would leave item pointing into
    // the old list.
    const std::pair<std::int64_t, std::int64_t> key{item->evaluationId, item->questionId};
    const MarkResult result = m_store.SaveMark(key.first, key.second, points, comment, item->markId);
    m_view.ShowStatus(result.message);
    // A refused mark keeps the list and the position so the points can be typed again;
    // ChangedUnderYou has still stored the mark, so it reloads like Saved.
    if (result.outcome != MarkOutcome::Refused) {
        Reload(key);
    }
}

void MarkingPresenter::Next() {
    if (m_position + 1 < m_items.size()) {
        ++m_position;
        m_view.ShowStatus({});
        Show();
    }
}

void MarkingPresenter::Previous() {
    if (m_position > 0) {
        --m_position;
        m_view.ShowStatus({});
        Show();
    }
}

const MarkItem* MarkingPresenter::Current() const {
    return m_position < m_items.size() ? &m_items[m_position] : nullptr;
}

// After a save the list is read again (someone else may have marked meanwhile): the next answer is
// the one after the saved answer, which under "not yet marked" has left the list.
void MarkingPresenter::Reload(std::optional<std::pair<std::int64_t, std::int64_t>> after) {
    // Examples under the unmarked filter with answers A, B, C and A shown: after saving A the
    // reloaded list is B, C, A is not found, and the old position 0 now shows B. Under All, A is
    // found at 0 and the position becomes 1, again B. Saving the last answer clamps the position
    // to the new last one.
    const std::size_t before = m_position;
    m_items = m_topicId == 0 ? std::vector<MarkItem>{} : m_store.Answers(m_topicId, m_filter);
    m_position = 0;
    if (after) {
        const auto saved = std::find_if(m_items.begin(), m_items.end(), [&](const MarkItem& item) {
            return item.evaluationId == after->first && item.questionId == after->second;
        });
        m_position = saved != m_items.end() ? static_cast<std::size_t>(saved - m_items.begin()) + 1 : before;
        if (m_position >= m_items.size()) {
            m_position = m_items.empty() ? 0 : m_items.size() - 1;
        }
    }
    // The count covers the whole topic, whatever the question or respondent filter.
    m_view.ShowLeft(m_topicId == 0 ? 0 : m_store.LeftToMark(m_topicId));
    Show();
}

void MarkingPresenter::Show() {
    m_view.ShowAnswer(Current(), m_position, m_items.size());
}

}  // namespace core::marking
