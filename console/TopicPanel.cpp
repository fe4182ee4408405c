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
    selFilterTopics = new QComboBox(owner);
    selFilterTopics->setObjectName("selFilterTopics");
    selFilterTopics->addItems(
        {QStringLiteral("全部问卷"), QStringLiteral("上线问卷"), QStringLiteral("下线问卷")});
    selFilterTopics->setCurrentIndex(0);
    connect(selFilterTopics, &QComboBox::activated, this,
            [this](int index) { selFilterTopicsChange(index); });
    bar->addWidget(selFilterTopics);
    ac_TopicFind = new QAction(QStringLiteral("查找问卷"), this);
    connect(ac_TopicFind, &QAction::triggered, this, [this] { ac_TopicFindExecute(); });
    txtTopicTitle = new QLineEdit(owner);
    txtTopicTitle->setObjectName("txtTopicTitle");
    txtTopicTitle->setMinimumWidth(140);
    connect(txtTopicTitle, &QLineEdit::returnPressed, ac_TopicFind, &QAction::trigger);
    bar->addWidget(txtTopicTitle);
    btnTopicFind = new QToolButton(owner);
    btnTopicFind->setDefaultAction(ac_TopicFind);
    bar->addWidget(btnTopicFind);
    // The page engine's home-page choice is only ever cleared; the box stays as a reminder of it.
    chkHomePage = new QCheckBox(QStringLiteral("设为首页"), owner);
    chkHomePage->setEnabled(false);
    bar->addWidget(chkHomePage);
}

void TTopicPanel::ShowDefault() {
    m_paged->SetQuery(core::DefaultTopicQuery());
    m_paged->Reload(false);
}

void TTopicPanel::ac_TopicFindExecute() {
    m_paged->SetQuery(core::FindTopicQuery(txtTopicTitle->text().toStdString()));
    m_paged->Reload(false);
}

void TTopicPanel::selFilterTopicsChange(int index) {
    static constexpr core::TopicFilter filters[] = {core::TopicFilter::All, core::TopicFilter::Active,
                                                    core::TopicFilter::Inactive};
    m_paged->SetQuery(
        core::FilterTopicQuery(index >= 0 && index < 3 ? filters[index] : core::TopicFilter::All));
    m_paged->Reload(false);
}

void TTopicPanel::AddButtonBar(QWidget* bar) {
    m_layout->insertWidget(0, bar);
}

}  // namespace console
