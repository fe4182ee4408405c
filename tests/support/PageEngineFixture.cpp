/*
 * Builds a page engine test bed. The constructor hands the engine the test database, the fake HTTP
 * server, the folder paths, a fixed key and the standing clock. StartEngine writes a template
 * store to the folder's misc database path before asking the engine to use the default template
 * and start. The Add helpers insert rows through the database's one connection and return each new
 * row id, while FakeHttpServer only records bindings and activation state.
 */
#include "tests/support/PageEngineFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/SqliteConnection.h"
#include "web/TemplateSources.h"

namespace testsupport {

void FakeHttpServer::Activate() {
    // With failActivation set, Activate throws as a failed bind would, and active stays false.
    if (failActivation) {
        throw std::runtime_error("Could not bind socket. Address already in use.");
    }
    active = true;
}

std::map<std::string, std::string> PageTestTemplates() {
    std::map<std::string, std::string> templates;
    for (const char* name : web::TemplateFileNames) {
        // A file named X.htm reads "<X.htm>", so a test can see which template a page used; the
        // four entries below replace that with placeholders that show what the engine filled in.
        templates[name] = std::string("<") + name + ">";
    }
    templates["Topics.htm"] = "<title>#标题#</title><script>#上线问卷#\r\n</script>#顶部导航#";
    templates["Topic.htm"] = "<title>#标题#</title><form>#内容#</form><script>#表单验证#</script>";
    templates["Result.htm"] = "<title>#标题#</title><h2>#子标题#</h2><div>#内容#</div>";
    templates["About.htm"] = "<img src=\"./About.gif\">#版本#";
    return templates;
}

std::map<std::string, std::string> SiteTemplates(const std::string& folder) {
    return web::ReadTemplateSources(folder);
}

void WriteTemplateStore(const std::string& path, const std::string& key,
                        const std::map<std::string, std::string>& templates) {
    // The old file is removed first, so the store always starts as an empty database opened with
    // the given key.
    std::filesystem::remove(path);
    core::TSqliteConnection store(path, 1000, key);
    store.Execute(
        "CREATE TABLE WebPage (WebPageID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "TemplateName VARCHAR(20) NOT NULL, FileName VARCHAR(50) NOT NULL, Content TEXT NULL)");
    for (const auto& [fileName, content] : templates) {
        store.Execute("INSERT INTO WebPage (TemplateName, FileName, Content) VALUES ('Default', ?, ?)",
                      {fileName, content});
    }
}

PageEngineFixture::PageEngineFixture() {
    engine = std::make_unique<web::TQuestionnaire>(database.Db(), server, database.Folder().Paths(), TestKey,
                                                   database.Log(), clock.AsClock());
}

void PageEngineFixture::StartEngine(const std::map<std::string, std::string>& templates) {
    // The store is written before SetDefaultTemplate and Start so that both see these templates;
    // on failure ASSERT_TRUE returns only from this helper, so the test body goes on unless it
    // checks HasFatalFailure.
    WriteTemplateStore(database.Folder().Paths().MiscDatabasePath(), TestKey, templates);
    engine->SetDefaultTemplate();
    engine->ClearHomePage();
    ASSERT_TRUE(engine->Start());
}

std::int64_t PageEngineFixture::AddQuestionnaire(const std::string& title, std::optional<double> score,
                                                 const std::string& content, const std::string& evaluation) {
    auto& connection = database.Db().Connection();
    connection.Execute(
        "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) "
        "VALUES (1, ?, ?, ?, ?, '2013-01-01 08:00:00')",
        {title, content, evaluation, score ? core::SqlValue(*score) : core::SqlValue()});
    return connection.LastInsertRowId();
}

std::int64_t PageEngineFixture::AddPart(std::int64_t questionnaireId, const std::string& title,
                                        const std::string& intro) {
    auto& connection = database.Db().Connection();
    connection.Execute("INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (?, ?, ?)",
                       {questionnaireId, title, intro});
    return connection.LastInsertRowId();
}

std::int64_t PageEngineFixture::AddQuestion(std::int64_t questionnaireId, const PageQuestionRow& row) {
    auto& connection = database.Db().Connection();
    // The int fields are cast to std::int64_t for the parameter list; MaxChoiceCount is always 0,
    // and an unset score is passed as a default SqlValue.
    connection.Execute(
        "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
        "Title, "
        "Intro, Content, Answer, MNO, SNO, Score, SubScore) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)",
        {questionnaireId, static_cast<std::int64_t>(row.type), static_cast<std::int64_t>(row.specialAnswer),
         static_cast<std::int64_t>(row.required), row.title, row.intro, row.content, row.answer, row.mno,
         static_cast<std::int64_t>(row.sno), row.score ? core::SqlValue(*row.score) : core::SqlValue(),
         row.subScore});
    return connection.LastInsertRowId();
}

std::int64_t PageEngineFixture::AddTopic(std::int64_t questionnaireId, const PageTopicRow& row) {
    auto& connection = database.Db().Connection();
    // TopicGroupID is always 0 and Evaluation always empty; every other column comes from row,
    // whose defaults give an active topic of type 1.
    connection.Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, "
        "IntroImage, "
        "Note, Evaluation, CreateDate, Active) VALUES (?, ?, 0, ?, ?, ?, ?, ?, '', ?, ?)",
        {static_cast<std::int64_t>(row.topicType), questionnaireId, static_cast<std::int64_t>(row.canRepost),
         static_cast<std::int64_t>(row.markByHand), row.title, row.introImage, row.note, row.createDate,
         static_cast<std::int64_t>(row.active)});
    return connection.LastInsertRowId();
}

std::int64_t PageEngineFixture::AddUser(const std::string& name, const std::string& sex,
                                        std::optional<int> photo) {
    auto& connection = database.Db().Connection();
    // Every user gets permission 0 and the same creation date; without a photo the column gets a
    // default SqlValue.
    connection.Execute(
        "INSERT INTO User (Username, Sex, Photo, CreateDate, Permission) VALUES (?, ?, ?, '2013-01-01 "
        "08:00:00', 0)",
        {name, sex, photo ? core::SqlValue(static_cast<std::int64_t>(*photo)) : core::SqlValue()});
    return connection.LastInsertRowId();
}

std::unique_ptr<core::TSqliteTable> PageEngineFixture::Rows(const std::string& sql,
                                                            const core::SqlParams& params) {
    return database.Db().Connection().GetTable(sql, params);
}

std::int64_t PageEngineFixture::Count(const std::string& table) {
    // The argument is spliced in as the table name, e.g. Count("User") runs SELECT COUNT(*) FROM
    // User.
    return database.Db().Connection().GetTableInt("SELECT COUNT(*) FROM " + table);
}

}  // namespace testsupport
