/*
 * Builds the questionnaire panel as a vertical layout holding a paged list, whose columns come
 * from six header captions, the title column index and the row loader, plus a hint shown while the
 * list is empty. The category selector, the title box and the find button go into the paged list's
 * own bar, parented to the widget owning that bar. The list starts on the default query.
 * ac_FindExecute swaps in a query built from the chosen category and the title text and reloads,
 * and ShowDefault returns to the default query. The constructor leaves the category selector empty
 * until LoadCategoryFilter fills it.
 */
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

// The index of the questionnaire title caption among the six headers, counted from 0.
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
    // New controls are parented to the widget that owns the bar layout, so they sit with the
    // list's own buttons.
    QWidget* owner = bar->parentWidget();
    m_selCategory = new QComboBox(owner);
    m_selCategory->setObjectName("selCategory");
    m_selCategory->setMinimumContentsLength(8);
    bar->addWidget(m_selCategory);
    m_acFind = new QAction(QStringLiteral("查找问卷"), this);
    m_acFind->setObjectName("ac_Find");
    connect(m_acFind, &QAction::triggered, this, [this] { ac_FindExecute(); });
    m_txtTitle = new QLineEdit(owner);
    m_txtTitle->setObjectName("txtTitle");
    m_txtTitle->setMinimumWidth(140);
    // Enter in the title box triggers the same action as the button, so both paths run
    // ac_FindExecute.
    connect(m_txtTitle, &QLineEdit::returnPressed, m_acFind, &QAction::trigger);
    bar->addWidget(m_txtTitle);
    m_btnFind = new QToolButton(owner);
    m_btnFind->setObjectName("btnFind");
    m_btnFind->setDefaultAction(m_acFind);
    bar->addWidget(m_btnFind);
}

void TQuestionnairePanel::ShowDefault() {
    m_paged->SetQuery(core::DefaultQuestionnaireQuery());
    m_paged->Reload(false);
}

void TQuestionnairePanel::LoadCategoryFilter() {
    m_selCategory->clear();
    // Without an open database the selector still gets one all-categories entry with id 0, so
    // index 0 always exists after this call.
    const std::vector<core::TCategoryEntry> entries =
        m_database.IsOpen() ? core::LoadCategoryEntries(m_database.Db())
                            : std::vector<core::TCategoryEntry>{{"全部类别", 0}};
    for (const core::TCategoryEntry& entry : entries) {
        m_selCategory->addItem(QString::fromStdString(entry.text),
                               QVariant::fromValue<qlonglong>(entry.categoryId));
    }
    m_selCategory->setCurrentIndex(0);
}

void TQuestionnairePanel::ac_FindExecute() {
    const qlonglong category =
        m_selCategory->currentIndex() > 0 ? m_selCategory->currentData().toLongLong() : 0;
    m_paged->SetQuery(core::FindQuestionnaireQuery(category, m_txtTitle->text().toStdString()));
    m_paged->Reload(false);
}

void TQuestionnairePanel::AddButtonBar(QWidget* bar) {
    // Index 0 places the bar above the paged list added in the constructor.
    m_layout->insertWidget(0, bar);
}

}  // namespace console
