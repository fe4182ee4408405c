/*
 * One object stands in for the questionnaire, publish and topic editors at once, so calls to any
 * of them land in the same calls list and draw from one shared answer queue in the order they are
 * made, whichever editor is called. An answer runs only when its call comes, so any database
 * change it makes happens at the point the window would see it.
 */
#pragma once
// Editors that open no window: each call is recorded, and a scripted answer (which may change the
// database as the real editor would) says what was saved; without one nothing is saved.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Editors.h"

namespace ui::testing {

class TFakeEditors : public IQuestionnaireEditor, public IPublishEditor, public ITopicEditor {
public:
    using Answer = std::function<std::optional<std::int64_t>()>;

    void AnswerNext(Answer answer) { m_answers.push_back(std::move(answer)); }
    // Each of the three editor slots is filled with this same object.
    TEditors Editors() { return {*this, *this, *this}; }

    // Recorded with id 0, since no questionnaire exists before it is created.
    std::optional<std::int64_t> CreateQuestionnaire() override { return Record("CreateQuestionnaire", 0); }
    std::optional<std::int64_t> EditQuestionnaire(std::int64_t questionnaireId) override {
        return Record("EditQuestionnaire", questionnaireId);
    }
    // A view still takes the next answer and runs it, though the result is dropped, so scripted
    // answers must be queued with views counted in.
    void ViewQuestionnaire(std::int64_t questionnaireId) override {
        Record("ViewQuestionnaire", questionnaireId);
    }
    std::optional<std::int64_t> PublishQuestionnaire(std::int64_t questionnaireId,
                                                     const std::string& title) override {
        publishedTitles.push_back(title);
        return Record("PublishQuestionnaire", questionnaireId);
    }
    std::optional<std::int64_t> EditTopic(std::int64_t topicId) override {
        return Record("EditTopic", topicId);
    }
    void ViewTopic(std::int64_t topicId) override { Record("ViewTopic", topicId); }

    struct Call {
        std::string entry;
        std::int64_t id;
    };
    std::vector<Call> calls;
    std::vector<std::string> publishedTitles;

private:
    // The call is recorded before the queue is checked, so a call left unanswered (nothing saved)
    // still shows in calls.
    std::optional<std::int64_t> Record(const char* entry, std::int64_t id) {
        calls.push_back({entry, id});
        if (m_answers.empty()) {
            return std::nullopt;
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer();
    }

    std::deque<Answer> m_answers;
};

}  // namespace ui::testing
