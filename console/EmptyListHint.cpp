/*
 * Puts a centred, click-through hint label in a tree list's viewport. The label is visible only
 * while the list has no top-level rows.
 */
#include "console/EmptyListHint.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "console/ListRowsChanged.h"

namespace console {

TEmptyListHint::TEmptyListHint(QTreeWidget* list, const QString& text)
    : QLabel(text, list->viewport()), m_list(list) {
    setObjectName("lblEmptyHint");
    setAlignment(Qt::AlignCenter);
    // Mouse events pass through to the viewport, so the list's context menu still opens over the
    // hint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(list->viewport());
    layout->addWidget(this, 0, Qt::AlignCenter);
    // Visibility is checked again on every row change of the list, not only here.
    OnListRowsChanged(list, this, &TEmptyListHint::Update);
    Update();
}

void TEmptyListHint::Update() {
    setVisible(m_list->topLevelItemCount() == 0);
}

}  // namespace console
