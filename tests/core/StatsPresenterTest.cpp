// The statistics console's decisions without its window: menus for the selection, which sheet or
// report an entry opens, and a report that fails.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "core/stats/StatsPresenter.h"
#include "tests/support/StatsFixture.h"

namespace {

using core::ReportSubject;

// Takes the selection from its topic and user fields and records every sheet, report and error the
// presenter sends, for the tests to check.
class FakeStatsView : public core::IStatsView {
public:
    std::optional<std::int64_t> SelectedTopic() const override { return topic; }
    std::optional<std::int64_t> SelectedUser() const override { return user; }
    void OpenSummarySheet(ReportSubject subject, std::int64_t id) override {
        sheets.push_back({subject, id});
    }
    void OpenReport(const core::Report& report) override { reports.push_back(report); }
    void ShowError(const std::string& text) override { errors.push_back(text); }

    std::optional<std::int64_t> topic;
    std::optional<std::int64_t> user;
    std::vector<std::pair<ReportSubject, std::int64_t>> sheets;
    std::vector<core::Report> reports;
    std::vector<std::string> errors;
};

class StatsPresenterTest : public ::testing::Test {
protected:
    // The host is opened before each test because reports need it; a later test closes it to check
    // that case.
    StatsPresenterTest() { host.Open(); }

    // Lists the captions of the menu's report kinds in menu order.
    std::vector<std::string> Captions(const core::StatsMenu& menu) {
        std::vector<std::string> captions;
        for (const core::ReportKind* kind : menu.reports) {
            captions.emplace_back(kind->caption);
        }
        return captions;
    }

