#include "authoring/DialogButtons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace authoring {

namespace {

// Takes the Enter a one-line field leaves to its window, before the window's default button does:
// Enter in a field must neither close the window over unsaved work nor save a half-filled form. A
// focused button still takes its own Enter, as it takes Space.
class TEnterKeeper : public QObject {
public:
    explicit TEnterKeeper(QWidget* window) : QObject(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

TDialogButtons MakeDialogButtons(QWidget* parent, const QString& okCaption) {
    auto* ok = new QPushButton(okCaption, parent);
    ok->setObjectName("btnOK");
    auto* cancel = new QPushButton(QStringLiteral("关闭"), parent);
    cancel->setObjectName("btnCancel");
    parent->installEventFilter(new TEnterKeeper(parent));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch();
    return {ok, cancel, row};
}

}  // namespace authoring
