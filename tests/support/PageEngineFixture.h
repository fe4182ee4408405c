#pragma once
// A page engine over a fresh test database: a fake HTTP server, a template store written with
// small test templates (or the real site templates), a clock that stands still, and helpers that
// insert questionnaires, parts, questions, topics and users.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SqliteTable.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestDatabase.h"
#include "web/Questionnaire.h"
#include "web/http/HttpServerControl.h"

namespace testsupport {

// Records what the page engine asks of the HTTP server; Activate fails on request.
class FakeHttpServer : public web::IHttpServerControl {
public:
    void SetBinding(const std::string& ip, int port) override {
        boundIp = ip;
        boundPort = port;
        ++bindings;
    }
    void Activate() override;
    void Deactivate() override {
        active = false;
        ++deactivations;
    }
    bool Active() const override { return active; }

    bool active = false;
    bool failActivation = false;
    std::string boundIp;
    int boundPort = 0;
    int bindings = 0;
    int deactivations = 0;
};

struct PageQuestionRow {
    int type = 1;
    int specialAnswer = 0;
    int required = 0;
    std::string title = "题目";
    std::string intro;
    std::string content = "甲`乙`丙";
    std::string answer;
    std::int64_t mno = 0;
    int sno = 1;
    std::optional<double> score;
    std::string subScore;
};

struct PageTopicRow {
    std::string title = "话题";
    int topicType = 1;
    int canRepost = 0;
    int markByHand = 0;
    int active = 1;
    std::string createDate = "2013-01-05 09:03:07";
    std::string introImage;
    std::string note;
};

// Templates that show exactly what the engine put into each placeholder.
std::map<std::string, std::string> PageTestTemplates();
// The real template set: the .htm files of folder (site/templates, UTF-8 sources).
std::map<std::string, std::string> SiteTemplates(const std::string& folder);
// Writes Database/Misc.db of the folder with these templates under the template name "Default".
void WriteTemplateStore(const std::string& path, const std::string& key,
                        const std::map<std::string, std::string>& templates);

class PageEngineFixture : public ::testing::Test {
protected:
    PageEngineFixture();

    // Writes the store and runs Start; the cache then holds every active topic.
    void StartEngine(const std::map<std::string, std::string>& templates = PageTestTemplates());

    std::int64_t AddQuestionnaire(const std::string& title, std::optional<double> score = 10,
                                  const std::string& content = "", const std::string& evaluation = "");
    std::int64_t AddPart(std::int64_t questionnaireId, const std::string& title,
                         const std::string& intro = "");
    std::int64_t AddQuestion(std::int64_t questionnaireId, const PageQuestionRow& row);
    std::int64_t AddTopic(std::int64_t questionnaireId, const PageTopicRow& row = {});
    std::int64_t AddUser(const std::string& name, const std::string& sex, std::optional<int> photo);

    std::unique_ptr<core::TSqliteTable> Rows(const std::string& sql, const core::SqlParams& params = {});
    std::int64_t Count(const std::string& table);

    TestDatabase database;
    FakeHttpServer server;
    FakeClock clock{FakeClock::Local(2013, 1, 5, 9, 3, 7)};
    std::unique_ptr<web::TQuestionnaire> engine;
};

}  // namespace testsupport
