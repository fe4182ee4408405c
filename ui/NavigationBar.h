#pragma once
// The collapsible navigation bar on the left of the main window: groups with a header that opens
// and closes them, and one button per entry action. An entry whose action is hidden is not shown.
// The bar scrolls when its open groups are taller than the window, so no caption is ever squeezed.

#include <QIcon>
#include <QScrollArea>
#include <QVector>

class QAction;
class QToolButton;
class QVBoxLayout;

namespace ui {

class TNavigationBar : public QScrollArea {
    Q_OBJECT

public:
    explicit TNavigationBar(QWidget* parent = nullptr);

    // Returns the group's index. A compact group shows its entries as a small icon beside the
    // caption (for long groups), otherwise as a large icon above it.
    int AddGroup(const QString& caption, bool compact = false);
    // text: the button's text when it differs from the action's caption.
    QToolButton* AddEntry(int group, QAction* action, const QString& text = {});
    void SetExpanded(int group, bool expanded);
    bool Expanded(int group) const;
    QVector<QToolButton*> Entries(int group) const { return m_groups[group].buttons; }

    // A square badge with one character on a coloured ground: entries that differ look different
    // without a set of drawn pictures.
    static QIcon BadgeIcon(const QString& glyph, const QColor& ground);

private:
    struct Group {
        QToolButton* header;
        QWidget* body;
        QVBoxLayout* entries;
        bool compact;
        QVector<QToolButton*> buttons;
    };

    // Wide enough for the widest caption and a scroll bar.
    void FitWidth();

    QWidget* m_content;
    QVBoxLayout* m_layout;
    QVector<Group> m_groups;
};

}  // namespace ui
