// The statistics console and its windows over a small database, child windows answered by the fakes.

#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "stats/FrmQuestionStats.h"
#include "stats/FrmStats.h"
#include "stats/FrmStatsIt.h"
#include "stats/FrmStatsUser.h"
#include "stats/FrmUserStats.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "tests/support/StatsFixture.h"
#include "ui/PagedList.h"
#include "ui/SheetPrinting.h"

namespace {

using testsupport::MakeQuestion;
using testsupport::StatsSubmission;

StatsSubmission Submission(double score, const std::string& answer) {
    StatsSubmission submission;
    submission.score = score;
    submission.answer = answer;
    return submission;
}

class StatsWindow : public guitest::ConsoleFixture {
protected:
    stats::TfrmStats& Stats() {
        form = std::make_unique<stats::TfrmStats>(WindowContext(), [this] { return server; });
        form->resize(1000, 700);
        form->show();
        form->RefreshStatistics();
        return *form;
    }

    // A scored questionnaire with a multiple-choice (4,2) and a special question (1,2,3), published,
    // answered once by a user and once anonymously.
    void AddAnsweredTopic() {
        const auto questionnaire = rows.AddQuestionnaire(100);
        auto multiple = MakeQuestion(2, 0, 4, "2");
        multiple.answer = "A`C";
        multiple.content = "甲`乙`丙";
        multiple.title = "多选题目";
        questionId = rows.AddQuestion(questionnaire, multiple);
        auto special = MakeQuestion(3, 0, std::nullopt, "1`2`3");
        special.sno = 2;
        rows.AddQuestion(questionnaire, special);
        topicId = rows.AddTopic(questionnaire, "期末测验");
        userId = rows.AddUser("zhang", "男", "", "张三");
        rows.AddSubmission(topicId, userId, Submission(100, "A,C`B"));
        anonymousJoin = rows.AddSubmission(topicId, 0, Submission(60, "A`A"));
    }

    // A child window builds its content and caption when shown.
    void Show(QDialog& dialog) {
        dialog.show();
        shownTitles.push_back(dialog.windowTitle());
        SaveScreenshot(dialog);
    }

