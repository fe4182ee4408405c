// Draws the authoring windows, the user import window and the marking window over a small sample and saves
// each as a picture, for looking at them: scripts/screenshot-editors runs this under Xvfb. It checks nothing;
// the GUI tests check the layouts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QToolButton>

#include "admin/DmMain.h"
#include "admin/FrmAddUsers.h"
#include "admin/FrmDBBrowser.h"
#include "admin/FrmDBCategory.h"
#include "authoring/FrmBaseQuestion.h"
#include "authoring/FrmBaseQuestionnaire.h"
#include "authoring/FrmEditTopic.h"
#include "authoring/FrmToTopic.h"
#include "authoring/HTMLEdit.h"
#include "core/admin/ImportSheet.h"
#include "core/admin/UserImportValidator.h"
#include "core/marking/MarkStore.h"
#include "marking/FrmMarkByHand.h"
#include "stats/FrmQuestionStats.h"
#include "stats/FrmUserStats.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "tests/support/MarkingFixture.h"
#include "ui/testing/FakeColorDialog.h"
#include "ui/testing/FakeInputBox.h"
#include "ui/testing/Find.h"

namespace {

using ui::testing::Find;

// The fixture adds a fake colour dialog and a fake input box to ConsoleFixture, because the
// authoring windows take them through their context.
class WindowPictures : public guitest::ConsoleFixture {
protected:
    // The context is built from this fixture's own members, so every window in a test shares one
    // database, log and set of fakes.
    authoring::TAuthoringContext Context() {
        return {.paths = folder.Paths(),
                .log = log,
                .database = database,
                .services = {messages, progress, files, modal, sheets},
                .colors = colors,
                .input = input};
    }

    // Each picture is written to $QN_SCREENSHOT_DIR/<name>.png, or to the current directory if
    // that variable is unset; mkpath creates the directory when it is missing.
    static void Save(QWidget& window, const char* name) {
        window.show();
        // Pending show and layout events are handled before grab, so the picture shows the
        // laid-out window.
        QApplication::processEvents();
        const QString shots = qEnvironmentVariable("QN_SCREENSHOT_DIR", QStringLiteral("."));
        QDir().mkpath(shots);
        window.grab().save(shots + "/" + name + ".png");
    }

