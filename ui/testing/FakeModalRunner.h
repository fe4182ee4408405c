#pragma once
// Runs no event loop: a scripted handler answers each window (it may fill its controls and press
// its buttons) and returns the result code; without a handler the window is rejected.

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "ui/ModalRunner.h"

namespace ui::testing {

class TFakeModalRunner : public IModalRunner {
public:
    using Handler = std::function<int(QDialog&)>;

    void AnswerNext(Handler handler) { m_handlers.push_back(std::move(handler)); }

    int Run(QDialog& dialog) override {
        titles.push_back(dialog.windowTitle());
        if (m_handlers.empty()) {
            return QDialog::Rejected;
        }
        Handler handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        return handler(dialog);
    }

    std::vector<QString> titles;

private:
    std::deque<Handler> m_handlers;
};

}  // namespace ui::testing
