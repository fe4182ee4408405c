#pragma once
// The console's lower panel: the paged list of questionnaire prototypes with the category selector
// and the search box.

#include <QWidget>

#include "core/DatabaseHost.h"
#include "ui/PagedList.h"

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace console {

class TQuestionnairePanel : public QWidget {
    Q_OBJECT

public:
    TQuestionnairePanel(core::TDatabaseHost& database, QWidget* parent = nullptr);

    ui::TPagedList& Paged() { return *m_paged; }
    // Puts the bar (the list's buttons) above the list.
    void AddButtonBar(QWidget* bar);
    // The default query (every questionnaire), loaded, page 1.
    void ShowDefault();
    // "全部类别", then the categories as a tree; "全部类别" selected.
    void LoadCategoryFilter();
    void ac_FindExecute();

private:
    QComboBox* m_selCategory = nullptr;
    QLineEdit* m_txtTitle = nullptr;
    QToolButton* m_btnFind = nullptr;
    QAction* m_acFind = nullptr;

    core::TDatabaseHost& m_database;
    ui::TPagedList* m_paged = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

}  // namespace console
