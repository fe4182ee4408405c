#include "admin/FrmDBAdmin.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace admin {

TfrmDBAdmin::TfrmDBAdmin(ui::IMessageBox& messages, bool readOnly, QWidget* parent)
    : QWidget(parent), m_messages(messages) {
    setWindowTitle(readOnly ? QStringLiteral("数据浏览") : QStringLiteral("数据管理"));
    grdData = new QTableView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->verticalHeader()->setDefaultSectionSize(22);
    if (readOnly) {
        grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    m_navData = new QToolBar(this);
    m_navData->setObjectName(QStringLiteral("navData"));
    m_navData->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddNavigator(readOnly);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grdData);
    layout->addWidget(m_navData);
}

void TfrmDBAdmin::AddNavigator(bool readOnly) {
    auto add = [this](const char* symbol, const QString& hint, const char* name) {
        QAction* action = m_navData->addAction(QString::fromUtf8(symbol));
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        return action;
    };
    m_navFirst = add("|◀", QStringLiteral("第一条"), "nav_First");
    m_navPriorPage = add("◀◀", QStringLiteral("上一页"), "nav_PriorPage");
    m_navPrior = add("◀", QStringLiteral("上一条"), "nav_Prior");
    m_navNext = add("▶", QStringLiteral("下一条"), "nav_Next");
    m_navNextPage = add("▶▶", QStringLiteral("下一页"), "nav_NextPage");
    m_navLast = add("▶|", QStringLiteral("最后一条"), "nav_Last");
    auto page = [this] { return std::max(1, grdData->viewport()->height() / 22 - 1); };
    connect(m_navFirst, &QAction::triggered, this, [this] { MoveTo(0); });
    connect(m_navPriorPage, &QAction::triggered, this, [this, page] { MoveTo(CurrentRow() - page()); });
    connect(m_navPrior, &QAction::triggered, this, [this] { MoveTo(CurrentRow() - 1); });
    connect(m_navNext, &QAction::triggered, this, [this] { MoveTo(CurrentRow() + 1); });
    connect(m_navNextPage, &QAction::triggered, this, [this, page] { MoveTo(CurrentRow() + page()); });
    connect(m_navLast, &QAction::triggered, this, [this] {
        while (m_dataSet && m_dataSet->canFetchMore({})) {
            m_dataSet->fetchMore({});
        }
        MoveTo(m_dataSet ? m_dataSet->rowCount() - 1 : 0);
    });
    if (readOnly) {
        return;
    }
    m_navInsert = add("+", QStringLiteral("插入"), "nav_Insert");
    m_navDelete = add("−", QStringLiteral("删除"), "nav_Delete");
    m_navEdit = add("▲", QStringLiteral("编辑"), "nav_Edit");
    m_navPost = add("✓", QStringLiteral("提交"), "nav_Post");
    m_navCancel = add("✗", QStringLiteral("取消"), "nav_Cancel");
    m_navRefresh = add("↻", QStringLiteral("刷新"), "nav_Refresh");
    connect(m_navInsert, &QAction::triggered, this, [this] {
        if (m_dataSet && m_dataSet->Post(CurrentRow())) {
            SetCurrentRow(m_dataSet->InsertRow());
        }
    });
    connect(m_navDelete, &QAction::triggered, this, [this] { nav_DeleteClick(); });
    connect(m_navEdit, &QAction::triggered, this, [this] { grdData->edit(grdData->currentIndex()); });
    connect(m_navPost, &QAction::triggered, this, [this] {
        if (m_dataSet) {
            m_dataSet->Post(CurrentRow());
        }
    });
    connect(m_navCancel, &QAction::triggered, this, [this] {
        if (m_dataSet) {
            m_dataSet->Cancel(CurrentRow());
        }
    });
    connect(m_navRefresh, &QAction::triggered, this, [this] {
        if (m_dataSet) {
            try {
                m_dataSet->Refresh();
            } catch (const std::exception& error) {
                m_messages.Tell(core::MessageKind::Error, error.what());
            }
        }
    });
}

