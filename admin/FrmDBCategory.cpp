#include "admin/FrmDBCategory.h"

#include <QVBoxLayout>

namespace admin {

namespace {

using core::MessageKind;

void AddNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<core::admin::TTreeNode>& nodes) {
    for (const auto& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, QString::fromStdString(node.name));
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(node.id));
        AddNodes(item, tree, node.children);
    }
}

}  // namespace

TfrmDBCategory::TfrmDBCategory(core::TSqliteDB& db, ui::IMessageBox& messages, QWidget* parent)
    : QWidget(parent), m_tree(db), m_messages(messages) {
    setWindowTitle(QStringLiteral("数据管理"));
    auto* toolBar = new QToolBar(this);
    txtCategory = new QLineEdit(toolBar);
    txtCategory->setObjectName(QStringLiteral("txtCategory"));
    txtCategory->setMaximumWidth(200);
    toolBar->addWidget(txtCategory);
    ac_Update = toolBar->addAction(QStringLiteral("更新类别"));
    ac_AddAsTop = toolBar->addAction(QStringLiteral("增为首级"));
    ac_Add = toolBar->addAction(QStringLiteral("增为同级"));
    ac_AddAsChild = toolBar->addAction(QStringLiteral("增为子级"));
    ac_Delete = toolBar->addAction(QStringLiteral("删除类别"));
    tvCategory = new QTreeWidget(this);
    tvCategory->setObjectName(QStringLiteral("tvCategory"));
    tvCategory->setHeaderHidden(true);
    tvCategory->setIndentation(19);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(tvCategory);

    connect(tvCategory, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) {
            txtCategory->setText(item->text(0));
        }
    });
    const auto text = [this] { return txtCategory->text().toStdString(); };
    connect(ac_AddAsTop, &QAction::triggered, this,
            [this, text] { AddWith([&] { return m_tree.AddAsTop(text()); }); });
    connect(ac_Add, &QAction::triggered, this,
            [this, text] { AddWith([&] { return m_tree.AddSibling(Selection(), text()); }); });
    connect(ac_AddAsChild, &QAction::triggered, this,
            [this, text] { AddWith([&] { return m_tree.AddAsChild(Selection(), text()); }); });
    connect(ac_Update, &QAction::triggered, this, [this, text] {
        m_enableMain(false);
        const auto outcome = m_tree.Rename(Selection(), text());
        if (outcome.changed) {
            tvCategory->currentItem()->setText(0, txtCategory->text());
        }
        Report(outcome);
        m_enableMain(true);
    });
    connect(ac_Delete, &QAction::triggered, this, [this] {
        m_enableMain(false);
        const auto outcome = m_tree.Delete(Selection(), [this](const std::string& question) {
            return m_messages.Ask(MessageKind::Confirmation, question);
        });
        if (outcome.changed) {
            delete tvCategory->currentItem();
        }
        Report(outcome);
        m_enableMain(true);
    });
}

void TfrmDBCategory::BuildTree() {
    tvCategory->setUpdatesEnabled(false);
    tvCategory->clear();
    try {
        AddNodes(nullptr, tvCategory, m_tree.Build());
    } catch (const std::exception& error) {
        m_messages.Tell(MessageKind::Error, error.what());
    }
    tvCategory->expandAll();
    tvCategory->setCurrentItem(nullptr);
    tvCategory->setUpdatesEnabled(true);
    tvCategory->scrollToTop();
}

std::optional<core::admin::TCategorySelection> TfrmDBCategory::Selection() const {
    const QTreeWidgetItem* item = tvCategory->currentItem();
    if (!item) {
        return std::nullopt;
    }
    const QTreeWidgetItem* parent = item->parent();
    return core::admin::TCategorySelection{item->data(0, Qt::UserRole).toLongLong(),
                                           parent ? parent->data(0, Qt::UserRole).toLongLong() : 0,
                                           item->childCount() > 0};
}

void TfrmDBCategory::AddWith(const std::function<core::admin::TCategoryOutcome()>& add) {
    m_enableMain(false);
    const auto outcome = add();
    txtCategory->clear();
    if (outcome.rebuild) {
        BuildTree();
    }
    Report(outcome);
    m_enableMain(true);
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
