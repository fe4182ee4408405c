/*
 * Builds a fresh program folder, log and database for each GUI test, then gives the tests helpers
 * over them. The constructor creates the database file, makes the attachment directories, opens
 * the database and hands it to the service object. The helper methods insert questionnaires,
 * questions, topics, categories and attachments with plain SQL, while Console builds a settings
 * window that the fixture owns. WaitUntil pumps the Qt event loop until a condition holds.
 */
#include "tests/gui/support/ConsoleFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <filesystem>

#include "core/DatabaseSchema.h"
#include "core/authoring/QuestionnaireStore.h"
#include "tests/support/FakeAdminPrompt.h"

namespace guitest {

namespace {

// Creation and opening both use this one location, so they reach the same database and backup
// files with the same key.
core::DatabaseLocation LocationOf(const testsupport::TempProgramFolder& folder) {
    return {folder.Paths().DatabasePath(), folder.Paths().DatabaseBackupPath(), testsupport::TestKey};
}

}  // namespace

// Members are initialized in declaration order, so folder must be declared before log and
// database, since both read its paths.
ConsoleFixture::ConsoleFixture() : log(folder.Paths().LogFolder()), database(LocationOf(folder), log) {
    testsupport::FakeAdminPrompt prompt;
    // The fake prompt answers any question CreateDatabase asks. A failure throws here, so the test
    // stops before it runs.
    if (!core::CreateDatabase(LocationOf(folder), prompt, log)) {
        throw std::runtime_error("test database not created");
    }
    // The attachment folder path is joined to each kind with no separator added.
    for (const char* kind : {"Topic", "Questionnaire", "Question", "Answer", "User", "Evaluate", "Other"}) {
        std::filesystem::create_directories(folder.Paths().AttachmentFolder() + kind);
    }
    // The database is opened only after it has been created, and the service receives the open
    // database.
    database.Open();
    service.Renew(database.Db());
}

ConsoleFixture::~ConsoleFixture() {
    // The console window is destroyed first, in the destructor body, before the members it was
    // built on are destroyed.
    console.reset();
}

ui::TWindowContext ConsoleFixture::WindowContext() {
    return {.paths = folder.Paths(),
            .databaseKey = testsupport::TestKey,
            .log = log,
            .database = database,
            .state = state,
            .services = {messages, progress, files, modal, sheets},
            .editors = editors.Editors(),
            .clock = clock.AsClock()};
}

console::TfrmSettings& ConsoleFixture::Console(const core::ServiceConfig& config,
                                               std::vector<std::string> addresses) {
    // A new context is built on each call. Assigning the new window destroys any console made
    // earlier.
    console::TConsoleContext context{.window = WindowContext(),
                                     .service = service,
                                     .host = host,
                                     .config = config,
                                     .addresses = std::move(addresses)};
    console = std::make_unique<console::TfrmSettings>(std::move(context));
    console->resize(1000, 700);
    console->show();
    // ReloadIfStale runs after show, so the returned window already holds current data.
    console->ReloadIfStale();
    return *console;
}

std::int64_t ConsoleFixture::AddQuestionnaire(const std::string& title, std::int64_t categoryId,
                                              std::optional<std::int64_t> id, const std::string& content,
                                              const std::string& createDate) {
    core::TSqliteConnection& connection = database.Db().Connection();
    // With an explicit id, the row takes that id. Otherwise SQLite assigns one and LastInsertRowId
    // returns it. Evaluation is always empty and Score is always 10.
    if (id) {
        connection.Execute(
            "INSERT INTO Questionnaire (QuestionnaireID, CategoryID, Title, Content, Evaluation, Score, "
            "CreateDate) "
            "VALUES (?, ?, ?, ?, '', 10, ?)",
            {*id, categoryId, title, content, createDate});
        return *id;
    }
    connection.Execute(
        "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) "
        "VALUES (?, ?, ?, '', 10, ?)",
        {categoryId, title, content, createDate});
    return connection.LastInsertRowId();
}

std::pair<std::int64_t, std::int64_t> ConsoleFixture::AddSampleQuestionnaire(const std::string& title) {
    const std::int64_t id = AddQuestionnaire(title);
    core::authoring::TQuestionnaireStore store(database.Db().Connection());
    // Only the first part's id is kept; the questions all go into it, and the second part stays
    // empty.
    const std::int64_t part = store.InsertPart(id, "第一部分：选择题", "");
    store.InsertPart(id, "第二部分：调查", "");
    const struct {
        int type;
        const char* title;
        const char* content;
        const char* answer;
        const char* subScore;
    } samples[] = {{1, "中国的首都是哪座城市？", "北京`上海`广州", "A", ""},
                   {2, "下列哪些是编程语言？", "C++`HTML`Python", "A`C", "5"},
                   {3, "您对这份问卷的满意程度？", "满意`一般`不满意", "", "10`5`0"}};
    // Each insert overwrites questionId, so the function returns the id of the type-3 survey
    // question.
    std::int64_t questionId = 0;
    for (const auto& sample : samples) {
        core::authoring::TQuestion question;
        question.QuestionTypeID = sample.type;
        question.Title = sample.title;
        question.Content = sample.content;
        question.Answer = sample.answer;
        question.SubScore = sample.subScore;
        // MNO takes the first part's row id, and SNO equals the type, so the three questions are
        // numbered 1, 2 and 3.
        question.MNO = static_cast<int>(part);
        question.SNO = sample.type;
        question.Score = 10;
        // Only the type-3 question is marked as having a special answer.
        question.SpecialAnswer = sample.type == 3 ? 1 : 0;
        questionId = store.InsertQuestion(id, question);
    }
    return {id, questionId};
}

std::int64_t ConsoleFixture::AddTopic(std::int64_t questionnaireId, const std::string& title, int active,
                                      const std::string& note, const std::string& createDate) {
    core::TSqliteConnection& connection = database.Db().Connection();
    connection.Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, Note, "
        "Evaluation, CreateDate, Active) VALUES (1, ?, 0, 0, 0, ?, ?, '', ?, ?)",
        {questionnaireId, title, note, createDate, static_cast<std::int64_t>(active)});
    return connection.LastInsertRowId();
}

