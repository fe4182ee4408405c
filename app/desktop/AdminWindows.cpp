#include "app/desktop/AdminWindows.h"

#include <stdexcept>

#include "admin/FrmAddUsers.h"
#include "admin/FrmDBCategory.h"
#include "admin/ImportSheetEditor.h"
#include "app/desktop/FrmMain.h"
#include "ui/NavigationBar.h"

namespace app {

namespace {

// One badge per entry: a character of its caption on the colour of its kind of data (lookup tables,
// attachments, users, questionnaires), so no two entries share a picture.
struct TBadge {
    const char* glyph;
    QColor ground;
};

const QColor LookupColour(0x5b, 0x6b, 0x7d);
const QColor AttachmentColour(0x8a, 0x5a, 0x2b);
const QColor UserColour(0x2e, 0x7d, 0x32);
const QColor QuestionnaireColour(0x1f, 0x5f, 0xa8);

QIcon Badge(const TBadge& badge) {
    return ui::TNavigationBar::BadgeIcon(QString::fromUtf8(badge.glyph), badge.ground);
}

TBadge BrowserBadge(admin::TBrowserKind kind) {
    using admin::TBrowserKind;
    switch (kind) {
        case TBrowserKind::User:
            return {"户", UserColour};
        case TBrowserKind::JoinUser:
            return {"参", UserColour};
        case TBrowserKind::UserEvaluation:
            return {"评", UserColour};
        case TBrowserKind::Question:
            return {"题", QuestionnaireColour};
        case TBrowserKind::Questionnaire:
            return {"原", QuestionnaireColour};
        case TBrowserKind::Topic:
            return {"线", QuestionnaireColour};
    }
    return {"表", LookupColour};
}

}  // namespace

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

// The entries' actions are named as the administrator's manual names them.
void TAdminWindows::Register(TfrmMain& main, int group) {
    using admin::TBrowserKind;
    const std::pair<QAction*, const char*> entries[] = {
        {AddTable(main, group, "数据库版本", "tblDBVersion", false, Badge({"版", LookupColour})),
         "ac_DBVersion"},
        {AddCategory(main, group), "ac_Category"},
        {AddTable(main, group, "问卷类型", "tblTopicType", false, Badge({"型", LookupColour})),
         "ac_TopicType"},
        {AddTable(main, group, "问题类型", "tblQuestionType", false, Badge({"式", LookupColour})),
         "ac_QuestionType"},
        {AddTable(main, group, "附件类型", "tblAttachmentType", false, Badge({"附", AttachmentColour})),
         "ac_AttachmentType"},
        {AddTable(main, group, "附件浏览", "qryAttachment", true, Badge({"览", AttachmentColour})),
         "ac_Attachment"},
        {AddBrowser(main, group, TBrowserKind::User), "ac_User"},
        {AddBrowser(main, group, TBrowserKind::JoinUser), "ac_JoinUser"},
        {AddBrowser(main, group, TBrowserKind::UserEvaluation), "ac_UserEvaluation"},
        {AddBrowser(main, group, TBrowserKind::Question), "ac_Question"},
        {AddBrowser(main, group, TBrowserKind::Questionnaire), "ac_Questionnaire"},
        {AddBrowser(main, group, TBrowserKind::Topic), "ac_Topic"},
    };
    for (const auto& [action, name] : entries) {
        action->setObjectName(name);
    }
}

QAction* TAdminWindows::AddTable(TfrmMain& main, int group, const char* caption, const char* dataSet,
                                 bool readOnly, const QIcon& icon) {
    return main.AddEmbeddedWindow(
        group, {.caption = QString::fromUtf8(caption),
                .icon = icon,
                .factory = [this, dataSet, readOnly](QWidget* panel) {
                    admin::TfrmDBAdmin* window =
                        readOnly ? new admin::TfrmDBRead(m_context.services.messages, panel)
                                 : new admin::TfrmDBAdmin(m_context.services.messages, false, panel);
                    window->SetDataSet(&m_data->DataSet(dataSet));
                    return window;
                }});
}

QAction* TAdminWindows::AddBrowser(TfrmMain& main, int group, admin::TBrowserKind kind) {
    return main.AddEmbeddedWindow(group, {.caption = QString::fromUtf8(admin::BrowserTitle(kind)),
                                          .icon = Badge(BrowserBadge(kind)),
                                          .factory = [this, kind](QWidget* panel) {
                                              auto* browser = new admin::TfrmDBBrowser(
                                                  kind, *m_data, m_context.services.messages,
                                                  m_context.services.progress, panel);
                                              browser->SetMainWindowEnabler(m_enableMain);
                                              if (kind == admin::TBrowserKind::User) {
                                                  browser->SetImportOpener([this] { OpenImport(); });
                                              }
                                              return browser;
                                          }});
}

QAction* TAdminWindows::AddCategory(TfrmMain& main, int group) {
    return main.AddEmbeddedWindow(group,
                                  {.caption = QStringLiteral("问卷类别"),
                                   .icon = Badge({"类", LookupColour}),
                                   .factory =
                                       [this](QWidget* panel) {
                                           m_category = new admin::TfrmDBCategory(
                                               DatabaseSource(), m_context.services.messages,
                                               [this] {
                                                   m_context.state.listsStale = true;
                                                   m_data->RefreshIfOpen("qryQuestionnaire");
                                               },
                                               m_enableMain, panel);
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
