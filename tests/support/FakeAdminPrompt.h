#pragma once
// A scripted administrator: answers questions from a queue and records everything shown.

#include <deque>
#include <string>
#include <vector>

#include "core/AdminPrompt.h"

namespace testsupport {

class FakeAdminPrompt : public core::IAdminPrompt {
public:
    struct Shown {
        core::MessageKind kind;
        std::string text;
        bool question;
    };

    // The answer to the next question; unanswered questions get No.
    void AnswerNext(bool yes) { m_answers.push_back(yes); }

    bool Ask(core::MessageKind kind, const std::string& text) override;
    void Tell(core::MessageKind kind, const std::string& text) override;
    void ProgressShow(int minimum, int maximum) override;
    void ProgressStep() override { ++progressSteps; }
    void ProgressHide() override { progressVisible = false; }

    std::vector<Shown> shown;
    int progressSteps = 0;
    int progressMaximum = -1;
    bool progressVisible = false;

private:
    std::deque<bool> m_answers;
};

}  // namespace testsupport