std::int64_t ConsoleFixture::AddCategory(std::int64_t parentId, const std::string& name) {
    core::TSqliteConnection& connection = database.Db().Connection();
    connection.Execute("INSERT INTO Category (ParentID, Name) VALUES (?, ?)", {parentId, name});
    return connection.LastInsertRowId();
}

void ConsoleFixture::AddAttachment(const std::string& kind, const std::string& fileName) {
    // The row's FilePath has no "Web/" prefix, but the file is written under Web/Attachment/, so a
    // test can check both the row and the file.
    database.Db().Connection().Execute(
        "INSERT INTO Attachment (AttachmentTypeID, FilePath, OrignFilename) VALUES (1, ?, 'a.jpg')",
        {"Attachment/" + kind + "/" + fileName});
    folder.WriteFile("Web/Attachment/" + kind + "/" + fileName, "picture");
}

bool ConsoleFixture::AttachmentFileExists(const std::string& kind, const std::string& fileName) const {
    return folder.Exists("Web/Attachment/" + kind + "/" + fileName);
}

std::int64_t ConsoleFixture::Count(const std::string& sql) {
    return database.Db().Connection().GetTableInt(sql);
}

void ConsoleFixture::Execute(const std::string& sql) {
    database.Db().Connection().Execute(sql);
}

std::vector<std::string> ConsoleFixture::Column(QTreeWidget& list, int column) {
    std::vector<std::string> texts;
    // Only top-level items are read; child items are skipped.
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        texts.push_back(list.topLevelItem(row)->text(column).toStdString());
    }
    return texts;
}

// The condition is always checked at least once, so a timeout of 0 still gives one check. Each
// failed check handles events for up to 20 ms, and the function returns false once more than
// timeoutMs has passed.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace guitest
