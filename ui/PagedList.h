#pragma once
// A paged list of a window: the list itself and the bar under it with "首页", "上一页", "下一页",
// "末页", the page selector and the count label. It runs its query once per load, holds the whole
// result and fills only the rows of the page shown, each through the row mapper. The window adds
// its own filters to the right end of the bar (BarLayout).

#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/DatabaseHost.h"
#include "core/ListQuery.h"
#include "core/ListRow.h"
#include "core/PagedResult.h"

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {

struct TPagedListColumns {
    QStringList captions;
    // The column that takes the remaining width.
    int stretchColumn = 0;
    core::RowMapper mapper;
};

class TPagedList : public QWidget {
    Q_OBJECT

public:
    TPagedList(core::TDatabaseHost& database, TPagedListColumns columns, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    QAction* FirstAction() const { return m_actions[0]; }
    QAction* PreviousAction() const { return m_actions[1]; }
    QAction* NextAction() const { return m_actions[2]; }
    QAction* LastAction() const { return m_actions[3]; }
    QComboBox* PageSelector() const { return m_selector; }
    QLabel* CountLabel() const { return m_count; }
    QHBoxLayout* BarLayout() const { return m_bar; }

    // The query of the next load.
    void SetQuery(core::TListQuery query) { m_query = std::move(query); }
    // Runs the query and holds the result: the selector's pages and the count label. The rows shown
    // stay until ShowPage. A failing query (logged) or a closed database leaves the selector empty.
    void Load();
    // Shows page n (clamped), the buttons and the selector on it; nothing without a held result.
    void ShowPage(int n);
    // Load, then the page that was shown (keepPage) or page 1.
    void Reload(bool keepPage);
    // Load and show again, keeping the page and the selected row where they still exist.
    void ReloadKeepingPlace();
    // ReloadKeepingPlace when the database file changed since the last load (by this program, the
    // service or another program: the connection's change stamp), or nothing was loaded yet; true
    // when it read. What a window runs each time it is shown, so it never shows yesterday's rows.
    bool ReloadIfChanged();
    int CurrentPage() const { return m_result.CurrentPage(); }
    const core::TPagedResult& Result() const { return m_result; }

    // The record of the selected row, or nothing.
    std::optional<std::int64_t> SelectedId() const;
    QTreeWidgetItem* SelectedItem() const;
    static std::int64_t RowId(const QTreeWidgetItem& item);
    // Reads the row again through its own query and the mapper and shows it in place; false when the
    // row is not on the page shown or the query found nothing.
    bool RefreshRow(std::int64_t id, const core::TListQuery& rowQuery);
    // Writes a row's texts and check box.
    static void FillItem(QTreeWidgetItem& item, const core::TListRow& row);

    // Where a row's check box is drawn, in the list's viewport.
    static QRect CheckBoxRect(QTreeWidget& list, QTreeWidgetItem& item);

private:
    void BuildList(const TPagedListColumns& columns);
    void BuildBar();
    void ShowLoaded();
    QTreeWidgetItem* ItemOf(std::int64_t id) const;

    core::TDatabaseHost& m_database;
    core::RowMapper m_mapper;
    core::TListQuery m_query;
    core::TPagedResult m_result;
    std::optional<core::TChangeStamp> m_loadedStamp;  // of the file when the held result was read
    QTreeWidget* m_list = nullptr;
    QHBoxLayout* m_bar = nullptr;
    QAction* m_actions[4] = {};
    QComboBox* m_selector = nullptr;
    QLabel* m_count = nullptr;
};

}  // namespace ui
