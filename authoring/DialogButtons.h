#pragma once
// The button row every editor window ends with: its save button and "关闭", centred.

class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace authoring {

struct TDialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};

// Makes "btnOK" with the given caption and "btnCancel" ("关闭"). Enter in a field of the window does
// nothing: it neither saves by accident nor closes the window over unsaved work (Escape closes, and
// asks where the window asks).
TDialogButtons MakeDialogButtons(QWidget* parent, const QString& okCaption);

}  // namespace authoring
