#include "admin/FrmDBCategory.h"

#include <QVBoxLayout>

namespace admin {

namespace {

using core::MessageKind;

// The nodes come depth-first: each one's parent is the last item made one level up.
void AddNodes(QTreeWidget* tree, const std::vector<core::TCategoryNode>& nodes) {
    std::vector<QTreeWidgetItem*> path;
    for (const auto& node : nodes) {
        path.resize(static_cast<std::size_t>(node.depth));
        auto* item = path.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(path.back());
        item->setText(0, QString::fromStdString(node.name));
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(node.id));
        path.push_back(item);
    }
}

}  // namespace

TfrmDBCategory::TfrmDBCategory(TDatabaseSource database, ui::IMessageBox& messages,
                               std::function<void()> changed, std::function<void(bool)> enableMain,
                               QWidget* parent)
    : QWidget(parent),
      m_database(std::move(database)),
      m_messages(messages),
      m_changed(std::move(changed)),
      m_enableMain(std::move(enableMain)) {
    setObjectName("frmDBCategory");
    setWindowTitle(QStringLiteral("数据管理"));
    auto* toolBar = new QToolBar(this);
    m_txtCategory = new QLineEdit(toolBar);
    m_txtCategory->setObjectName(QStringLiteral("txtCategory"));
    m_txtCategory->setMaximumWidth(200);
    toolBar->addWidget(m_txtCategory);
    m_acUpdate = toolBar->addAction(QStringLiteral("更新类别"));
    m_acUpdate->setObjectName("ac_Update");
    m_acAddAsTop = toolBar->addAction(QStringLiteral("增为首级"));
    m_acAddAsTop->setObjectName("ac_AddAsTop");
    m_acAdd = toolBar->addAction(QStringLiteral("增为同级"));
    m_acAdd->setObjectName("ac_Add");
    m_acAddAsChild = toolBar->addAction(QStringLiteral("增为子级"));
    m_acAddAsChild->setObjectName("ac_AddAsChild");
    m_acDelete = toolBar->addAction(QStringLiteral("删除类别"));
    m_acDelete->setObjectName("ac_Delete");
    m_tvCategory = new QTreeWidget(this);
    m_tvCategory->setObjectName(QStringLiteral("tvCategory"));
    m_tvCategory->setHeaderHidden(true);
    m_tvCategory->setIndentation(19);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(m_tvCategory);

    connect(m_tvCategory, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) {
            m_txtCategory->setText(item->text(0));
        }
    });
    const auto text = [this] { return m_txtCategory->text().toStdString(); };
    connect(m_acAddAsTop, &QAction::triggered, this,
            [this, text] { AddWith([&] { return Tree().AddAsTop(text()); }); });
    connect(m_acAdd, &QAction::triggered, this,
            [this, text] { AddWith([&] { return Tree().AddSibling(Selection(), text()); }); });
    connect(m_acAddAsChild, &QAction::triggered, this,
            [this, text] { AddWith([&] { return Tree().AddAsChild(Selection(), text()); }); });
    connect(m_acUpdate, &QAction::triggered, this, [this, text] {
        WithMainDisabled([&] {
            const auto outcome = Tree().Rename(Selection(), text());
            if (outcome.changed) {
                m_tvCategory->currentItem()->setText(0, m_txtCategory->text());
            }
            Report(outcome);
        });
    });
    connect(m_acDelete, &QAction::triggered, this, [this] {
        WithMainDisabled([&] {
            const auto outcome = Tree().Delete(Selection(), [this](const std::string& question) {
                return m_messages.Ask(MessageKind::Confirmation, question);
            });
            if (outcome.changed) {
                delete m_tvCategory->currentItem();
            }
            Report(outcome);
        });
    });
}

core::admin::TCategoryTree TfrmDBCategory::Tree() const {
    return core::admin::TCategoryTree(m_database());
}

void TfrmDBCategory::WithMainDisabled(const std::function<void()>& work) {
    m_enableMain(false);
    try {
        work();
    } catch (const std::exception& error) {
        m_messages.Tell(MessageKind::Error, error.what());
    }
    m_enableMain(true);
}

void TfrmDBCategory::BuildTree() {
    m_tvCategory->setUpdatesEnabled(false);
    m_tvCategory->clear();
    try {
        AddNodes(m_tvCategory, Tree().Build());
    } catch (const std::exception& error) {
        m_messages.Tell(MessageKind::Error, error.what());
    }
    m_tvCategory->expandAll();
    m_tvCategory->setCurrentItem(nullptr);
    m_tvCategory->setUpdatesEnabled(true);
    m_tvCategory->scrollToTop();
}

std::optional<core::admin::TCategorySelection> TfrmDBCategory::Selection() const {
    const QTreeWidgetItem* item = m_tvCategory->currentItem();
    if (!item) {
        return std::nullopt;
    }
    const QTreeWidgetItem* parent = item->parent();
    return core::admin::TCategorySelection{item->data(0, Qt::UserRole).toLongLong(),
                                           parent ? parent->data(0, Qt::UserRole).toLongLong() : 0,
                                           item->childCount() > 0};
}

void TfrmDBCategory::AddWith(const std::function<core::admin::TCategoryOutcome()>& add) {
    WithMainDisabled([&] {
        const auto outcome = add();
        m_txtCategory->clear();
        if (outcome.rebuild) {
            BuildTree();
        }
        Report(outcome);
    });
    m_txtCategory->clear();
}

void TfrmDBCategory::Report(const core::admin::TCategoryOutcome& outcome) {
    if (!outcome.warning.empty()) {
        m_messages.Tell(MessageKind::Warning, outcome.warning);
    }
    if (outcome.changed) {
        m_changed();
    }
}

}  // namespace admin
