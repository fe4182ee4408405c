#include "ui/NavigationBar.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

TNavigationBar::TNavigationBar(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Mid).lighter(130));
    setPalette(colours);
}

int TNavigationBar::AddGroup(const QString& caption) {
    Group group;
    group.header = new QToolButton(this);
    group.header->setText(caption);
    group.header->setCheckable(true);
    group.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    group.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group.header->setArrowType(Qt::RightArrow);
    QFont bold = group.header->font();
    bold.setBold(true);
    group.header->setFont(bold);
    group.body = new QWidget(this);
    group.entries = new QVBoxLayout(group.body);
    group.entries->setContentsMargins(6, 2, 2, 6);
    group.entries->setSpacing(2);
    group.body->setVisible(false);
    const int index = m_groups.size();
    connect(group.header, &QToolButton::toggled, this, [this, index](bool on) { SetExpanded(index, on); });
    // Before the stretch that keeps the groups at the top.
    m_layout->insertWidget(m_layout->count() - 1, group.header);
    m_layout->insertWidget(m_layout->count() - 1, group.body);
    m_groups.push_back(group);
    return index;
}

QToolButton* TNavigationBar::AddEntry(int group, QAction* action, const QString& text) {
    auto* button = new QToolButton(m_groups[group].body);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setIconSize(QSize(32, 32));
    auto show = [button, action, text] {
        if (!text.isEmpty()) {
            button->setText(text);
        }
        button->setVisible(action->isVisible());
    };
    connect(action, &QAction::changed, button, show);
    show();
    m_groups[group].entries->addWidget(button);
    return button;
}

void TNavigationBar::SetExpanded(int group, bool expanded) {
    Group& entry = m_groups[group];
    entry.body->setVisible(expanded);
    entry.header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (entry.header->isChecked() != expanded) {
        entry.header->setChecked(expanded);
    }
}

bool TNavigationBar::Expanded(int group) const {
    return m_groups[group].header->isChecked();
}

}  // namespace ui
