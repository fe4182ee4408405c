#pragma once
// What core work shows the administrator: questions, messages and progress. The desktop program
// answers with dialogs, the headless server with log lines and command-line choices.

#include <string>

namespace core {

enum class MessageKind { Warning, Error, Information, Confirmation };

class IAdminPrompt {
public:
    virtual ~IAdminPrompt() = default;
    // A Yes/No question; true only for Yes.
    virtual bool Ask(MessageKind kind, const std::string& text) = 0;
    // A message with the one button OK.
    virtual void Tell(MessageKind kind, const std::string& text) = 0;
    virtual void ProgressShow(int minimum, int maximum) = 0;
    virtual void ProgressStep() = 0;
    virtual void ProgressHide() = 0;
};

}  // namespace core