    // For looking at the windows: QN_SCREENSHOT_DIR=folder keeps a picture of every child window.
    void SaveScreenshot(QWidget& window) {
        const QString shots = qEnvironmentVariable("QN_SCREENSHOT_DIR");
        if (shots.isEmpty()) {
            return;
        }
        QCoreApplication::processEvents();
        const QString name =
            QStringLiteral("%1/%2-%3.png")
                .arg(shots,
                     QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .arg(shownTitles.size());
        window.grab().save(name, "PNG");
    }

    // Each user row shows its own 序号 and name, and the screen shows the list as it now stands: no
    // id or row of an earlier page is left in the picture.
    void ExpectRowsAsStored(QTreeWidget& list) {
        for (int index = 0; index < list.topLevelItemCount(); ++index) {
            const QTreeWidgetItem& item = *list.topLevelItem(index);
            const std::int64_t id = ui::TPagedList::RowId(item);
            EXPECT_EQ(item.text(0).toLongLong(), id);
            EXPECT_EQ(item.text(1).toStdString(), database.Db().Connection().GetTableString(
                                                      "SELECT Username FROM User WHERE UserID = ?", {id}));
        }
        // The screen may lag a moment behind (layouts and paints are queued), never for good.
        QWidget& viewport = *list.viewport();
        QWidget& window = *viewport.window();
        const auto drawnAsItStands = [&] {
            const QPoint at = viewport.mapTo(&window, QPoint());
            const QImage onScreen =
                window.screen()
                    ->grabWindow(window.winId(), at.x(), at.y(), viewport.width(), viewport.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            return onScreen == viewport.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        EXPECT_TRUE(QTest::qWaitFor(drawnAsItStands, 2000));
    }

    static void Select(QTreeWidget& list, int row) {
        list.setCurrentItem(list.topLevelItem(row));
        list.topLevelItem(row)->setSelected(true);
    }

    testsupport::StatsRows rows{database.Db().Connection()};
    core::ServerState server{
        .address = "10.0.0.2", .port = "8080", .templateName = "Default", .running = false};
    std::unique_ptr<stats::TfrmStats> form;
    QStringList shownTitles;
    std::int64_t topicId = 0;
    std::int64_t questionId = 0;
    std::int64_t userId = 0;
    std::int64_t anonymousJoin = 0;
};

TEST_F(StatsWindow, ListsTopicsAndUsersAndLoadsDetailsOnClick) {
    AddAnsweredTopic();
    auto& stats = Stats();
    ASSERT_EQ(stats.lstTopics->topLevelItemCount(), 1);
    EXPECT_EQ(Column(*stats.lstTopics, 5), std::vector<std::string>{"期末测验"});
    EXPECT_EQ(Column(*stats.lstTopics, 6), std::vector<std::string>{"2"});
    EXPECT_EQ(Column(*stats.lstTopics, 7), std::vector<std::string>{"100"});

    Select(*stats.lstTopics, 0);
    stats.lstTopicsClick();
    EXPECT_EQ(Column(*stats.lstQuestion, 3), (std::vector<std::string>{"4,2", "1,2,3"}));
    EXPECT_EQ(Column(*stats.lstUser, 1), (std::vector<std::string>{"匿名", "zhang"}));
    EXPECT_TRUE(stats.isEnabled());

    Select(*stats.lstUsers, 0);
    stats.lstUsersClick();
    EXPECT_EQ(Column(*stats.lstJoinUser, 1), std::vector<std::string>{std::to_string(topicId)});
    EXPECT_EQ(Column(*stats.lstJoinUser, 3), std::vector<std::string>{"期末测验"});

    stats.RefreshStatistics();  // details are emptied until a row is clicked again
    EXPECT_EQ(stats.lstQuestion->topLevelItemCount(), 0);
    EXPECT_EQ(stats.lstJoinUser->topLevelItemCount(), 0);
}

TEST_F(StatsWindow, PagesThirtyOneUsersAndSearchesWithBoundText) {
    for (int i = 1; i <= 31; ++i) {
        rows.AddUser("user" + std::to_string(i));
    }
    rows.AddUser("o'brien%");
    auto& stats = Stats();
    stats.pcPanel->setCurrentIndex(1);
    EXPECT_EQ(stats.lblUsersTotal->text(), QStringLiteral("共 32 条"));
    EXPECT_EQ(stats.selUsersPageNum->count(), 2);
    // Scrolled to the bottom of page 1 first: the next pages must not keep any of its picture.
    stats.lstUsers->scrollToBottom();
    ExpectRowsAsStored(*stats.lstUsers);
    stats.users->LastAction()->trigger();
    EXPECT_EQ(stats.lstUsers->topLevelItemCount(), 2);
    ExpectRowsAsStored(*stats.lstUsers);

    stats.txtUsersTitle->setText(QStringLiteral("o'b"));
    stats.ac_UsersFind->trigger();
    EXPECT_EQ(Column(*stats.lstUsers, 1), std::vector<std::string>{"o'brien%"});
    ExpectRowsAsStored(*stats.lstUsers);
    stats.txtUsersTitle->setText(QStringLiteral("user_1"));  // "_" stands for one character: 11, 21, 31
    stats.ac_UsersFind->trigger();
    EXPECT_EQ(stats.lblUsersTotal->text(), QStringLiteral("共 3 条"));
    ExpectRowsAsStored(*stats.lstUsers);
}

TEST_F(StatsWindow, FilterAndSearchReplaceEachOther) {
    const auto questionnaire = rows.AddQuestionnaire(0);
    rows.AddTopic(questionnaire, "上线甲", 1);
    rows.AddTopic(questionnaire, "下线乙", 0);
    rows.AddTopic(questionnaire, "上线丙", 1);
    auto& stats = Stats();
    EXPECT_EQ(stats.lblTopicTotal->text(), QStringLiteral("共 3 条"));
    stats.txtTopicTitle->setText(QStringLiteral("乙"));
    stats.ac_TopicFind->trigger();
    EXPECT_EQ(Column(*stats.lstTopics, 5), std::vector<std::string>{"下线乙"});
    stats.selFilterTopics->setCurrentIndex(1);  // "上线问卷" ignores the search box
    stats.selFilterTopicsChange();
    EXPECT_EQ(stats.lblTopicTotal->text(), QStringLiteral("共 2 条"));
}

TEST_F(StatsWindow, MenusFollowTheSelectionAndOpenTheSheets) {
    AddAnsweredTopic();
    auto& stats = Stats();
    stats.mnuStatsPopup();
    EXPECT_EQ(stats.ac_StatsIt->text(), QStringLiteral("服务器统计"));
    EXPECT_FALSE(stats.ac_OutputScore->isVisible());

    int serverRows = 0;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        auto& sheet = dynamic_cast<stats::TfrmStatsIt&>(dialog);
        serverRows = sheet.grdSheet->rowCount();
        EXPECT_TRUE(sheet.grdSheet->item(0, 1)->text().endsWith(QStringLiteral("】已关闭")));
        sheet.ac_Edit->trigger();
        return int(QDialog::Accepted);
    });
    stats.ac_StatsIt->trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("服务器统计"));
    EXPECT_EQ(serverRows, 7);
    ASSERT_EQ(sheets.requests.size(), 1u);
    EXPECT_EQ(sheets.requests[0].title, "服务器统计");
    EXPECT_EQ(sheets.requests[0].sheet.RowCount(), 7u);
    EXPECT_TRUE(sheets.requests[0].labelColumn);

