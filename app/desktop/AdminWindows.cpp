#include "app/desktop/AdminWindows.h"

#include <QStyle>
#include <stdexcept>

#include "admin/FrmAddUsers.h"
#include "admin/FrmDBCategory.h"
#include "admin/ImportSheetEditor.h"
#include "app/desktop/FrmMain.h"

namespace app {

TAdminWindows::TAdminWindows(const ui::TWindowContext& context, std::function<void(bool)> enableMain,
                             QWidget* owner)
    : m_context(context), m_enableMain(std::move(enableMain)), m_owner(owner) {
    m_data = std::make_unique<admin::TdmMain>(
        admin::TDataSetHost{DatabaseSource(), m_context.services.messages, m_context.paths.AttachmentFolder(),
                            [&state = m_context.state] { state.listsStale = true; }});
    m_data->OpenData();
}

TAdminWindows::~TAdminWindows() = default;

admin::TDatabaseSource TAdminWindows::DatabaseSource() const {
    return [&database = m_context.database]() -> core::TSqliteDB& {
        if (!database.IsOpen()) {
            throw std::runtime_error("数据库未打开。");
        }
        return database.Db();
    };
}

void TAdminWindows::Register(TfrmMain& main, int group) {
    using admin::TBrowserKind;
    ac_DBVersion = AddTable(main, group, "数据库版本", "tblDBVersion", false);
    ac_Category = AddCategory(main, group);
    ac_TopicType = AddTable(main, group, "问卷类型", "tblTopicType", false);
    ac_QuestionType = AddTable(main, group, "问题类型", "tblQuestionType", false);
    ac_AttachmentType = AddTable(main, group, "附件类型", "tblAttachmentType", false);
    ac_Attachment = AddTable(main, group, "附件浏览", "qryAttachment", true);
    ac_User = AddBrowser(main, group, TBrowserKind::User);
    ac_JoinUser = AddBrowser(main, group, TBrowserKind::JoinUser);
    ac_UserEvaluation = AddBrowser(main, group, TBrowserKind::UserEvaluation);
    ac_Question = AddBrowser(main, group, TBrowserKind::Question);
    ac_Questionnaire = AddBrowser(main, group, TBrowserKind::Questionnaire);
    ac_Topic = AddBrowser(main, group, TBrowserKind::Topic);
}

QAction* TAdminWindows::AddTable(TfrmMain& main, int group, const char* caption, const char* dataSet,
                                 bool readOnly) {
    const QStyle::StandardPixmap icon = readOnly ? QStyle::SP_FileDialogContentsView : QStyle::SP_FileIcon;
    return main.AddEmbeddedWindow(
        group, {.caption = QString::fromUtf8(caption),
                .icon = m_owner->style()->standardIcon(icon),
                .factory = [this, dataSet, readOnly](QWidget* panel) {
                    admin::TfrmDBAdmin* window =
                        readOnly ? new admin::TfrmDBRead(m_context.services.messages, panel)
                                 : new admin::TfrmDBAdmin(m_context.services.messages, false, panel);
                    window->SetDataSet(&m_data->DataSet(dataSet));
                    return window;
                }});
}

QAction* TAdminWindows::AddBrowser(TfrmMain& main, int group, admin::TBrowserKind kind) {
    return main.AddEmbeddedWindow(
        group, {.caption = QString::fromUtf8(admin::BrowserTitle(kind)),
                .icon = m_owner->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                .factory = [this, kind](QWidget* panel) {
                    auto* browser = new admin::TfrmDBBrowser(kind, *m_data, m_context.services.messages,
                                                             m_context.services.progress, panel);
                    browser->SetMainWindowEnabler(m_enableMain);
                    if (kind == admin::TBrowserKind::User) {
                        browser->SetImportOpener([this] { OpenImport(); });
                    }
                    return browser;
                }});
}

QAction* TAdminWindows::AddCategory(TfrmMain& main, int group) {
    return main.AddEmbeddedWindow(
        group, {.caption = QStringLiteral("问卷类别"),
                .icon = m_owner->style()->standardIcon(QStyle::SP_DirIcon),
                .factory =
                    [this](QWidget* panel) {
                        m_category =
                            new admin::TfrmDBCategory(DatabaseSource(), m_context.services.messages, panel);
                        m_category->SetMainWindowEnabler(m_enableMain);
                        m_category->SetChangeHandler([this] {
                            m_context.state.listsStale = true;
                            m_data->RefreshIfOpen("qryQuestionnaire");
                        });
                        return m_category;
                    },
                // Read again each time: the console and the editors change the same table.
                .beforeShow = [this] { m_category->BuildTree(); }});
}

void TAdminWindows::OpenImport() {
    try {
        admin::TfrmAddUsers window(DatabaseSource()(), m_context.services.messages,
                                   m_context.services.progress,
                                   admin::ImportSheetEditor(m_context.services.sheets, *m_owner), m_owner);
        m_context.services.modal.Run(window);
    } catch (const std::exception& error) {
        m_context.services.messages.Tell(core::MessageKind::Error, error.what());
    }
}

}  // namespace app
