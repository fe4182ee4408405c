#pragma once
// The row of buttons above a console list: one per entry of the list's menu, with the entry's
// caption, so a newcomer sees what the list can do without a right click. A button whose entry works
// on a row is enabled only while a row is selected, as the menu shows that entry only then.

#include <QString>
#include <QWidget>
#include <vector>

class QAction;
class QPushButton;
class QTreeWidget;

namespace console {

struct TListButton {
    QAction* action;
    bool needsRow;
    const char* name;  // the button's object name
};

class TListButtons : public QWidget {
    Q_OBJECT

public:
    // caption: the list's name, shown left of the buttons.
    TListButtons(QTreeWidget* list, const QString& caption, const std::vector<TListButton>& entries,
                 QWidget* parent);

    // The enabled states from the list's selection (also run on every selection or row change).
    void Update();

private:
    QTreeWidget* m_list;
    std::vector<std::pair<QPushButton*, bool>> m_buttons;
};

}  // namespace console
