#pragma once
// The paging controls under a console list: "首页", "上一页", "下一页", "末页", the page selector
// and the count label.

#include <QWidget>

#include "console/PagedResult.h"

class QAction;
class QComboBox;
class QLabel;
class QToolButton;

namespace console {

class TPagerBar : public QWidget {
    Q_OBJECT

public:
    // The four actions run the buttons; the bar does not own them.
    TPagerBar(QAction* first, QAction* previous, QAction* next, QAction* last, QWidget* parent = nullptr);

    QComboBox* Selector() const { return m_selector; }
    QLabel* CountLabel() const { return m_count; }
    QToolButton* Button(int index) const { return m_buttons[index]; }

    // The selector's entries, its first entry chosen, the count label.
    void ShowLoaded(const TPagedResult& result);
    // The buttons for the current page, the selector on it.
    void ShowPage(const TPagedResult& result);
    void Clear();

private:
    QAction* m_actions[4];
    QToolButton* m_buttons[4];
    QComboBox* m_selector;
    QLabel* m_count;
};

}  // namespace console
