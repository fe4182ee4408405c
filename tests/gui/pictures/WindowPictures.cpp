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
    const auto [id, questionId] = AddSampleQuestionnaire("常识小测验");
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
