/*
 * Ask answers every question with the answerYes choice fixed at construction, echoing the question
 * and the answer to standard error and the log. Tell does the same for plain messages, and both
 * ignore the message kind.
 */
#include "app/server/ConsolePrompt.h"

#include <iostream>

namespace app {

bool ConsolePrompt::Ask(core::MessageKind, const std::string& text) {
    const std::string answer = m_answerYes ? "Yes (--upgrade)" : "No (start with --upgrade to answer Yes)";
    std::cerr << text << " " << answer << std::endl;
    m_log.Log(text + " " + answer);
    return m_answerYes;
}

void ConsolePrompt::Tell(core::MessageKind, const std::string& text) {
    std::cerr << text << std::endl;
    m_log.Log(text);
}

}  // namespace app
