#pragma once
// The collapsible navigation bar on the left of the main window: groups with a header that opens
// and closes them, and one button per entry action. An entry whose action is hidden is not shown.

#include <QVector>
#include <QWidget>

class QAction;
class QToolButton;
class QVBoxLayout;

namespace ui {

class TNavigationBar : public QWidget {
    Q_OBJECT

public:
    explicit TNavigationBar(QWidget* parent = nullptr);

    // Returns the group's index.
    int AddGroup(const QString& caption);
    // text: the button's text when it differs from the action's caption.
    QToolButton* AddEntry(int group, QAction* action, const QString& text = {});
    void SetExpanded(int group, bool expanded);
    bool Expanded(int group) const;

private:
    struct Group {
        QToolButton* header;
        QWidget* body;
        QVBoxLayout* entries;
    };

    QVBoxLayout* m_layout;
    QVector<Group> m_groups;
};

}  // namespace ui
