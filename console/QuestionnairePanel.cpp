#include "console/QuestionnairePanel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/EmptyListHint.h"
#include "core/ListQueries.h"

namespace console {

namespace {

constexpr int TitleColumn = 2;

}  // namespace

TQuestionnairePanel::TQuestionnairePanel(core::TDatabaseHost& database, QWidget* parent)
    : QWidget(parent), m_database(database) {
    setObjectName("pnlQuestionnaire");
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_paged = new ui::TPagedList(
        database,
        {{QStringLiteral("序号"), QStringLiteral("   类别"), QStringLiteral("问卷标题"),
          QStringLiteral("   题数"), QStringLiteral("   总分"), QStringLiteral("   创建日期")},
         TitleColumn,
         core::QuestionnaireRow},
        this);
    m_layout->addWidget(m_paged);
    new TEmptyListHint(m_paged->List(), QStringLiteral("右键或点击「问卷创建」新建问卷"));
    m_paged->SetQuery(core::DefaultQuestionnaireQuery());

    QHBoxLayout* bar = m_paged->BarLayout();
    QWidget* owner = bar->parentWidget();
    selCategory = new QComboBox(owner);
    selCategory->setObjectName("selCategory");
    selCategory->setMinimumContentsLength(8);
    bar->addWidget(selCategory);
    ac_Find = new QAction(QStringLiteral("查找问卷"), this);
    connect(ac_Find, &QAction::triggered, this, [this] { ac_FindExecute(); });
    txtTitle = new QLineEdit(owner);
    txtTitle->setObjectName("txtTitle");
    txtTitle->setMinimumWidth(140);
    connect(txtTitle, &QLineEdit::returnPressed, ac_Find, &QAction::trigger);
    bar->addWidget(txtTitle);
    btnFind = new QToolButton(owner);
    btnFind->setDefaultAction(ac_Find);
    bar->addWidget(btnFind);
}

void TQuestionnairePanel::ShowDefault() {
    m_paged->SetQuery(core::DefaultQuestionnaireQuery());
    m_paged->Reload(false);
}

void TQuestionnairePanel::LoadCategoryFilter() {
    selCategory->clear();
    const std::vector<core::TCategoryEntry> entries =
        m_database.IsOpen() ? core::LoadCategoryEntries(m_database.Db())
                            : std::vector<core::TCategoryEntry>{{"全部类别", 0}};
    for (const core::TCategoryEntry& entry : entries) {
        selCategory->addItem(QString::fromStdString(entry.text),
                             QVariant::fromValue<qlonglong>(entry.categoryId));
    }
    selCategory->setCurrentIndex(0);
}

void TQuestionnairePanel::ac_FindExecute() {
    const qlonglong category = selCategory->currentIndex() > 0 ? selCategory->currentData().toLongLong() : 0;
    m_paged->SetQuery(core::FindQuestionnaireQuery(category, txtTitle->text().toStdString()));
    m_paged->Reload(false);
}

void TQuestionnairePanel::AddButtonBar(QWidget* bar) {
    m_layout->insertWidget(0, bar);
}

}  // namespace console
