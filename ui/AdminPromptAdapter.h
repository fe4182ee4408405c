#pragma once
// Lets core work (database check, creation, upgrade) talk to the administrator through the shared
// message box and progress dialog.

#include "core/AdminPrompt.h"
#include "ui/MessageBox.h"
#include "ui/ProgressDialog.h"

namespace ui {

class TAdminPromptAdapter : public core::IAdminPrompt {
public:
    TAdminPromptAdapter(IMessageBox& messages, IProgressDialog& progress)
        : m_messages(messages), m_progress(progress) {}

    bool Ask(core::MessageKind kind, const std::string& text) override { return m_messages.Ask(kind, text); }
    void Tell(core::MessageKind kind, const std::string& text) override { m_messages.Tell(kind, text); }
    void ProgressShow(int minimum, int maximum) override {
        m_progress.SetRange(minimum, maximum);
        m_progress.SetPosition(minimum);
        m_progress.Show();
    }
    void ProgressStep() override { StepProgress(m_progress); }
    void ProgressHide() override { m_progress.Hide(); }

private:
    IMessageBox& m_messages;
    IProgressDialog& m_progress;
};

}  // namespace ui