    Select(*stats.lstTopics, 0);
    stats.mnuStatsPopup();
    EXPECT_EQ(stats.ac_StatsIt->text(), QStringLiteral("问卷统计"));
    EXPECT_TRUE(stats.ac_OutputScore->isVisible());
    QString average;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        average = dynamic_cast<stats::TfrmStatsIt&>(dialog).grdSheet->item(6, 1)->text();
        return int(QDialog::Accepted);
    });
    stats.ac_StatsIt->trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("问卷统计"));
    EXPECT_TRUE(average.startsWith(QStringLiteral(" 平均分【80】最高分【100】最低分【60】满分人数【1】")))
        << average.toStdString();
}

TEST_F(StatsWindow, ReportEntriesOpenTheirReportsInTheSheetEditor) {
    AddAnsweredTopic();
    auto& stats = Stats();
    Select(*stats.lstTopics, 0);
    Select(*stats.lstUsers, 0);
    for (QAction* entry : {stats.ac_OutputStats, stats.act_OutputQuestionnaireStats, stats.ac_OutputScore,
                           stats.ac_OutputQuestionScore, stats.act_OutputUserStats}) {
        entry->trigger();
    }
    ASSERT_EQ(sheets.requests.size(), 5u);
    if (const QString shots = qEnvironmentVariable("QN_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(shots + QStringLiteral("/statistics-report.pdf"));
        ui::PrintSheet(printer, QString::fromStdString(sheets.requests[0].title), sheets.requests[0].sheet,
                       false);
    }
    for (const auto& request : sheets.requests) {
        EXPECT_FALSE(request.title.empty());
        EXPECT_GT(request.sheet.RowCount(), 1u) << request.title;
    }
    // The respondents' report names the registered user.
    bool namesUser = false;
    for (const auto& row : sheets.requests[1].sheet.Rows()) {
        for (const auto& cell : row) {
            namesUser = namesUser || cell == "zhang";
        }
    }
    EXPECT_TRUE(namesUser);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StatsWindow, UserSheetsOpenForAllUsersAndForTheSelectedOne) {
    AddAnsweredTopic();
    auto& stats = Stats();
    QString first;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        first = dynamic_cast<stats::TfrmStatsUser&>(dialog).grdSheet->item(0, 1)->text();
        return int(QDialog::Accepted);
    });
    stats.ac_StatsUser->trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("用户统计"));
    EXPECT_EQ(first, QStringLiteral(" 共【1】人，男【1】人占【100%】，女【0】人占【0%】"));

    Select(*stats.lstUsers, 0);
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        return int(QDialog::Accepted);
    });
    stats.ac_StatsUser->trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("用户资料"));
}

