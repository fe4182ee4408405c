#pragma once
// The administrator of the headless server: questions are answered from the command line,
// messages go to standard error and to the program log.

#include "core/AdminPrompt.h"
#include "core/LogFile.h"

namespace app {

class ConsolePrompt : public core::IAdminPrompt {
public:
    ConsolePrompt(core::TLogFile& log, bool answerYes) : m_log(log), m_answerYes(answerYes) {}

    bool Ask(core::MessageKind kind, const std::string& text) override;
    void Tell(core::MessageKind kind, const std::string& text) override;
    void ProgressShow(int, int) override {}
    void ProgressStep() override {}
    void ProgressHide() override {}

private:
    core::TLogFile& m_log;
    bool m_answerYes;
};

}  // namespace app
