/*
 * Builds a scroll area over one vertical layout that ends in a stretch. Each group adds a
 * checkable header button and a hidden body, and toggling the header opens or closes the body
 * through SetExpanded. Entry buttons take an action as their default action and follow its
 * visibility. Every addition calls FitWidth, which only ever widens the bar.
 */
#include "ui/NavigationBar.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

TNavigationBar::TNavigationBar(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget(this)), m_layout(new QVBoxLayout(m_content)) {
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    // The stretch must stay the layout's last item, because AddGroup inserts each header and body
    // at count() - 1.
    m_layout->addStretch(1);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The Mid colour made 30% lighter is set on the scroll area, the content widget and the
    // viewport, so the space below the last group matches the groups.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Mid).lighter(130));
    setPalette(colours);
    m_content->setPalette(colours);
    m_content->setAutoFillBackground(true);
    viewport()->setPalette(colours);
    viewport()->setAutoFillBackground(true);
}

int TNavigationBar::AddGroup(const QString& caption, bool compact) {
    Group group;
    group.compact = compact;
    group.header = new QToolButton(m_content);
    group.header->setText(caption);
    group.header->setCheckable(true);
    group.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    group.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group.header->setArrowType(Qt::RightArrow);
    QFont bold = group.header->font();
    bold.setBold(true);
    group.header->setFont(bold);
    group.body = new QWidget(m_content);
    group.entries = new QVBoxLayout(group.body);
    group.entries->setContentsMargins(6, 2, 2, 6);
    group.entries->setSpacing(compact ? 0 : 2);
    group.body->setVisible(false);
    // This is the group's position before push_back, so the first group is 0. The handler captures
    // this number, not a reference into m_groups, which may reallocate.
    const int index = m_groups.size();
    connect(group.header, &QToolButton::toggled, this, [this, index](bool on) { SetExpanded(index, on); });
    // Before the stretch that keeps the groups at the top.
    m_layout->insertWidget(m_layout->count() - 1, group.header);
    m_layout->insertWidget(m_layout->count() - 1, group.body);
    m_groups.push_back(group);
    FitWidth();
    return index;
}

QToolButton* TNavigationBar::AddEntry(int group, QAction* action, const QString& text) {
    auto* button = new QToolButton(m_groups[group].body);
    button->setDefaultAction(action);
    const bool compact = m_groups[group].compact;
    button->setToolButtonStyle(compact ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setIconSize(compact ? QSize(20, 20) : QSize(32, 32));
    auto show = [button, action, text] {
        if (!text.isEmpty()) {
            button->setText(text);
        }
        button->setVisible(action->isVisible());
    };
    // On each change of the action the override text is written again and the button takes the
    // action's visibility; the call to show() applies both once now.
    connect(action, &QAction::changed, button, show);
    show();
    m_groups[group].entries->addWidget(button);
    m_groups[group].buttons.push_back(button);
    FitWidth();
    return button;
}

void TNavigationBar::SetExpanded(int group, bool expanded) {
    Group& entry = m_groups[group];
    entry.body->setVisible(expanded);
    entry.header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // setChecked emits toggled, whose handler calls SetExpanded again. Comparing first keeps that
    // from repeating, while a direct call still brings the header's check into step.
    if (entry.header->isChecked() != expanded) {
        entry.header->setChecked(expanded);
    }
}

bool TNavigationBar::Expanded(int group) const {
    return m_groups[group].header->isChecked();
}

void TNavigationBar::FitWidth() {
    // Hidden bodies count too: opening a group must not need a wider bar.
    int widest = 0;
    for (const Group& group : m_groups) {
        widest = std::max(widest, group.header->sizeHint().width());
        const QMargins margins = group.entries->contentsMargins();
        for (const QToolButton* button : group.buttons) {
            widest = std::max(widest, button->sizeHint().width() + margins.left() + margins.right());
        }
    }
    const QMargins outer = m_layout->contentsMargins();
    // The scroll bar's width counts even while the bar is hidden, so a scroll bar that appears
    // covers no caption. For example, widest 150, margins 2 and 2 and a scroll bar of 15 give 169.
    const int width = widest + outer.left() + outer.right() + verticalScrollBar()->sizeHint().width();
    setMinimumWidth(std::max(minimumWidth(), width));
}

QIcon TNavigationBar::BadgeIcon(const QString& glyph, const QColor& ground) {
    QIcon icon;
    // Gives exact pixmaps for the compact (20) and large (32) entry icon sizes, plus 16 and 48.
    for (const int side : {16, 20, 32, 48}) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(ground.darker(140));
        painter.setBrush(ground);
        // The half-pixel inset keeps the one-pixel outline inside the pixmap. The corner radius is
        // a fifth of the side, 6.4 at 32.
        painter.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), side / 5.0, side / 5.0);
        QFont font = painter.font();
        // The size uses integer arithmetic: a side of 32 gives a 21-pixel font, and 16 gives 10.
        font.setPixelSize(side * 2 / 3);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, glyph);
        // Ending the painter first hands the icon the finished picture.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace ui