void TfrmDBAdmin::SetDataSet(TDataSetModel* dataSet) {
    m_dataSet = dataSet;
    grdData->setModel(dataSet);
    connect(grdData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmDBAdmin::CurrentRowChanged);
    connect(dataSet, &QAbstractItemModel::modelReset, this, &TfrmDBAdmin::ApplyColumns);
    connect(dataSet, &TDataSetModel::Told, this,
            [this](const core::admin::TOutcome& outcome) { m_messages.Tell(outcome.kind, outcome.message); });
    ApplyColumns();
}

void TfrmDBAdmin::SetColumnOrder(std::vector<std::string> fields) {
    m_columnOrder = std::move(fields);
    ApplyColumns();
}

void TfrmDBAdmin::SetFieldDelegate(const std::string& field, QAbstractItemDelegate* delegate) {
    delegate->setParent(this);
    m_delegates.emplace_back(field, delegate);
    ApplyColumns();
}

void TfrmDBAdmin::ApplyColumns() {
    if (!m_dataSet) {
        return;
    }
    QHeaderView* header = grdData->horizontalHeader();
    for (int column = 0; column < m_dataSet->columnCount(); ++column) {
        grdData->setItemDelegateForColumn(column, nullptr);
        header->setSectionHidden(column, !m_columnOrder.empty());
    }
    int visual = 0;
    for (const auto& field : m_columnOrder) {
        const int column = m_dataSet->FieldIndex(field);
        if (column < 0) {
            continue;
        }
        header->moveSection(header->visualIndex(column), visual++);
        header->setSectionHidden(column, false);
    }
    for (const auto& [field, delegate] : m_delegates) {
        if (const int column = m_dataSet->FieldIndex(field); column >= 0) {
            grdData->setItemDelegateForColumn(column, delegate);
        }
    }
}

int TfrmDBAdmin::CurrentRow() const {
    return grdData->currentIndex().isValid() ? grdData->currentIndex().row() : -1;
}

void TfrmDBAdmin::SetCurrentRow(int row) {
    if (!m_dataSet || row < 0 || row >= m_dataSet->rowCount()) {
        return;
    }
    const int column = std::max(0, grdData->currentIndex().column());
    grdData->setCurrentIndex(m_dataSet->index(row, column));
}

void TfrmDBAdmin::MoveTo(int row) {
    if (!m_dataSet || m_dataSet->rowCount() == 0) {
        return;
    }
    while (row >= m_dataSet->rowCount() && m_dataSet->canFetchMore({})) {
        m_dataSet->fetchMore({});
    }
    SetCurrentRow(std::clamp(row, 0, m_dataSet->rowCount() - 1));
}

void TfrmDBAdmin::nav_DeleteClick() {
    const int row = CurrentRow();
    if (!m_dataSet || row < 0) {
        return;
    }
    if (!m_messages.Ask(core::MessageKind::Confirmation, "确定删除？")) {
        return;
    }
    if (m_dataSet->DeleteRowAt(row, [this](const std::string& question) {
            return m_messages.Ask(core::MessageKind::Warning, question);
        })) {
        AfterNavigatorDelete();
    }
}

void TfrmDBAdmin::CurrentRowChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Leaving an edited row stores it, as a data-aware grid does; a refusal keeps the user there.
    if (m_returning || !m_dataSet || !previous.isValid() || current.row() == previous.row() ||
        !m_dataSet->IsModified(previous.row())) {
        return;
    }
    if (!m_dataSet->Post(previous.row())) {
        m_returning = true;
        grdData->setCurrentIndex(previous);
        m_returning = false;
    }
}

TfrmDBRead::TfrmDBRead(ui::IMessageBox& messages, QWidget* parent) : TfrmDBAdmin(messages, true, parent) {}

}  // namespace admin
