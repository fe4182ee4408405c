#pragma once
// A scripted colour dialog: each call takes the next answer (nothing for Cancel) and records its caption.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/ColorDialog.h"

namespace ui::testing {

class TFakeColorDialog : public IColorDialog {
public:
    void AnswerNext(std::optional<core::RgbColor> color) { m_answers.push_back(color); }

    std::optional<core::RgbColor> PickColor(const std::string& caption) override {
        captions.push_back(caption);
        if (m_answers.empty()) {
            return std::nullopt;
        }
        const auto answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<std::string> captions;

private:
    std::deque<std::optional<core::RgbColor>> m_answers;
};

}  // namespace ui::testing
