#pragma once
// A scripted input box: each call takes the next answer (nothing for Cancel) and records the request.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/InputBox.h"

namespace ui::testing {

class TFakeInputBox : public IInputBox {
public:
    struct Request {
        std::string caption;
        std::string prompt;
        std::string defaultText;
    };

    void AnswerNext(std::optional<std::string> answer) { m_answers.push_back(std::move(answer)); }

    std::optional<std::string> Ask(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultText) override {
        requests.push_back({caption, prompt, defaultText});
        if (m_answers.empty()) {
            return std::nullopt;
        }
        auto answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<Request> requests;

private:
    std::deque<std::optional<std::string>> m_answers;
};

}  // namespace ui::testing
