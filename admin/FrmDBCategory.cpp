/*
 * Shows the category tree in a tree widget and turns each tool bar action and each drop into a
 * call on a TCategoryTree made anew from the database source for that call. Each call runs inside
 * WithMainDisabled, and its outcome decides the rest. With changed, the widget is patched in place
 * (rename, delete) and the changed callback runs. With rebuild, the whole tree and the move target
 * list are read again. Any warning is shown. Every item carries its category id under
 * Qt::UserRole. Selection passes the current item's id, its parent's id and whether it has
 * children, and that is all the tree logic sees of the widget.
 */
#include "admin/FrmDBCategory.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace admin {

namespace {

using core::MessageKind;

// The nodes come depth-first: each one's parent is the last item made one level up.
void AddNodes(QTreeWidget* tree, const std::vector<core::TCategoryNode>& nodes) {
    // path holds the last item made at each depth. Resizing it to a node's depth drops the deeper
    // entries, so depths 0, 1, 2, 1 put the fourth node under the first.
    std::vector<QTreeWidgetItem*> path;
    for (const auto& node : nodes) {
        path.resize(static_cast<std::size_t>(node.depth));
        // Depth 0 empties path, so that node becomes a top-level item of the widget.
        auto* item = path.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(path.back());
        item->setText(0, QString::fromStdString(node.name));
        // The id is stored as qlonglong; Selection, the drop handler and the move target list read
        // it back from here.
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(node.id));
        path.push_back(item);
    }
}

// The tree whose drops move a category: the dragged node goes under the node it is dropped on, or
// beside the node it is dropped above or below; the window checks and stores the move and builds
// the tree again, so the widget never moves an item itself.
class TCategoryTreeWidget : public QTreeWidget {
public:
    using TMove = std::function<void(QTreeWidgetItem* dragged, std::int64_t parentId)>;
    TCategoryTreeWidget(QWidget* parent, TMove move) : QTreeWidget(parent), m_move(std::move(move)) {
        // InternalMove lets Qt start drags of the tree's own items; dropEvent below keeps Qt from
        // moving them itself.
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    // A drag of this list's own rows, whoever started it: the drop decides, not the view.
    bool OwnRows(const QDropEvent* event) const {
        // The model's first MIME type is the one its own drags carry, so a drag whose data lacks
        // it is not accepted.
        return event->mimeData() && event->mimeData()->hasFormat(model()->mimeTypes().value(0));
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (OwnRows(event)) {
            event->acceptProposedAction();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        // Accepting after the base call overrides whatever the base decided for this position.
        QTreeWidget::dragMoveEvent(event);  // the drop indicator and the scrolling at the edges
        if (OwnRows(event)) {
            event->acceptProposedAction();
        }
    }
    void dropEvent(QDropEvent* event) override {
        // The dragged node is taken to be the current item.
        QTreeWidgetItem* dragged = currentItem();
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        // A drop on empty space, where itemAt finds no row, leaves parentId at 0, the top level.
        std::int64_t parentId = 0;
        if (target) {
            // The middle of a row drops onto it; its upper and lower quarters beside it.
            const QRect row = visualItemRect(target);
            const int y = event->position().toPoint().y();
            // For a row 20 pixels high with top 100: bottom is 119 and a quarter is 5, so y from
            // 106 to 113 drops onto the row and the rest of the row drops beside it.
            const bool onto = y > row.top() + row.height() / 4 && y < row.bottom() - row.height() / 4;
            QTreeWidgetItem* under = onto ? target : target->parent();
            // Beside a top-level item there is no parent, so parentId stays 0.
            parentId = under ? under->data(0, Qt::UserRole).toLongLong() : 0;
        }
        // IgnoreAction plus accept marks the drop as handled without a move, so Qt neither removes
        // nor inserts the item; only the move handler's rebuild changes the tree.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (dragged) {
            m_move(dragged, parentId);
        }
    }

private:
    TMove m_move;
};

}  // namespace

