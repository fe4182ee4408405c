/*
 * Holds one query result and the numbers of its rows that pass the search, then pages over those
 * rows without running SQL again. Load or Hold fills the row list and resets the page to 0.
 * ShowPage sets the current page, from which FirstRow, LastRow, the buttons and the targets are
 * worked out. RowAt moves the held table's cursor to a kept row.
 */
#include "core/PagedResult.h"

#include <algorithm>

namespace core {

bool TPagedResult::Load(TSqliteDB& db, const TListQuery& query) {
    // Clearing first means a failed query leaves nothing held, rather than the old result.
    Clear();
    auto table = db.Query(query.sql, query.params);
    if (!table) {
        return false;
    }
    Hold(std::move(table), query);
    return true;
}

void TPagedResult::Hold(std::unique_ptr<TSqliteTable> table, const TListQuery& query) {
    m_table = std::move(table);
    m_currentPage = 0;
    KeepRows(query);
}

void TPagedResult::KeepRows(const TListQuery& query) {
    m_rows.clear();
    if (!m_table || m_table->RowCount() == 0) {
        return;
    }
    // m_rows numbers only the table rows that pass the search. An empty search keeps every row;
    // otherwise a row stays when any search column passes LikeContains.
    std::vector<int> columns;
    for (const std::string& name : query.searchColumns) {
        columns.push_back(m_table->FieldIndex(name));
    }
    for (m_table->MoveFirst(); !m_table->Eof(); m_table->Next()) {
        bool keep = query.search.empty();
        for (std::size_t i = 0; !keep && i < columns.size(); ++i) {
            keep = LikeContains(m_table->FieldAsString(columns[i]), query.search);
        }
        if (keep) {
            m_rows.push_back(m_table->Row());
        }
    }
}

void TPagedResult::Clear() {
    m_table.reset();
    m_rows.clear();
    m_currentPage = 0;
}

int TPagedResult::PageCount() const {
    const int rows = RowCount();
    // Rounds up: 61 rows at 30 a page give 2 + 1 = 3 pages, and no rows give 0.
    return rows / m_pageSize + (rows % m_pageSize != 0 ? 1 : 0);
}

int TPagedResult::ShowPage(int n) {
    // With 3 pages, ShowPage(5) gives 3, and ShowPage(0) or a negative n gives 1.
    m_currentPage = n > 0 ? std::min(n, PageCount()) : 1;
    // An empty result has no page to clamp to; it still shows "page 1" with no rows.
    m_currentPage = std::max(m_currentPage, 1);
    return m_currentPage;
}

int TPagedResult::FirstRow() const {
    // Page 0, before any ShowPage, would give a negative start, so the start is held at 0.
    return std::max((m_currentPage - 1) * m_pageSize, 0);
}

int TPagedResult::LastRow() const {
    // For page 3 of 61 rows, first is 60 and last is min(89, 60) = 60. An empty result gives last
    // -1.
    return std::min((m_currentPage - 1) * m_pageSize + m_pageSize - 1, RowCount() - 1);
}

TSqliteTable& TPagedResult::RowAt(int row) {
    // at throws std::out_of_range for a row outside the kept rows.
    const int target = m_rows.at(row);
    // The table's cursor only moves forward; the rows of a page are walked in order.
    if (m_table->Row() > target) {
        m_table->MoveFirst();
    }
    while (m_table->Row() < target) {
        m_table->Next();
    }
    return *m_table;
}

TPageButtons TPagedResult::Buttons() const {
    const int pages = PageCount();
    // With fewer than 2 pages, every button is off.
    if (pages < 2) {
        return {};
    }
    const bool onFirst = m_currentPage <= 1;
    const bool onLast = m_currentPage >= pages;
    return {!onFirst, !onFirst, !onLast, !onLast};
}

std::optional<int> TPagedResult::FirstTarget() const {
    if (!HasResult() || m_currentPage == 1) {
        return std::nullopt;
    }
    return 1;
}

std::optional<int> TPagedResult::PreviousTarget() const {
    if (!HasResult() || m_currentPage <= 1) {
        return std::nullopt;
    }
    return m_currentPage - 1;
}

std::optional<int> TPagedResult::NextTarget() const {
    if (!HasResult() || m_currentPage >= PageCount()) {
        return std::nullopt;
    }
    return m_currentPage + 1;
}

std::optional<int> TPagedResult::LastTarget() const {
    // When there are no pages, or the last page is already shown, there is no target.
    if (!HasResult() || PageCount() == 0 || m_currentPage == PageCount()) {
        return std::nullopt;
    }
    return PageCount();
}

std::vector<std::string> TPagedResult::PageLabels() const {
    std::vector<std::string> labels;
    for (int page = 1; page <= PageCount(); ++page) {
        labels.push_back("第" + std::to_string(page) + "页");
    }
    return labels;
}

std::string TPagedResult::CountLabel() const {
    return "共 " + std::to_string(RowCount()) + " 条";
}

}  // namespace core