    ui::testing::TFakeColorDialog colors;
    ui::testing::TFakeInputBox input;
};

TEST_F(WindowPictures, Editors) {
    // The pair holds the new questionnaire id and the id of the last sample question inserted.
    const auto [id, questionId] = AddSampleQuestionnaire("常识小测验");
    authoring::TAuthoringContext context = Context();
    authoring::TfrmBaseQuestionnaire questionnaire(context, id, true);
    // Sample HTML is put into the content editor so that the picture shows formatted text.
    Find<authoring::THTMLEdit>(&questionnaire, "txtContent")
        ->SetText(QStringLiteral("欢迎参加这个小测验。<br>共三道题。"));
    Save(questionnaire, "questionnaire-editor");
    authoring::TfrmBaseQuestion question(context,
                                         {core::authoring::EditorMode::Edit, id, questionId, nullptr}, true);
    Save(question, "question-editor");
    // The callbacks given to the publish and topic windows do nothing here.
    authoring::TfrmToTopic publish(context, [](std::int64_t, QWidget*) {});
    publish.SetQuestionnaire(id, "常识小测验");
    Save(publish, "publish-window");
    authoring::TfrmEditTopic topic(context, AddTopic(id, "常识小测验（第一期）"), true,
                                   [](std::int64_t, QWidget*) {});
    Save(topic, "topic-editor");
}

TEST_F(WindowPictures, ImportWindowWithFaults) {
    // The header row is taken from UserImportHeaders. The rows include values such as a 30
    // February date, markup in a user name and a slash-separated date.
    std::vector<std::string> header(core::admin::UserImportHeaders.begin(),
                                    core::admin::UserImportHeaders.end());
    const core::admin::TImportSheet sheet = {header,
                                             {"new1", "secret", "", "x", "", "", "", "", "1990-02-30"},
                                             {"<b>new2</b>", "secret", "", "女", "", "", "", "", "1990/2/3"}};
    admin::TfrmAddUsers window(database.Db(), messages, progress,
                               [&](const core::admin::TImportSheet&) { return sheet; });
    // Both clicks run before the grab, so the picture shows the window after this edit and import.
    Find<QToolButton>(&window, "btnEdit")->click();
    Find<QToolButton>(&window, "btnAddUsers")->click();
    Save(window, "import-window");
}

TEST_F(WindowPictures, MarkingWindow) {
    testsupport::AddMarkingRows(database.Db().Connection());
    marking::TfrmMarkByHand window(database);
    // All the larger windows are resized to 1024×740, so their pictures share one size.
    window.resize(1024, 740);
    // Refresh loads the rows added above before the grab.
    window.Refresh();
    Save(window, "marking-window");
}

// The console while the service runs: the lists stay usable, the settings say why they are not.
TEST_F(WindowPictures, ConsoleWhileServing) {
    const auto [id, questionId] = AddSampleQuestionnaire("常识小测验");
    AddTopic(id, "常识小测验（第一期）");
    auto& form = Console();
    form.resize(1024, 740);
    // The action runs once before Save, so the picture shows the serving console, and once more
    // after Save.
    form.ac_ServiceExecute();
    Save(form, "console-serving");
    form.ac_ServiceExecute();
}

// The topic table browser with Chinese headers and the times.
TEST_F(WindowPictures, TopicBrowser) {
    const auto [id, questionId] = AddSampleQuestionnaire("常识小测验");
    AddTopic(id, "常识小测验（第一期）");
    // Fixed start and end times keep the picture the same on every run.
    database.Db().Connection().Execute(
        "UPDATE Topic SET StartDate = '2013-03-05 08:00:00', EndDate = '2013-03-20 18:00:00'");
    // The data module gets a database getter, the attachment folder and a no-op callback. OpenData
    // must run before the browser is built on it.
    admin::TdmMain data{admin::TDataSetHost{[this]() -> core::TSqliteDB& { return database.Db(); },
                                            folder.Paths().AttachmentFolder(), [] {}}};
    data.OpenData();
    admin::TfrmDBBrowser browser(core::admin::TDataSet::Topic, data, messages, progress);
    browser.resize(1024, 740);
    Save(browser, "topic-browser");
}

// The statistics of an essay after one mark, and the answer sheet with the marks.
TEST_F(WindowPictures, EssayStatisticsAndAnswerSheet) {
    const auto rows = testsupport::AddMarkingRows(database.Db().Connection());
    // A single mark of 4.5 on Alice's essay gives the essay statistics one value to show.
    core::marking::MarkStore(database.Db().Connection())
        .SaveMark(rows.aliceEval, rows.essayId, "4.5", "写得好", 0);
    ui::TWindowContext context = WindowContext();
    stats::TfrmQuestionStats chart(context, rows.topicId, rows.essayId);
    Save(chart, "essay-statistics");
    stats::TfrmQuestionStats choice(context, rows.topicId, rows.choiceId);
    Save(choice, "choice-statistics");
    // The answer-sheet window takes a JoinUserID, which is looked up from Alice's evaluation row.
    const std::int64_t join = database.Db().Connection().GetTableInt(
        "SELECT JoinUserID FROM UserEvaluation WHERE UserEvaluationID = ?", {rows.aliceEval});
    stats::TfrmUserStats sheet(context, rows.topicId, join);
    Save(sheet, "answer-sheet");
}

// The category tree with its 移动到… action and target.
TEST_F(WindowPictures, CategoryTree) {
    // The new category's parent id is 1.
    AddCategory(1, "子类");
    admin::TfrmDBCategory window([this]() -> core::TSqliteDB& { return database.Db(); }, messages, [] {},
                                 [](bool) {});
    window.resize(1024, 740);
    // BuildTree fills the tree; without it the picture would show an empty tree.
    window.BuildTree();
    Save(window, "category-tree");
}

// The console while stopped: the settings usable, the hint for respondents.
TEST_F(WindowPictures, ConsoleStopped) {
    AddTopic(AddQuestionnaire("问卷"), "上线的问卷");
    auto& form = Console();
    form.resize(1024, 740);
    Save(form, "console-stopped");
}

TEST_F(WindowPictures, ImportWindowAtTheStart) {
    admin::TfrmAddUsers window(database.Db(), messages, progress,
                               [](const core::admin::TImportSheet&) { return std::nullopt; });
    Save(window, "import-window-start");
}

TEST_F(WindowPictures, MarkingWindowWithoutATopic) {
    // No marking rows are added, so the picture shows the window with no topic.
    marking::TfrmMarkByHand window(database);
    window.resize(1024, 740);
    window.Refresh();
    Save(window, "marking-window-empty");
}

}  // namespace