// The tree starts empty; BuildTree fills it.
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
    toolBar->addSeparator();
    m_acMove = toolBar->addAction(QStringLiteral("移动到…"));
    m_acMove->setObjectName("ac_Move");
    m_acMove->setToolTip(QStringLiteral("把选中的类别（连同下级）移到右边选定的类别之下；也可以直接拖放"));
    m_selMoveTarget = new QComboBox(toolBar);
    m_selMoveTarget->setObjectName(QStringLiteral("selMoveTarget"));
    m_selMoveTarget->setMinimumContentsLength(12);
    toolBar->addWidget(m_selMoveTarget);
    // A drop first makes the dragged node current, so Selection inside MoveSelectedUnder describes
    // it, then moves it as 移动到… would.
    m_tvCategory = new TCategoryTreeWidget(this, [this](QTreeWidgetItem* dragged, std::int64_t parentId) {
        m_tvCategory->setCurrentItem(dragged);
        MoveSelectedUnder(parentId);
    });
    m_tvCategory->setObjectName(QStringLiteral("tvCategory"));
    m_tvCategory->setHeaderHidden(true);
    m_tvCategory->setIndentation(19);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(m_tvCategory);

    // Picking an item copies its name into the text box, so a rename starts from the current name;
    // losing the selection leaves the box as it was.
    connect(m_tvCategory, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) {
            m_txtCategory->setText(item->text(0));
        }
    });
    // The text is read when an action runs, not when the connection is made.
    const auto text = [this] { return m_txtCategory->text().toStdString(); };
    // The top-level add ignores the selection. The sibling and child adds pass it, possibly empty,
    // to the tree logic, which judges it.
    connect(m_acAddAsTop, &QAction::triggered, this,
            [this, text] { AddWith([&] { return Tree().AddAsTop(text()); }); });
    connect(m_acAdd, &QAction::triggered, this,
            [this, text] { AddWith([&] { return Tree().AddSibling(Selection(), text()); }); });
    connect(m_acAddAsChild, &QAction::triggered, this,
            [this, text] { AddWith([&] { return Tree().AddAsChild(Selection(), text()); }); });
    // A rename patches only the current item's text instead of rebuilding, so expansion and scroll
    // position stay as they are.
    connect(m_acUpdate, &QAction::triggered, this, [this, text] {
        WithMainDisabled([&] {
            const auto outcome = Tree().Rename(Selection(), text());
            if (outcome.changed) {
                m_tvCategory->currentItem()->setText(0, m_txtCategory->text());
            }
            Report(outcome);
        });
    });
    connect(m_acMove, &QAction::triggered, this, [this] { ac_MoveExecute(); });
    connect(m_acDelete, &QAction::triggered, this, [this] {
        WithMainDisabled([&] {
            // The tree logic asks its own confirmation. When it reports a change, deleting the
            // current item also removes its child items from the widget, without a rebuild.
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

// Each call builds a new TCategoryTree over what the database source returns at that moment;
// nothing is kept between actions.
core::admin::TCategoryTree TfrmDBCategory::Tree() const {
    return core::admin::TCategoryTree(m_database());
}

// Unlike the table browsers, nothing is settled first and nothing is closed on failure; the main
// window is enabled again either way.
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
    // Updates stay off while the tree is cleared and refilled. A failing read is shown, leaves the
    // tree empty, and still lets the target list be rebuilt.
    m_tvCategory->setUpdatesEnabled(false);
    m_tvCategory->clear();
    try {
        AddNodes(m_tvCategory, Tree().Build());
    } catch (const std::exception& error) {
        m_messages.Tell(MessageKind::Error, error.what());
    }
    m_tvCategory->expandAll();
    // No current item afterwards, so Selection stays empty until the administrator picks one.
    m_tvCategory->setCurrentItem(nullptr);
    // The targets of 移动到…: the top level, then every category in the tree's order, indented.
    m_selMoveTarget->clear();
    m_selMoveTarget->addItem(QStringLiteral("（首级）"), QVariant::fromValue<qlonglong>(0));
    // The depth is counted by walking up the parents, e.g. a child of a child gets 2 and is
    // indented by four spaces.
    for (QTreeWidgetItemIterator it(m_tvCategory); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) {
            ++depth;
        }
        // The entry's data is the item's own id, so ac_MoveExecute can pass it on as the new
        // parent.
        m_selMoveTarget->addItem(QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0),
                                 (*it)->data(0, Qt::UserRole));
    }
    m_tvCategory->setUpdatesEnabled(true);
    m_tvCategory->scrollToTop();
}

// The fields are the item's id, its parent's id (0 at the top level) and whether it has children.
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

void TfrmDBCategory::ac_MoveExecute() {
    // Entry 0, （首级）, carries id 0. With the list empty, currentData is invalid and toLongLong also
    // gives 0.
    MoveSelectedUnder(m_selMoveTarget->currentData().toLongLong());
}

void TfrmDBCategory::MoveSelectedUnder(std::int64_t parentId) {
    WithMainDisabled([&] {
        // Move gets the selection even when none is current. A rebuild also renews the move target
        // list, so it shows the new order.
        const auto outcome = Tree().Move(Selection(), parentId);
        if (outcome.rebuild) {
            BuildTree();
        }
        Report(outcome);
    });
}

// The text box is cleared inside the work and again after it, so it ends up empty even when add
// throws before the inner clear.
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
    // The warning is shown before the changed callback runs; an outcome with neither leaves the
    // console as it was.
    if (!outcome.warning.empty()) {
        m_messages.Tell(MessageKind::Warning, outcome.warning);
    }
    if (outcome.changed) {
        m_changed();
    }
}

}  // namespace admin