    testsupport::StatsFixture fixture;
    // Members are built in declaration order, so the fixture exists before the host, and the view
    // before the presenter it is given to.
    core::TDatabaseHost host{fixture.Database().Location(), fixture.Database().Log()};
    FakeStatsView view;
    // A fixed clock and server state make reports repeatable; ages in the user report are counted
    // at this clock.
    core::TStatsPresenter presenter{host, fixture.Database().Log(), [] { return std::time_t{1700000000}; },
                                    [] {
                                        return core::ServerState{"10.0.0.2", "8080", "Default", true};
                                    },
                                    view};
};

TEST_F(StatsPresenterTest, MenusNameTheirSheetAfterTheSelectionAndOfferReportsOnlyForARow) {
    // Each case gives the subject, whether a row is selected and the sheet caption expected;
    // reports are offered only with a selection.
    const struct {
        ReportSubject subject;
        bool selected;
        const char* sheet;
    } cases[] = {
        {ReportSubject::Topic, false, "服务器统计"},
        {ReportSubject::Topic, true, "问卷统计"},
        {ReportSubject::User, false, "用户统计"},
        {ReportSubject::User, true, "用户资料"},
    };
    for (const auto& c : cases) {
        view.topic = c.selected ? std::optional<std::int64_t>(3) : std::nullopt;
        // Topic and user share the selection, so each case sets both the same way.
        view.user = view.topic;
        const core::StatsMenu menu = presenter.Menu(c.subject);
        EXPECT_EQ(menu.sheetCaption, c.sheet);
        EXPECT_EQ(menu.reportsVisible, c.selected) << c.sheet;
    }
    // The topic menu offers four reports in this fixed order, the user menu just one.
    EXPECT_EQ(Captions(presenter.Menu(ReportSubject::Topic)),
              (std::vector<std::string>{"统计报告", "用户报告", "成绩表格", "各题得分"}));
    EXPECT_EQ(Captions(presenter.Menu(ReportSubject::User)), std::vector<std::string>{"统计报告"});
}

// With no selected row the sheet opens on id 0, covering everything; after that, the selected ids
// 7 and 9 are passed through.
TEST_F(StatsPresenterTest, SummarySheetIsOfTheSelectedRowElseOfEverything) {
    presenter.OpenSummarySheet(ReportSubject::Topic);
    view.topic = 7;
    presenter.OpenSummarySheet(ReportSubject::Topic);
    view.user = 9;
    presenter.OpenSummarySheet(ReportSubject::User);
    EXPECT_EQ(view.sheets,
              (std::vector<std::pair<ReportSubject, std::int64_t>>{
                  {ReportSubject::Topic, 0}, {ReportSubject::Topic, 7}, {ReportSubject::User, 9}}));
}

TEST_F(StatsPresenterTest, ReportsRunOnTheSelectedRowOnly) {
    // One questionnaire, question, topic, user and submission give the scores and user reports a
    // row to show.
    const auto questionnaire = fixture.AddQuestionnaire(100);
    fixture.AddQuestion(questionnaire, testsupport::MakeQuestion(1, 0, 100));
    const auto topic = fixture.AddTopic(questionnaire, "期末");
    const auto user = fixture.AddUser("zhang", "男", "2000-01-01", "张三");
    fixture.AddSubmission(topic, user);

    const core::ReportKind& scores = *core::FindReport("scores");
    const core::ReportKind& userReport = *core::FindReport("user");
    presenter.RunReport(scores);  // nothing selected: nothing to report on
    presenter.RunReport(userReport);
    EXPECT_TRUE(view.reports.empty());

    view.topic = topic;
    view.user = user;
    presenter.RunReport(scores);
    presenter.RunReport(userReport);
    ASSERT_EQ(view.reports.size(), 2u);
    EXPECT_EQ(view.reports[0].title, "成绩表格");
    // The submitting user's name appears in the scores sheet's second row, second column.
    EXPECT_EQ(view.reports[0].sheet.Rows()[1][1], "zhang");
    // The user's sheet, with the age counted at the presenter's clock (2023-11-14).
    EXPECT_EQ(view.reports[1].sheet.Rows()[0][1], "用户名【zhang】姓名【张三】性别【男】年龄【23】");
    // The user report takes the catalogue caption "统计报告" as its title.
    EXPECT_EQ(view.reports[1].title, "统计报告");
    EXPECT_TRUE(view.errors.empty());

    host.Close();  // while maintenance has the file
    presenter.RunReport(scores);
    // With the host closed, the report is skipped, opening nothing and showing no error.
    EXPECT_EQ(view.reports.size(), 2u);
    EXPECT_TRUE(view.errors.empty());
}

TEST_F(StatsPresenterTest, AFailedReportIsLoggedAndToldAndOpensNothing) {
    // This kind's builder throws, to see how the presenter handles a failing report.
    const core::ReportKind broken{
        "broken", "坏", ReportSubject::Topic,
        [](const core::ReportRequest&) -> core::Report { throw std::runtime_error("磁盘已满"); }};
    view.topic = 1;
    presenter.RunReport(broken);
    EXPECT_TRUE(view.reports.empty());
    // The view gets a fixed prefix followed by the exception text, and the same text goes to the
    // log.
    EXPECT_EQ(view.errors, std::vector<std::string>{"报告未能生成：磁盘已满"});
    EXPECT_NE(fixture.Database().LogText().find("磁盘已满"), std::string::npos);
}

TEST(StatsPresenter, TopicFilterBoxEntries) {
    // Indexes 0 and below give All, 1 gives Active, and 2 and anything above give Inactive.
    const std::pair<int, core::TopicFilter> cases[] = {{-1, core::TopicFilter::All},
                                                       {0, core::TopicFilter::All},
                                                       {1, core::TopicFilter::Active},
                                                       {2, core::TopicFilter::Inactive},
                                                       {3, core::TopicFilter::Inactive}};
    for (const auto& [index, filter] : cases) {
        EXPECT_EQ(core::TStatsPresenter::FilterAt(index), filter) << index;
    }
}

TEST(ReportCatalogue, NamesAreUniqueAndEveryKindIsReachable) {
    std::set<std::string_view> names;
    for (const core::ReportKind& kind : core::ReportCatalogue()) {
        // Every kind needs a name or a caption, since a kind without either could not be asked
        // for.
        EXPECT_FALSE(kind.name.empty() && kind.caption.empty()) << "a kind nobody can ask for";
        // Captioned kinds appear in the console's menus, and there is no menu for the server
        // subject.
        EXPECT_TRUE(kind.caption.empty() || kind.subject != ReportSubject::Server)
            << kind.name << ": the console has no menu of the server";
        if (!kind.name.empty()) {
            EXPECT_TRUE(names.insert(kind.name).second) << kind.name;
            // FindReport must return the catalogue entry itself, compared by address.
            EXPECT_EQ(core::FindReport(kind.name), &kind);
        }
    }
    // An empty name finds nothing, and names match case-sensitively, so "Scores" misses "scores".
    EXPECT_EQ(core::FindReport(""), nullptr);
    EXPECT_EQ(core::FindReport("Scores"), nullptr);
    // ReportNames joins the names of one subject's kinds with the separator; each subject here has
    // a single named kind, so no separator appears.
    EXPECT_EQ(core::ReportNames(ReportSubject::Server, " or "), "server");
    EXPECT_EQ(core::ReportNames(ReportSubject::User, ", "), "user");
}

}  // namespace
