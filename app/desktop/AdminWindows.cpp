/*
 * Builds the administration entries of the main window's navigation bar and the windows behind
 * them, all sharing one data module. The constructor makes and opens that module over a database
 * source that fetches the shared connection on each call and throws while the database is closed;
 * any change the module reports marks the program's lists stale. Register adds one entry per data
 * set through AddTable, which picks the window from the set's table definition, and the category
 * tree through AddCategory. The user browser also gets an import action, which runs the user
 * import as a modal window.
 */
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
const QColor LookupColour(0x5b, 0x6b, 0x7d);
const QColor AttachmentColour(0x8a, 0x5a, 0x2b);
const QColor UserColour(0x2e, 0x7d, 0x32);
const QColor QuestionnaireColour(0x1f, 0x5f, 0xa8);

// Turns a UTF-8 literal into the QString the navigation bar's badge painter takes.
QIcon Badge(const char* glyph, const QColor& ground) {
    return ui::TNavigationBar::BadgeIcon(QString::fromUtf8(glyph), ground);
}

}  // namespace

TAdminWindows::TAdminWindows(const ui::TWindowContext& context, std::function<void(bool)> enableMain,
                             QWidget* owner)
    : m_context(context), m_enableMain(std::move(enableMain)), m_owner(owner) {
    // The module receives the callable from DatabaseSource, not a connection, so it reaches the
    // database only when it uses it. Its change callback captures the state by reference;
    // m_context is declared before m_data, so it is destroyed after the module that holds that
    // callback.
    m_data = std::make_unique<admin::TdmMain>(
        admin::TDataSetHost{DatabaseSource(), m_context.paths.AttachmentFolder(),
                            [&state = m_context.state] { state.listsStale = true; }});
    // Opened here, before Register, so the windows that Register makes at once find an opened
    // module.
    m_data->OpenData();
}

TAdminWindows::~TAdminWindows() = default;

// Each call checks the open state at the moment of use. After the database is closed for
// maintenance, a call throws std::runtime_error carrying a message for the administrator instead
// of handing out a closed connection.
admin::TDatabaseSource TAdminWindows::DatabaseSource() const {
    return [&database = m_context.database]() -> core::TSqliteDB& {
        if (!database.IsOpen()) {
            throw std::runtime_error("数据库未打开。");
        }
        return database.Db();
    };
}

// The entries' actions carry object names, so tests find each by its name.
void TAdminWindows::Register(TfrmMain& main, int group) {
    using core::admin::TDataSet;
    // The braced initializers run left to right, so the entries join the group in this order. Only
    // the user browser gets an import action; the others pass an empty function, which AddTable
    // forwards as it is.
    const std::pair<QAction*, const char*> entries[] = {
        {AddTable(main, group, TDataSet::DBVersion, "版", LookupColour), "ac_DBVersion"},
        {AddCategory(main, group), "ac_Category"},
        {AddTable(main, group, TDataSet::TopicType, "型", LookupColour), "ac_TopicType"},
        {AddTable(main, group, TDataSet::QuestionType, "式", LookupColour), "ac_QuestionType"},
        {AddTable(main, group, TDataSet::AttachmentType, "附", AttachmentColour), "ac_AttachmentType"},
        {AddTable(main, group, TDataSet::Attachment, "览", AttachmentColour), "ac_Attachment"},
        {AddTable(main, group, TDataSet::User, "户", UserColour, [this] { OpenImport(); }), "ac_User"},
        {AddTable(main, group, TDataSet::JoinUser, "参", UserColour), "ac_JoinUser"},
        {AddTable(main, group, TDataSet::UserEvaluation, "评", UserColour), "ac_UserEvaluation"},
        {AddTable(main, group, TDataSet::Question, "题", QuestionnaireColour), "ac_Question"},
        {AddTable(main, group, TDataSet::Questionnaire, "原", QuestionnaireColour), "ac_Questionnaire"},
        {AddTable(main, group, TDataSet::Topic, "线", QuestionnaireColour), "ac_Topic"},
    };
    // The names are set here because AddTable builds its TEmbeddedWindow without one, so each
    // action starts with an empty object name.
    for (const auto& [action, name] : entries) {
        action->setObjectName(name);
    }
}

QAction* TAdminWindows::AddTable(TfrmMain& main, int group, core::admin::TDataSet dataSet, const char* glyph,
                                 const QColor& ground, std::function<void()> openImport) {
    // The factory captures this definition by address and runs once inside AddEmbeddedWindow, so
    // the definition must still exist at that call.
    const core::admin::TTableDefinition& definition = core::admin::Definition(dataSet);
    return main.AddEmbeddedWindow(
        group, {.caption = QString::fromStdString(definition.title),
                .icon = Badge(glyph, ground),
                .factory = [this, &definition, openImport = std::move(openImport)](QWidget* panel) {
                    auto& messages = m_context.services.messages;
                    // A definition with a shown browser gets the browser, which also receives the
                    // import action and the main-window enabler. Every other definition gets a
                    // grid bound to the module's data set, editable or read-only as the definition
                    // says.
                    if (definition.browser.shown) {
                        auto* browser =
                            new admin::TfrmDBBrowser(definition.dataSet, *m_data, messages,
                                                     m_context.services.progress, openImport, panel);
                        browser->SetMainWindowEnabler(m_enableMain);
                        // Cast so both return statements of the lambda yield one type, which its
                        // return type deduction requires.
                        return static_cast<admin::TfrmDBAdmin*>(browser);
                    }
                    auto* window = definition.editable ? new admin::TfrmDBAdmin(messages, false, panel)
                                                       : new admin::TfrmDBRead(messages, panel);
                    window->SetDataSet(&m_data->DataSet(definition.dataSet));
                    return window;
                }});
}

QAction* TAdminWindows::AddCategory(TfrmMain& main, int group) {
    return main.AddEmbeddedWindow(
        group, {.caption = QStringLiteral("问卷类别"),
                .icon = Badge("类", LookupColour),
                .factory =
                    [this](QWidget* panel) {
                        // The tree is kept in m_category because beforeShow rebuilds it on every
                        // showing. Its change callback marks the lists stale and refreshes the
                        // questionnaire data set if the module is open.
                        m_category = new admin::TfrmDBCategory(
                            DatabaseSource(), m_context.services.messages,
                            [this] {
                                m_context.state.listsStale = true;
                                m_data->RefreshIfOpen(core::admin::TDataSet::Questionnaire);
                            },
                            m_enableMain, panel);
                        return m_category;
                    },
                // Read again each time: the console and the editors change the same table.
                .beforeShow = [this] { m_category->BuildTree(); }});
}

// DatabaseSource()() fetches the connection before the window is built. A closed database
// therefore throws before any import starts, and the catch shows its message; any other
// std::exception from building or running the modal window is reported the same way.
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
