/*
 * Shows a list's paging state with four tool buttons driven by the given actions, a page selector
 * and a count label. ShowLoaded fills the selector from a freshly loaded result, selects its first
 * entry and sets the count text. ShowPage then enables the actions the result allows and moves the
 * selector to the current page. The selector is changed with its signals blocked in each method,
 * so filling or moving it from code is never reported as a user's page choice.
 */
#include "console/PagerBar.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace console {

TPagerBar::TPagerBar(QAction* first, QAction* previous, QAction* next, QAction* last, QWidget* parent)
    : QWidget(parent), m_actions{first, previous, next, last} {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setDefaultAction(m_actions[i]);
        m_buttons[i]->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Each action starts disabled and stays so until ShowPage reports which moves the current
        // page allows.
        m_actions[i]->setEnabled(false);
        layout->addWidget(m_buttons[i]);
    }
    m_selector = new QComboBox(this);
    m_selector->setMinimumContentsLength(5);
    m_selector->setEnabled(false);
    layout->addWidget(m_selector);
    m_count = new QLabel(this);
    m_count->setMinimumWidth(70);
    layout->addWidget(m_count);
}

void TPagerBar::ShowLoaded(const TPagedResult& result) {
    const QSignalBlocker blocker(m_selector);
    m_selector->clear();
    for (const std::string& label : result.PageLabels()) {
        m_selector->addItem(QString::fromStdString(label));
    }
    // An empty result leaves the selector with no current entry (-1) instead of index 0.
    m_selector->setCurrentIndex(m_selector->count() > 0 ? 0 : -1);
    m_selector->setEnabled(result.SelectorEnabled());
    m_count->setText(QString::fromStdString(result.CountLabel()));
}

void TPagerBar::ShowPage(const TPagedResult& result) {
    const TPageButtons buttons = result.Buttons();
    m_actions[0]->setEnabled(buttons.first);
    m_actions[1]->setEnabled(buttons.previous);
    m_actions[2]->setEnabled(buttons.next);
    m_actions[3]->setEnabled(buttons.last);
    const QSignalBlocker blocker(m_selector);
    // CurrentPage counts from 1 and selector indices from 0. Page 3 of 5 selects index 2, page 6
    // with only 5 entries selects nothing (-1), and page 0 also gives -1.
    m_selector->setCurrentIndex(result.CurrentPage() - 1 < m_selector->count() ? result.CurrentPage() - 1
                                                                               : -1);
}

void TPagerBar::Clear() {
    const QSignalBlocker blocker(m_selector);
    m_selector->clear();
}

}  // namespace console
