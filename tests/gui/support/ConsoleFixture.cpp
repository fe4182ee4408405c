#include "tests/gui/support/ConsoleFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <filesystem>

#include "core/DatabaseSchema.h"
#include "tests/support/FakeAdminPrompt.h"

namespace guitest {

namespace {

core::DatabaseLocation LocationOf(const testsupport::TempProgramFolder& folder) {
    return {folder.Paths().DatabasePath(), folder.Paths().DatabaseBackupPath(), testsupport::TestKey};
}

}  // namespace

ConsoleFixture::ConsoleFixture() : log(folder.Paths().LogFolder()), database(LocationOf(folder), log) {
    testsupport::FakeAdminPrompt prompt;
    if (!core::CreateDatabase(LocationOf(folder), prompt, log)) {
        throw std::runtime_error("test database not created");
    }
    for (const char* kind : {"Topic", "Questionnaire", "Question", "Answer", "User", "Evaluate", "Other"}) {
        std::filesystem::create_directories(folder.Paths().AttachmentFolder() + kind);
    }
    database.Open();
    service.Renew(database.Db());
}

ConsoleFixture::~ConsoleFixture() {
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
    console::TConsoleContext context{.window = WindowContext(),
                                     .service = service,
                                     .host = host,
                                     .config = config,
                                     .addresses = std::move(addresses)};
    console = std::make_unique<console::TfrmSettings>(std::move(context));
    console->resize(1000, 700);
    console->show();
    console->ReloadIfStale();
    return *console;
}

std::int64_t ConsoleFixture::AddQuestionnaire(const std::string& title, std::int64_t categoryId,
                                              std::optional<std::int64_t> id, const std::string& content,
                                              const std::string& createDate) {
    core::TSqliteConnection& connection = database.Db().Connection();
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
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        texts.push_back(list.topLevelItem(row)->text(column).toStdString());
    }
    return texts;
}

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
