#pragma once
// The console's upper panel: the paged list of published questionnaires (topics) with the filter
// selector, the search box and the always disabled "设为首页" check box.

#include <QWidget>

#include "core/DatabaseHost.h"
#include "ui/PagedList.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace console {

class TTopicPanel : public QWidget {
    Q_OBJECT

public:
    TTopicPanel(core::TDatabaseHost& database, QWidget* parent = nullptr);

    ui::TPagedList& Paged() { return *m_paged; }
    // Puts the bar (the list's buttons) above the list.
    void AddButtonBar(QWidget* bar);
    // The default query (every topic), loaded, page 1.
    void ShowDefault();

    void ac_TopicFindExecute();
    void selFilterTopicsChange(int index);

private:
    QComboBox* m_selFilterTopics = nullptr;
    QLineEdit* m_txtTopicTitle = nullptr;
    QToolButton* m_btnTopicFind = nullptr;
    QCheckBox* m_chkHomePage = nullptr;
    QAction* m_acTopicFind = nullptr;
    ui::TPagedList* m_paged = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

}  // namespace console
