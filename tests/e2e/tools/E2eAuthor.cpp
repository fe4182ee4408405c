// The administrator's side of the authoring browser test, through the real windows (offscreen,
// dialogs answered by the fakes):
//   e2e_author HOME build    builds a questionnaire with a part, the three question types and a
//                            picture inserted through the Image button, publishes it, and prints
//                            {"questionnaireId":N,"topicId":T}
//   e2e_author HOME delete N deletes questionnaire N as the console does, attachments included.
// The database key is the one the server uses (QUESTIONNAIRE_DB_KEY or the built-in default).

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <iostream>

#include "authoring/Editors.h"
#include "authoring/FrmBaseQuestion.h"
#include "authoring/FrmBaseQuestionPart.h"
#include "authoring/FrmBaseQuestionnaire.h"
#include "authoring/FrmToTopic.h"
#include "console/ListDeletion.h"
#include "core/DatabaseKey.h"
#include "ui/testing/FakeColorDialog.h"
#include "ui/testing/FakeFileDialogs.h"
#include "ui/testing/FakeInputBox.h"
#include "ui/testing/FakeMessageBox.h"
#include "ui/testing/FakeModalRunner.h"
#include "ui/testing/FakeProgressDialog.h"
#include "ui/testing/FakeSheetEditor.h"
#include "ui/testing/Find.h"

using ui::testing::Find;

