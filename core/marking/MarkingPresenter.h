#pragma once
// What the marking window does, without Qt: the topic chosen, the filtered answers, the one shown,
// and the keyboard path (points typed, Enter saves and moves to the next answer).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/marking/MarkStore.h"

namespace core::marking {

// Why the marking window lists no topic, and how one gets there.
inline constexpr const char* NoMarkTopics =
    "没有设为人工批卷的问卷。请在“问卷上线”或“上线问卷编辑”中勾选“人工批卷”并保存，"
    "该问卷的问答题答案就会列在这里。";

class IMarkingView {
public:
    virtual ~IMarkingView() = default;
    virtual void ShowTopics(const std::vector<MarkTopic>& topics) = 0;
    // The choices of the question and respondent filters of the chosen topic.
    virtual void ShowFilterChoices(const std::vector<std::pair<std::int64_t, std::string>>& questions,
                                   const std::vector<std::string>& respondents) = 0;
    // The answer to mark (nothing: no answer under the filter), its place in the list and the count.
    virtual void ShowAnswer(const MarkItem* item, std::size_t position, std::size_t count) = 0;
    virtual void ShowLeft(int left) = 0;
    // A line under the answer: why points were refused, or that the mark changed under the marker.
    virtual void ShowStatus(const std::string& text) = 0;
};

class MarkingPresenter {
public:
    MarkingPresenter(MarkStore& store, IMarkingView& view);

    // Reads the topics marked by hand and chooses the first.
    void Load();
    void ChooseTopic(std::int64_t topicId);
    void SetFilter(const MarkFilter& filter);
    // Saves the points for the shown answer; when stored, shows the next one.
    void Save(const std::string& points, const std::string& comment);
    void Next();
    void Previous();

    const MarkItem* Current() const;
    std::int64_t TopicId() const { return m_topicId; }

private:
    void Reload(std::optional<std::pair<std::int64_t, std::int64_t>> after);
    void Show();

    MarkStore& m_store;
    IMarkingView& m_view;
    std::int64_t m_topicId = 0;
    MarkFilter m_filter;
    std::vector<MarkItem> m_items;
    std::size_t m_position = 0;
};

}  // namespace core::marking
