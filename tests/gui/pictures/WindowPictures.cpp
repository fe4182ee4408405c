// Draws the authoring windows, the user import window and the marking window over a small sample and saves
// each as a picture, for looking at them: scripts/screenshot-editors runs this under Xvfb. It checks nothing;
// the GUI tests check the layouts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QToolButton>

#include "admin/FrmAddUsers.h"
#include "authoring/FrmBaseQuestion.h"
#include "authoring/FrmBaseQuestionnaire.h"
#include "authoring/FrmEditTopic.h"
#include "authoring/FrmToTopic.h"
#include "authoring/HTMLEdit.h"
#include "core/admin/ImportSheet.h"
#include "core/admin/UserImportValidator.h"
#include "core/authoring/QuestionnaireStore.h"
#include "marking/FrmMarkByHand.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "tests/support/MarkingFixture.h"
#include "ui/testing/FakeColorDialog.h"
#include "ui/testing/FakeInputBox.h"
#include "ui/testing/Find.h"

namespace {

using ui::testing::Find;

class WindowPictures : public guitest::ConsoleFixture {
protected:
    authoring::TAuthoringContext Context() {
        return {.paths = folder.Paths(),
                .log = log,
                .database = database,
                .services = {messages, progress, files, modal, sheets},
                .colors = colors,
                .input = input};
    }

    static void Save(QWidget& window, const char* name) {
        window.show();
        QApplication::processEvents();
        const QString shots = qEnvironmentVariable("QN_SCREENSHOT_DIR", QStringLiteral("."));
        QDir().mkpath(shots);
        window.grab().save(shots + "/" + name + ".png");
    }

    ui::testing::TFakeColorDialog colors;
    ui::testing::TFakeInputBox input;
};

TEST_F(WindowPictures, Editors) {
    const std::int64_t id = AddQuestionnaire("常识小测验");
    Execute("INSERT INTO QuestionPart (QuestionnaireID, Title) VALUES (" + std::to_string(id) +
            ", '第一部分：选择题')");
    core::authoring::TQuestionnaireStore store(database.Db().Connection());
    const std::int64_t part = store.Parts(id).front().id;
    std::int64_t questionId = 0;
    const struct {
        int type;
        const char* title;
        const char* content;
        const char* answer;
        const char* subScore;
    } samples[] = {{1, "中国的首都是哪座城市？", "北京`上海`广州", "A", ""},
                   {2, "下列哪些是编程语言？", "C++`HTML`Python", "A`C", "5"},
                   {3, "您对这份问卷的满意程度？", "满意`一般`不满意", "", "10`5`0"}};
    for (const auto& sample : samples) {
        core::authoring::TQuestion question;
        question.QuestionTypeID = sample.type;
        question.Title = sample.title;
        question.Content = sample.content;
        question.Answer = sample.answer;
        question.SubScore = sample.subScore;
        question.MNO = static_cast<int>(part);
        question.SNO = sample.type;
        question.Score = 10;
        question.SpecialAnswer = sample.type == 3 ? 1 : 0;
        questionId = store.InsertQuestion(id, question);
    }
    authoring::TAuthoringContext context = Context();
    authoring::TfrmBaseQuestionnaire questionnaire(context, id, true);
    Find<authoring::THTMLEdit>(&questionnaire, "txtContent")
        ->SetText(QStringLiteral("欢迎参加这个小测验。<br>共三道题。"));
    Save(questionnaire, "questionnaire-editor");
    authoring::TfrmBaseQuestion question(context,
                                         {core::authoring::EditorMode::Edit, id, questionId, nullptr}, true);
    Save(question, "question-editor");
    authoring::TfrmToTopic publish(context, [](std::int64_t, QWidget*) {});
    publish.SetQuestionnaire(id, "常识小测验");
    Save(publish, "publish-window");
    authoring::TfrmEditTopic topic(context, AddTopic(id, "常识小测验（第一期）"), true,
                                   [](std::int64_t, QWidget*) {});
    Save(topic, "topic-editor");
}

TEST_F(WindowPictures, ImportWindowWithFaults) {
    std::vector<std::string> header(core::admin::UserImportHeaders.begin(),
                                    core::admin::UserImportHeaders.end());
    const core::admin::TImportSheet sheet = {header,
                                             {"new1", "secret", "", "x", "", "", "", "", "1990-02-30"},
                                             {"<b>new2</b>", "secret", "", "女", "", "", "", "", "1990/2/3"}};
    admin::TfrmAddUsers window(database.Db(), messages, progress,
                               [&](const core::admin::TImportSheet&) { return sheet; });
    Find<QToolButton>(&window, "btnEdit")->click();
    Find<QToolButton>(&window, "btnAddUsers")->click();
    Save(window, "import-window");
}

TEST_F(WindowPictures, MarkingWindow) {
    testsupport::AddMarkingRows(database.Db().Connection());
    marking::TfrmMarkByHand window(database);
    window.resize(1024, 740);
    window.Refresh();
    Save(window, "marking-window");
}

}  // namespace
