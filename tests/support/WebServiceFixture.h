#pragma once
// A running service on 127.0.0.1 over a fresh database with the real site templates: the demo
// questionnaire and eleven more topics (two list pages, TopicID 12 verified at index 1), the user
// 张三 with the password "secret1", sessions on a clock that stands still.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/FakeClock.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/TestDatabase.h"
#include "web/WebService.h"
#include "web/http/SessionStore.h"

namespace testsupport {

// A response body as UTF-8 (pages are sent as GBK).
std::string Utf8(const HttpTestResponse& response);
// The "name=value" of the first cookie set, or of the first one whose text starts with name.
std::string CookieOf(const HttpTestResponse& response, std::string_view name = "");
// "IDHTTPSESSIONID=..." of the response's Set-Cookie headers.
std::string SessionCookieOf(const HttpTestResponse& response);
// A form body with the values sent as a GBK page's form sends them.
std::string Form(const std::vector<std::pair<std::string, std::string>>& fields);

// The body with "&PageStamp=" and the stamp of the page the engine serves now for the topic that
// the body's first "TopicID=" names, as the form of that page sends it; the body as it is when it
// already holds a stamp or names no topic being served.
std::string Stamped(web::TQuestionnaire& engine, const std::string& body);

class WebServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Starts the service; SetUp calls it after filling the database, so a test that changes the
    // options or the rows first can call StartService again after Service()->Stop().
    void StartService();

    HttpTestResponse Get(const std::string& target, const std::string& cookie = "");
    // A post to "/PostQuestionnaire" goes out Stamped, as a served page's form sends it.
    HttpTestResponse Post(const std::string& target, const std::string& body, const std::string& cookie = "",
                          const std::string& extraHeaders = "");
    // Logs 张三 in and returns the session cookie.
    std::string LogIn(const std::string& cookie = "");

    TestDatabase database;
    FakeClock clock{FakeClock::Local(2013, 1, 5, 9, 0, 0)};
    std::shared_ptr<web::SessionStore> sessions =
        std::make_shared<web::SessionStore>(web::SessionStoreOptions{}, clock.AsClock());
    web::TWebServiceOptions options;
    std::unique_ptr<web::TWebService> service;
    int port = 0;
};

}  // namespace testsupport
