#pragma once
// A scripted message box: questions take their answers from a queue and every box shown is
// recorded. A question nobody scripted fails the running test (and is answered No), and so does an
// answer scripted for a question that never came: either way the test and the window disagree about
// what the administrator is asked.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ui/MessageBox.h"

namespace ui::testing {

class TFakeMessageBox : public IMessageBox {
public:
    struct Shown {
        MessageKind kind;
        std::string text;
        MessageButtons buttons;
    };

    TFakeMessageBox() = default;
    TFakeMessageBox(const TFakeMessageBox&) = delete;
    TFakeMessageBox& operator=(const TFakeMessageBox&) = delete;
    ~TFakeMessageBox() override {
        if (!m_answers.empty()) {
            ADD_FAILURE() << m_answers.size() << " scripted answer(s) left for questions never asked";
        }
    }

    void AnswerNext(bool yes) { m_answers.push_back(yes); }

    bool Show(MessageKind kind, const std::string& text, MessageButtons buttons) override {
        shown.push_back({kind, text, buttons});
        if (buttons == MessageButtons::Ok) {
            return true;
        }
        if (m_answers.empty()) {
            ADD_FAILURE() << "unscripted question: " << text;
            return false;
        }
        const bool yes = m_answers.front();
        m_answers.pop_front();
        return yes;
    }

    // The texts shown, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Shown& box : shown) {
            texts.push_back(box.text);
        }
        return texts;
    }
    std::string LastText() const { return shown.empty() ? std::string() : shown.back().text; }

    std::vector<Shown> shown;

private:
    std::deque<bool> m_answers;
};

}  // namespace ui::testing
