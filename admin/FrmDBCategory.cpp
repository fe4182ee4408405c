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

TfrmDBCategory::TfrmDBCategory(TDatabaseSource database, ui::IMessageBox& messages, QWidget* parent)
    : QWidget(parent), m_database(std::move(database)), m_messages(messages) {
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
            [this, text] { AddWith([&] { return Tree().AddAsTop(text()); }); });
    connect(ac_Add, &QAction::triggered, this,
            [this, text] { AddWith([&] { return Tree().AddSibling(Selection(), text()); }); });
    connect(ac_AddAsChild, &QAction::triggered, this,
            [this, text] { AddWith([&] { return Tree().AddAsChild(Selection(), text()); }); });
    connect(ac_Update, &QAction::triggered, this, [this, text] {
        WithMainDisabled([&] {
            const auto outcome = Tree().Rename(Selection(), text());
            if (outcome.changed) {
                tvCategory->currentItem()->setText(0, txtCategory->text());
            }
            Report(outcome);
        });
    });
    connect(ac_Delete, &QAction::triggered, this, [this] {
        WithMainDisabled([&] {
            const auto outcome = Tree().Delete(Selection(), [this](const std::string& question) {
                return m_messages.Ask(MessageKind::Confirmation, question);
            });
            if (outcome.changed) {
                delete tvCategory->currentItem();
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
    tvCategory->setUpdatesEnabled(false);
    tvCategory->clear();
    try {
        AddNodes(tvCategory, Tree().Build());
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
    WithMainDisabled([&] {
        const auto outcome = add();
        txtCategory->clear();
        if (outcome.rebuild) {
            BuildTree();
        }
        Report(outcome);
    });
    txtCategory->clear();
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