TEST_F(StatsWindow, TopicEditOpensTheEditorForEditingAndShowsTheSavedRow) {
    AddAnsweredTopic();
    auto& stats = Stats();
    Select(*stats.lstTopics, 0);
    const QString questionCount = stats.lstTopics->topLevelItem(0)->text(6);
    state.listsStale = false;
    // Left without saving: nothing changes.
    stats.ac_TopicEditExecute();
    EXPECT_FALSE(state.listsStale);
    editors.AnswerNext([&]() -> std::optional<std::int64_t> {
        database.Db().Connection().Execute(
            "UPDATE Topic SET Title = '期中测验', Active = 0, CanRepost = 1, "
            "CreateDate = '2031-02-03 04:05:06' WHERE TopicID = ?",
            {topicId});
        return topicId;
    });
    stats.ac_TopicEditExecute();
    ASSERT_EQ(editors.calls.size(), 2u);
    for (const auto& call : editors.calls) {
        EXPECT_EQ(call.entry, "EditTopic");
        EXPECT_EQ(call.id, topicId);
    }
    QTreeWidgetItem* row = stats.lstTopics->topLevelItem(0);
    EXPECT_EQ(row->text(5), QStringLiteral("期中测验"));
    EXPECT_EQ(row->text(1), QStringLiteral("否"));
    EXPECT_EQ(row->text(3), QStringLiteral("是"));
    EXPECT_EQ(row->text(8), QStringLiteral("2031-02-03"));
    EXPECT_EQ(row->text(6), questionCount);
    EXPECT_TRUE(state.listsStale);
}

TEST_F(StatsWindow, QuestionStatisticsDrawsChartsAndSavesAndPrintsThem) {
    AddAnsweredTopic();
    auto& stats = Stats();
    Select(*stats.lstTopics, 0);
    stats.lstTopicsClick();
    Select(*stats.lstQuestion, 0);
    const std::string png = folder.Folder() + "charts.png";
    const std::string pdf = folder.Folder() + "charts.pdf";
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        auto& window = dynamic_cast<stats::TfrmQuestionStats&>(dialog);
        const auto& statistics = window.Statistics();
        EXPECT_EQ(statistics.bars.size(), 3u);
        EXPECT_EQ(statistics.slices.size(), 4u);  // 正确, 漏选, 错误, 未选
        EXPECT_NE(window.wbChoice->toPlainText().indexOf(QStringLiteral("☑")), -1);
        // Every class of the pie reads whole, with its count and percentage, 未选 too.
        QCoreApplication::processEvents();
        QLegend* legend = window.chtResult->chart()->legend();
        const auto markers = legend->markers();
        EXPECT_EQ(markers.size(), 4);
        EXPECT_TRUE(!markers.isEmpty() && markers.back()->label().startsWith(QStringLiteral("未选 ")));
        for (QLegendMarker* marker : markers) {
            EXPECT_TRUE(marker->label().endsWith(QStringLiteral("%)"))) << marker->label().toStdString();
        }
        EXPECT_GE(legend->geometry().width(), legend->effectiveSizeHint(Qt::PreferredSize).width() - 0.5);
        EXPECT_GE(legend->geometry().height(), legend->effectiveSizeHint(Qt::PreferredSize).height() - 0.5);
        EXPECT_TRUE(window.chtResult->chart()->rect().contains(legend->geometry()));
        files.AnswerNext(png);
        window.ac_SavePictureExecute();
        modal.AnswerNext([&](QDialog& print) {
            auto* printer = dynamic_cast<QPrintDialog&>(print).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        });
        window.ac_PrintExecute();
        return int(QDialog::Accepted);
    });
    stats.lstQuestionDblClick();
    EXPECT_TRUE(shownTitles.front().startsWith(QStringLiteral("答题统计 - [")));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

TEST_F(StatsWindow, AnswerSheetOfAnAnonymousRespondent) {
    AddAnsweredTopic();
    auto& stats = Stats();
    Select(*stats.lstTopics, 0);
    stats.lstTopicsClick();
    Select(*stats.lstUser, 0);  // newest first: the anonymous one
    QString page;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        page = dynamic_cast<stats::TfrmUserStats&>(dialog).wbEvaluation->toPlainText();
        return int(QDialog::Accepted);
    });
    stats.lstUserDblClick();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("匿名 (10.0.0.1) - 期末测验"));
    EXPECT_NE(page.indexOf(QStringLiteral("结果")), -1);
}

}  // namespace
