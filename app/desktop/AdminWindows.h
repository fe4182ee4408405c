#pragma once
// The "后台管理" entries of the main window: the data module, the table browsers over it, the
// category tree and the user import they open. Made once the database and the console exist.

#include <QAction>
#include <functional>
#include <memory>

#include "admin/DmMain.h"
#include "admin/FrmDBBrowser.h"
#include "core/admin/TableDefinitions.h"
#include "ui/WindowContext.h"

namespace admin {
class TfrmDBCategory;
}  // namespace admin

namespace app {

class TfrmMain;

class TAdminWindows {
public:
    // Opens the data module; a failure is logged and leaves it closed (the grids stay empty).
    TAdminWindows(const ui::TWindowContext& context, std::function<void(bool)> enableMain, QWidget* owner);
    ~TAdminWindows();

    // Adds the twelve entries to the bar group, each showing its window in the panel.
    void Register(TfrmMain& main, int group);

    // Around maintenance of the database file.
    void CloseData() { m_data->CloseData(); }
    void OpenData() { m_data->OpenData(); }
    admin::TdmMain& DataModule() { return *m_data; }

private:
    admin::TDatabaseSource DatabaseSource() const;
    // The entry of a data set's window: its definition says whether a browser, a grid or a
    // read-only grid; the badge is a character of the caption on the colour of its kind of data.
    QAction* AddTable(TfrmMain& main, int group, core::admin::TDataSet dataSet, const char* glyph,
                      const QColor& ground, std::function<void()> openImport = {});
    QAction* AddCategory(TfrmMain& main, int group);
    void OpenImport();

    ui::TWindowContext m_context;
    std::function<void(bool)> m_enableMain;
    QWidget* m_owner;
    std::unique_ptr<admin::TdmMain> m_data;
    admin::TfrmDBCategory* m_category = nullptr;
};

}  // namespace app
