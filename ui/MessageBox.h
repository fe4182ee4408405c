#pragma once
// The shared message box of every window: four kinds, the buttons OK or Yes/No. A question is
// answered Yes only by the Yes button; closing the box any other way means No.

#include <string>

#include "core/AdminPrompt.h"

namespace ui {

using core::MessageKind;

enum class MessageButtons { Ok, YesNo };

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // True for Yes (Yes/No) and for an acknowledged OK box.
    virtual bool Show(MessageKind kind, const std::string& text, MessageButtons buttons) = 0;

    bool Ask(MessageKind kind, const std::string& text) { return Show(kind, text, MessageButtons::YesNo); }
    void Tell(MessageKind kind, const std::string& text) { Show(kind, text, MessageButtons::Ok); }
};

}  // namespace ui
