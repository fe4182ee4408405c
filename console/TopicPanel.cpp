/*
 * Builds the topic list panel around one paged list and routes its query controls into it. The
 * filter box, the title search and the default view each set a new query on the paged list and
 * then reload it. The extra controls sit in the paged list's own bar, parented to that bar's
 * widget. A separate button bar can later be placed above the list.
 */
#include "console/TopicPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/EmptyListHint.h"
#include "core/ListQueries.h"

namespace console {

namespace {

// Index of "问卷标题" among the nine column headers passed below, counted from 0.
constexpr int TitleColumn = 5;

}  // namespace

TTopicPanel::TTopicPanel(core::TDatabaseHost& database, QWidget* parent) : QWidget(parent) {
    setObjectName("pnlTopic");
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_paged = new ui::TPagedList(
        database,
        {{QStringLiteral("  序号"), QStringLiteral("激活"), QStringLiteral("验证"), QStringLiteral("重做"),
          QStringLiteral("手批"), QStringLiteral("问卷标题"), QStringLiteral("   上线日期"),
          QStringLiteral("开始时间"), QStringLiteral("结束时间")},
         TitleColumn,
         core::TopicRow},
        this);
    m_layout->addWidget(m_paged);
    new TEmptyListHint(m_paged->List(), QStringLiteral("在下方的问卷列表中选中问卷，点击「问卷上线」发布"));
    m_paged->SetQuery(core::DefaultTopicQuery());

    QHBoxLayout* bar = m_paged->BarLayout();
    QWidget* owner = bar->parentWidget();
    m_selFilterTopics = new QComboBox(owner);
    m_selFilterTopics->setObjectName("selFilterTopics");
    m_selFilterTopics->addItems(
        {QStringLiteral("全部问卷"), QStringLiteral("上线问卷"), QStringLiteral("下线问卷")});
    m_selFilterTopics->setCurrentIndex(0);
    // activated fires only on a user's choice, so the setCurrentIndex above runs no query.
    connect(m_selFilterTopics, &QComboBox::activated, this,
            [this](int index) { selFilterTopicsChange(index); });
    bar->addWidget(m_selFilterTopics);
    m_acTopicFind = new QAction(QStringLiteral("查找问卷"), this);
    m_acTopicFind->setObjectName("ac_TopicFind");
    connect(m_acTopicFind, &QAction::triggered, this, [this] { ac_TopicFindExecute(); });
    m_txtTopicTitle = new QLineEdit(owner);
    m_txtTopicTitle->setObjectName("txtTopicTitle");
    m_txtTopicTitle->setMinimumWidth(140);
    // Enter in the title box and a click on the tool button both go through this one action, so
    // both run the same search.
    connect(m_txtTopicTitle, &QLineEdit::returnPressed, m_acTopicFind, &QAction::trigger);
    bar->addWidget(m_txtTopicTitle);
    m_btnTopicFind = new QToolButton(owner);
    m_btnTopicFind->setObjectName("btnTopicFind");
    m_btnTopicFind->setDefaultAction(m_acTopicFind);
    bar->addWidget(m_btnTopicFind);
    // The page engine's home-page choice is only ever cleared; the box stays as a reminder of it.
    m_chkHomePage = new QCheckBox(QStringLiteral("设为首页"), owner);
    m_chkHomePage->setObjectName("chkHomePage");
    m_chkHomePage->setEnabled(false);
    bar->addWidget(m_chkHomePage);
}

void TTopicPanel::ShowDefault() {
    m_paged->SetQuery(core::DefaultTopicQuery());
    m_paged->Reload(false);
}

void TTopicPanel::ac_TopicFindExecute() {
    // Searches with whatever the box holds, an empty text included; the filter box keeps showing
    // its old choice though its query is replaced.
    m_paged->SetQuery(core::FindTopicQuery(m_txtTopicTitle->text().toStdString()));
    m_paged->Reload(false);
}

void TTopicPanel::selFilterTopicsChange(int index) {
    // Ordered as the filter box's items: 0 全部问卷 gives All, 1 上线问卷 gives Active, 2 下线问卷 gives
    // Inactive. Any other index, such as -1, falls back to All.
    static constexpr core::TopicFilter filters[] = {core::TopicFilter::All, core::TopicFilter::Active,
                                                    core::TopicFilter::Inactive};
    m_paged->SetQuery(
        core::FilterTopicQuery(index >= 0 && index < 3 ? filters[index] : core::TopicFilter::All));
    m_paged->Reload(false);
}

void TTopicPanel::AddButtonBar(QWidget* bar) {
    // Index 0 puts the bar before the paged list, which the constructor added first.
    m_layout->insertWidget(0, bar);
}

}  // namespace console
