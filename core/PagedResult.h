#pragma once
// The held result of a console list and its paging: 30 rows a page, the rows of a page, the
// buttons, the page selector entries and the count label. Paging walks the held result and runs
// no SQL.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ListQuery.h"
#include "core/SqliteDB.h"
#include "core/SqliteTable.h"

namespace core {

inline constexpr int ListPageSize = 30;

struct TPageButtons {
    bool first = false;
    bool previous = false;
    bool next = false;
    bool last = false;
};

class TPagedResult {
public:
    explicit TPagedResult(int pageSize = ListPageSize) : m_pageSize(pageSize) {}

    // Drops the held result, then runs the query and holds the new one. False when the query
    // failed (the database object has logged it): nothing is held then.
    bool Load(TSqliteDB& db, const TListQuery& query);
    void Hold(std::unique_ptr<TSqliteTable> table, const TListQuery& query = {});
    void Clear();

    bool HasResult() const { return m_table != nullptr; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int PageSize() const { return m_pageSize; }
    int PageCount() const;
    // 0 before a page was shown.
    int CurrentPage() const { return m_currentPage; }

    // Makes page n current, clamped to 1..page count (1 for an empty result); returns it.
    int ShowPage(int n);
    // Zero-based rows of the current page, first and last inclusive; last < first when the page is empty.
    int FirstRow() const;
    int LastRow() const;
    // Moves the held result's cursor to a shown row (zero-based among the rows that matched).
    TSqliteTable& RowAt(int row);

    TPageButtons Buttons() const;
    // The page a button leads to, or nothing when it stays on the current page.
    std::optional<int> FirstTarget() const;
    std::optional<int> PreviousTarget() const;
    std::optional<int> NextTarget() const;
    std::optional<int> LastTarget() const;

    // "第1页", "第2页", ...; none for an empty result.
    std::vector<std::string> PageLabels() const;
    // The selector is disabled when there is exactly one page.
    bool SelectorEnabled() const { return PageCount() != 1; }
    // "共 n 条".
    std::string CountLabel() const;

private:
    void KeepRows(const TListQuery& query);

    std::unique_ptr<TSqliteTable> m_table;
    std::vector<int> m_rows;  // the rows of the table that are shown, in order
    int m_pageSize;
    int m_currentPage = 0;
};

}  // namespace core
