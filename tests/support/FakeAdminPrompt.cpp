/*
 * Records each question and notice in shown, marking which were questions, and answers questions
 * from the queue that AnswerNext fills.
 */
#include "tests/support/FakeAdminPrompt.h"

namespace testsupport {

bool FakeAdminPrompt::Ask(core::MessageKind kind, const std::string& text) {
    shown.push_back({kind, text, true});
    if (m_answers.empty()) {
        return false;
    }
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void FakeAdminPrompt::Tell(core::MessageKind kind, const std::string& text) {
    shown.push_back({kind, text, false});
}

// The minimum is ignored; only the maximum and the visibility are kept for the test to check.
void FakeAdminPrompt::ProgressShow(int /*minimum*/, int maximum) {
    progressMaximum = maximum;
    progressVisible = true;
}

}  // namespace testsupport