namespace {

// Every fake the editors and the list deletion are handed; main keeps one instance for the whole
// run, so the references passed into TEditors and TListDeletion stay valid until exit.
struct TFakes {
    ui::testing::TFakeMessageBox messages;
    ui::testing::TFakeProgressDialog progress;
    ui::testing::TFakeFileDialogs files;
    ui::testing::TFakeModalRunner modal;
    ui::testing::TFakeColorDialog colors;
    ui::testing::TFakeInputBox input;
    ui::testing::TFakeSheetEditor sheets;
};

// Values typed into one question dialog: type is 1-based and picks selQuestionType index type - 1;
// options, answer and subScore hold several values joined by backticks, as the calls in Build
// show, and subScore may be empty.
struct TQuestionTyping {
    int type;
    const char* title;
    const char* options;
    const char* answer;
    const char* subScore;
};

// Queues the answer for the next modal dialog, which must be a question dialog or the dynamic_cast
// throws std::bad_cast. typing and picture are captured by value because the answer runs later,
// when an action opens the dialog, after this function has returned; fakes is captured by
// reference and outlives it.
void AnswerQuestion(TFakes& fakes, const TQuestionTyping& typing, const std::string& picture) {
    fakes.modal.AnswerNext([&fakes, typing, picture](QDialog& dialog) {
        auto& question = dynamic_cast<authoring::TfrmBaseQuestion&>(dialog);
        Find<QComboBox>(&question, "selQuestionType")->setCurrentIndex(typing.type - 1);
        Find<QLineEdit>(&question, "txtTitle")->setText(QString::fromUtf8(typing.title));
        Find<authoring::THTMLEdit>(&question, "txtContent")->SetText(QString::fromUtf8(typing.options));
        Find<QPlainTextEdit>(&question, "txtAnswer")->setPlainText(QString::fromUtf8(typing.answer));
        Find<QLineEdit>(&question, "txtScore")->setText(QStringLiteral("10"));
        Find<QLineEdit>(&question, "txtSubScore")->setText(QString::fromUtf8(typing.subScore));
        // With a picture, the intro text is set first and the cursor moved to its end, so the
        // Image button inserts the picture after that text; the file dialog's answer is queued
        // before the click because the click opens that dialog at once.
        if (!picture.empty()) {
            Find<authoring::THTMLEdit>(&question, "txtIntro")->SetText(QStringLiteral("看图："));
            Find<authoring::THTMLEdit>(&question, "txtIntro")->Memo()->moveCursor(QTextCursor::End);
            fakes.files.AnswerNext(picture);
            Find<authoring::THTMLEdit>(&question, "txtIntro")->ButtonAt(authoring::THTMLEdit::Image)->click();
        }
        Find<QPushButton>(&question, "btnOK")->click();
        return dialog.result();
    });
}

// Each answer is queued just before the call or trigger that opens its dialog, and the part and
// question answers are queued from inside the questionnaire window's answer because those dialogs
// only open while that window is up. Returns 0 after printing the ids, or 1 with the last message
// shown when saving or publishing failed.
int Build(authoring::TEditors& editors, TFakes& fakes, const core::ProgramPaths& paths) {
    // A 40 by 30 red PNG in the program folder is the file the fake file dialog hands to the Image
    // button.
    const std::string picture = paths.ProgramFolder() + "e2e-picture.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(picture));

    fakes.modal.AnswerNext([&](QDialog& dialog) {
        auto& window = dynamic_cast<authoring::TfrmBaseQuestionnaire&>(dialog);
        fakes.modal.AnswerNext([](QDialog& partDialog) {
            auto& part = dynamic_cast<authoring::TfrmBaseQuestionPart&>(partDialog);
            Find<QLineEdit>(&part, "txtTitle")->setText(QStringLiteral("第一部分"));
            Find<QPushButton>(&part, "btnOK")->click();
            return partDialog.result();
        });
        Find<QAction>(&window, "ac_AddQuestionPart")->trigger();
        // Question types 1 to 3 in turn; only the first question gets the picture.
        AnswerQuestion(fakes, {1, "单选题", "甲`乙", "b", ""}, picture);
        Find<QAction>(&window, "ac_AddQuestion")->trigger();
        AnswerQuestion(fakes, {2, "多选题", "甲`乙`丙", "a`c", "5"}, "");
        Find<QAction>(&window, "ac_AddQuestion")->trigger();
        AnswerQuestion(fakes, {3, "特殊单选题", "好`差", "", "10`0"}, "");
        Find<QAction>(&window, "ac_AddQuestion")->trigger();
        // 30 is the sum of the three questions, each typed with score 10.
        Find<QLineEdit>(&window, "txtTitle")->setText(QStringLiteral("窗口建的问卷"));
        Find<QLineEdit>(&window, "txtScore")->setText(QStringLiteral("30"));
        Find<QPushButton>(&window, "btnOK")->click();
        return dialog.result();
    });
    // An empty result means the questionnaire was not saved; the fake message box's last text then
    // holds the reason that is printed.
    const std::optional<std::int64_t> questionnaireId = editors.CreateQuestionnaire();
    if (!questionnaireId) {
        std::cerr << "the questionnaire was not saved: " << fakes.messages.LastText() << std::endl;
        return 1;
    }
    // The publish dialog is only confirmed with OK, its own values left as they are.
    fakes.modal.AnswerNext([](QDialog& dialog) {
        Find<QPushButton>(&dialog, "btnOK")->click();
        return dialog.result();
    });
    const std::optional<std::int64_t> topicId =
        editors.PublishQuestionnaire(*questionnaireId, "窗口建的问卷");
    if (!topicId) {
        std::cerr << "not published: " << fakes.messages.LastText() << std::endl;
        return 1;
    }
    // This single JSON line on stdout is what the browser test reads; the failure messages above
    // go to stderr.
    std::cout << "{\"questionnaireId\":" << *questionnaireId << ",\"topicId\":" << *topicId << "}"
              << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Set only when the caller has not chosen a platform, and before QApplication is built, since
    // the platform is fixed when the application starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: e2e_author HOME build | e2e_author HOME delete ID" << std::endl;
        return 2;
    }
    const core::ProgramPaths paths(argv[1]);
    core::TLogFile log(paths.LogFolder());
    core::TDatabaseHost database({paths.DatabasePath(), paths.DatabaseBackupPath(), core::DatabaseKey()},
                                 log);
    database.Open();
    TFakes fakes;
    const std::string mode = argv[2];
    // delete needs exactly the id as fourth argument; any other count falls through to the editors
    // and ends with exit status 2, as an unknown mode does.
    if (mode == "delete" && argc == 4) {
        console::TListDeletion deletion(database.Db(), paths.AttachmentFolder(), fakes.progress);
        return deletion.DeleteQuestionnaire(std::stoll(argv[3])) ? 0 : 1;
    }
    authoring::TEditors editors(
        {.paths = paths,
         .log = log,
         .database = database,
         .services = {fakes.messages, fakes.progress, fakes.files, fakes.modal, fakes.sheets},
         .colors = fakes.colors,
         .input = fakes.input},
        nullptr);
    return mode == "build" ? Build(editors, fakes, paths) : 2;
}
