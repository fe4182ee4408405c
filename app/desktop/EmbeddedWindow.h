#pragma once
// One entry of the main window's navigation bar that shows a window in the embedded-window panel.

#include <QIcon>
#include <QString>
#include <functional>

class QWidget;

namespace app {

struct TEmbeddedWindow {
    // The entry action's object name, by which tests find it.
    QString name{};
    // The action's caption, also shown in the main window's caption while the window is shown.
    QString caption{};
    // The bar entry's text when it differs from the caption.
    QString entryText{};
    QIcon icon{};
    bool visible = true;
    // Makes the window once, when it is registered (windows live for the whole run); its parent is
    // the panel. Required.
    std::function<QWidget*(QWidget* panel)> factory{};
    // Runs each time before the window is shown (a reload, a refresh).
    std::function<void()> beforeShow{};
};

}  // namespace app
