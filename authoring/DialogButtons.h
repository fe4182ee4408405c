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

// Makes "btnOK" with the given caption and "btnCancel" ("关闭"). 关闭 is the default button, so Enter
// in a field never saves by accident.
TDialogButtons MakeDialogButtons(QWidget* parent, const QString& okCaption);

}  // namespace authoring
