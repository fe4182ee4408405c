#include "authoring/DialogButtons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace authoring {

namespace {

// Takes the Enter a one-line field leaves to its window, before a default button does: Enter in a
// field must neither close the window over unsaved work nor save a half-filled form. No button of the
// window is a default one (none is drawn as if Enter pressed it); a focused button still takes Enter,
// as it takes Space.
class TEnterKeeper : public QObject {
public:
    explicit TEnterKeeper(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) {
            return false;
        }
        if (event->type() == QEvent::Show) {
            // Before the dialog makes its first button the default one.
            for (QPushButton* button : m_window->findChildren<QPushButton*>()) {
                button->setAutoDefault(false);
                button->setDefault(false);
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* button = qobject_cast<QAbstractButton*>(m_window->focusWidget());
                if (button && button->isEnabled()) {
                    button->click();
                }
                event->accept();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};

}  // namespace

TDialogButtons MakeDialogButtons(QWidget* parent, const QString& okCaption) {
    auto* ok = new QPushButton(okCaption, parent);
    ok->setObjectName("btnOK");
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("关闭"), parent);
    cancel->setObjectName("btnCancel");
    cancel->setAutoDefault(false);
    parent->installEventFilter(new TEnterKeeper(parent));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch();
    return {ok, cancel, row};
}

}  // namespace authoring
