/*
 * Builds a bold caption and one push button per menu entry, each button triggering its QAction,
 * and keeps the buttons' enabled states in step with the list's selection. Update runs once at
 * construction, on each selection change and on each reset, insert or remove of rows.
 */
#include "console/ListButtons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "console/ListRowsChanged.h"

namespace console {

TListButtons::TListButtons(QTreeWidget* list, const QString& caption, const std::vector<TListButton>& entries,
                           QWidget* parent)
    : QWidget(parent), m_list(list) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(caption, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addSpacing(8);
    for (const TListButton& entry : entries) {
        auto* button = new QPushButton(entry.action->text(), this);
        button->setObjectName(entry.name);
        button->setAutoDefault(false);
        // The menu hides the entries it does not offer; the button triggers the entry itself, which a
        // hidden entry still obeys.
        connect(button, &QPushButton::clicked, entry.action, [action = entry.action] { action->trigger(); });
        layout->addWidget(button);
        m_buttons.emplace_back(button, entry.needsRow);
    }
    layout->addStretch();

    connect(list, &QTreeWidget::itemSelectionChanged, this, &TListButtons::Update);
    OnListRowsChanged(list, this, &TListButtons::Update);
    Update();
}

void TListButtons::Update() {
    // For example, with no row selected, a button whose needsRow is true is disabled, while one
    // whose needsRow is false stays enabled.
    const bool selected = !m_list->selectedItems().isEmpty();
    for (const auto& [button, needsRow] : m_buttons) {
        button->setEnabled(!needsRow || selected);
    }
}

}  // namespace console
