#pragma once
// A scripted sheet editor: records every request; each call takes the next answer (a function of
// the request giving the edited sheet, or nothing for Cancel). Without an answer it cancels.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/SheetEditor.h"

namespace ui::testing {

class TFakeSheetEditor : public ISheetEditor {
public:
    using Answer = std::function<std::optional<core::Sheet>(const SheetEditorRequest&)>;

    void AnswerNext(Answer answer) { m_answers.push_back(std::move(answer)); }
    // "确定" without changes.
    void AcceptNext() {
        AnswerNext([](const SheetEditorRequest& request) { return request.sheet; });
    }

    std::optional<core::Sheet> Edit(const SheetEditorRequest& request) override {
        requests.push_back(request);
        if (m_answers.empty()) {
            return std::nullopt;
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer(request);
    }

    std::vector<SheetEditorRequest> requests;

private:
    std::deque<Answer> m_answers;
};

}  // namespace ui::testing
