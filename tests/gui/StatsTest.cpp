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
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "core/marking/MarkStore.h"
#include "stats/FrmQuestionStats.h"
#include "stats/FrmStats.h"
#include "stats/FrmStatsIt.h"
#include "stats/FrmStatsUser.h"
#include "stats/FrmUserStats.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "tests/support/MarkingFixture.h"
#include "tests/support/StatsFixture.h"
#include "ui/PagedList.h"
#include "ui/testing/Find.h"

namespace {

using testsupport::MakeQuestion;
using testsupport::StatsSubmission;
using ui::testing::Find;

// Only the score and the answer are set; every other field keeps StatsSubmission's default.
StatsSubmission Submission(double score, const std::string& answer) {
    StatsSubmission submission;
    submission.score = score;
    submission.answer = answer;
    return submission;
}

class StatsWindow : public guitest::ConsoleFixture {
protected:
    stats::TfrmStats& Stats() {
        // The lambda reads server each time it is called, so a test can change the server state
        // after the form exists.
        form = std::make_unique<stats::TfrmStats>(WindowContext(), [this] { return server; });
        form->resize(1000, 700);
        // The form is shown before RefreshStatistics so its lists have real geometry, which the
        // screen comparison in ExpectRowsAsStored needs.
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
        // The user scores 100 and the anonymous join, user id 0, scores 60; the questionnaire
        // report later shows their average as 80, from (100 + 60) / 2.
        rows.AddSubmission(topicId, userId, Submission(100, "A,C`B"));
        anonymousJoin = rows.AddSubmission(topicId, 0, Submission(60, "A`A"));
    }

    // A child window builds its content and caption when shown.
    void Show(QDialog& dialog) {
        dialog.show();
        // The title is read after show, since a child window builds its caption when shown.
        shownTitles.push_back(dialog.windowTitle());
    }

    template <typename T>
    T& Get(const char* name) {
        return *Find<T>(form.get(), name);
    }
    QTreeWidget& List(const char* name) { return Get<QTreeWidget>(name); }

    // A row picked and clicked as the user does; double: double-clicked.
    void Click(const char* list, int row, bool twice = false) {
        QTreeWidget& widget = List(list);
        // Selection comes first so the handler of the emitted signal finds the row current and
        // selected, as after a real click.
        Select(widget, row);
        if (twice) {
            emit widget.itemDoubleClicked(widget.topLevelItem(row), 0);
        } else {
            emit widget.itemClicked(widget.topLevelItem(row), 0);
        }
    }

    // The menu as it opens: its entries by their texts, hidden ones left out.
    QStringList OpenMenu(const char* name) {
        QMenu& menu = Get<QMenu>(name);
        // Emitting aboutToShow lets the form set each entry's visibility as it does when the menu
        // opens for real.
        emit menu.aboutToShow();
        QStringList texts;
        for (QAction* entry : menu.actions()) {
            if (entry->isVisible()) {
                texts << entry->text();
            }
        }
        return texts;
    }

    QAction& Entry(const char* menu, const QString& text) {
        for (QAction* entry : Get<QMenu>(menu).actions()) {
            if (entry->text() == text) {
                return *entry;
            }
        }
        // Throwing stops the test at once with the missing text, where a null action would crash
        // it.
        throw std::logic_error("no entry " + text.toStdString());
    }

    // Each user row shows its own 序号 and name, and the screen shows the list as it now stands: no
    // id or row of an earlier page is left in the picture.
    void ExpectRowsAsStored(QTreeWidget& list) {
        for (int index = 0; index < list.topLevelItemCount(); ++index) {
            const QTreeWidgetItem& item = *list.topLevelItem(index);
            const std::int64_t id = ui::TPagedList::RowId(item);
            // Column 0 must show the row's stored id and column 1 that user's Username, read from
            // the database.
            EXPECT_EQ(item.text(0).toLongLong(), id);
            EXPECT_EQ(item.text(1).toStdString(), database.Db().Connection().GetTableString(
                                                      "SELECT Username FROM User WHERE UserID = ?", {id}));
        }
        // The screen may lag a moment behind (layouts and paints are queued), never for good.
        QWidget& viewport = *list.viewport();
        QWidget& window = *viewport.window();
        // The viewport's area as grabbed from the screen is compared with the viewport rendered
        // now. qWaitFor retries for up to 2000 ms until both match.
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
        // Both the current item and the selection are set, because handlers may read either one.
        list.setCurrentItem(list.topLevelItem(row));
        list.topLevelItem(row)->setSelected(true);
    }

    // The rows are written through the fixture's own connection, so the form reads them back from
    // the same database.
    testsupport::StatsRows rows{database.Db().Connection()};
    core::ServerState server{
        .address = "10.0.0.2", .port = "8080", .templateName = "Default", .running = false};
    std::unique_ptr<stats::TfrmStats> form;
    QStringList shownTitles;
    // These ids are filled in by AddAnsweredTopic and stay 0 in tests that do not call it.
    std::int64_t topicId = 0;
    std::int64_t questionId = 0;
    std::int64_t userId = 0;
    std::int64_t anonymousJoin = 0;
};

TEST_F(StatsWindow, ListsTopicsAndUsersAndLoadsDetailsOnClick) {
    AddAnsweredTopic();
    auto& stats = Stats();
    ASSERT_EQ(List("lstTopics").topLevelItemCount(), 1);
    EXPECT_EQ(Column(List("lstTopics"), 5), std::vector<std::string>{"期末测验"});
    // Column 6 counts the topic's two questions and column 7 shows the questionnaire's total of
    // 100.
    EXPECT_EQ(Column(List("lstTopics"), 6), std::vector<std::string>{"2"});
    EXPECT_EQ(Column(List("lstTopics"), 7), std::vector<std::string>{"100"});

    Click("lstTopics", 0);
    // Clicking a topic loads its questions and respondents; respondents are listed newest first,
    // so the anonymous join comes before zhang.
    EXPECT_EQ(Column(List("lstQuestion"), 3), (std::vector<std::string>{"4,2", "1,2,3"}));
    EXPECT_EQ(Column(List("lstUser"), 1), (std::vector<std::string>{"匿名", "zhang"}));
    EXPECT_TRUE(stats.isEnabled());

    // Clicking a user on the user tab lists the topics that user joined, the topic id in column 1
    // and the title in column 3.
    Click("lstUsers", 0);
    EXPECT_EQ(Column(List("lstJoinUser"), 1), std::vector<std::string>{std::to_string(topicId)});
    EXPECT_EQ(Column(List("lstJoinUser"), 3), std::vector<std::string>{"期末测验"});

    stats.RefreshStatistics();  // details are emptied until a row is clicked again
    EXPECT_EQ(List("lstQuestion").topLevelItemCount(), 0);
    EXPECT_EQ(List("lstJoinUser").topLevelItemCount(), 0);
}

// Shown again after a post or a mark elsewhere: the lists and the selected topic's details are read
// again, the selection kept.
TEST_F(StatsWindow, ShowingTheConsoleAgainReadsWhatChangedKeepingTheSelectedTopic) {
    AddAnsweredTopic();
    auto& stats = Stats();
    // The first ShowCurrentData only sets up the later comparison; the second one, after a new
    // join, must read the change.
    stats.ShowCurrentData();  // the first showing
    Click("lstTopics", 0);
    ASSERT_EQ(Column(List("lstUser"), 1), (std::vector<std::string>{"匿名", "zhang"}));

    const auto li = rows.AddUser("li");
    rows.AddSubmission(topicId, li, Submission(80, "A`B"));
    stats.ShowCurrentData();
    ASSERT_EQ(List("lstTopics").selectedItems().size(), 1);
    // li's join is the newest and comes first. The total counts the two users in the User table,
    // since the anonymous join is no user.
    EXPECT_EQ(Column(List("lstUser"), 1), (std::vector<std::string>{"li", "匿名", "zhang"}));
    EXPECT_EQ(Get<QLabel>("lblUsersTotal").text(), QStringLiteral("共 2 条"));
}

TEST_F(StatsWindow, PagesThirtyOneUsersAndSearchesWithBoundText) {
    // 31 users plus "o'brien%" make 32, which show as two pages: 30 rows on the first and 2 on the
    // last.
    for (int i = 1; i <= 31; ++i) {
        rows.AddUser("user" + std::to_string(i));
    }
    rows.AddUser("o'brien%");
    Stats();
    Get<QTabWidget>("pcPanel").setCurrentIndex(1);
    EXPECT_EQ(Get<QLabel>("lblUsersTotal").text(), QStringLiteral("共 32 条"));
    EXPECT_EQ(Get<QComboBox>("selUsersPageNum").count(), 2);
    // Scrolled to the bottom of page 1 first: the next pages must not keep any of its picture.
    List("lstUsers").scrollToBottom();
    ExpectRowsAsStored(List("lstUsers"));
    // LastAction jumps to the last page, which holds the remaining 2 rows.
    Get<ui::TPagedList>("users").LastAction()->trigger();
    EXPECT_EQ(List("lstUsers").topLevelItemCount(), 2);
    ExpectRowsAsStored(List("lstUsers"));

    // The quote and the percent sign must neither break the query nor act as a wildcard; only the
    // literal "o'b" matches.
    Get<QLineEdit>("txtUsersTitle").setText(QStringLiteral("o'b"));
    Get<QAction>("ac_UsersFind").trigger();
    EXPECT_EQ(Column(List("lstUsers"), 1), std::vector<std::string>{"o'brien%"});
    ExpectRowsAsStored(List("lstUsers"));
    Get<QLineEdit>("txtUsersTitle")
        .setText(QStringLiteral("user_1"));  // "_" stands for one character: 11, 21, 31
    Get<QAction>("ac_UsersFind").trigger();
    EXPECT_EQ(Get<QLabel>("lblUsersTotal").text(), QStringLiteral("共 3 条"));
    ExpectRowsAsStored(List("lstUsers"));
}

TEST_F(StatsWindow, FilterAndSearchReplaceEachOther) {
    const auto questionnaire = rows.AddQuestionnaire(0);
    rows.AddTopic(questionnaire, "上线甲", 1);
    rows.AddTopic(questionnaire, "下线乙", 0);
    rows.AddTopic(questionnaire, "上线丙", 1);
    Stats();
    EXPECT_EQ(Get<QLabel>("lblTopicTotal").text(), QStringLiteral("共 3 条"));
    Get<QLineEdit>("txtTopicTitle").setText(QStringLiteral("乙"));
    Get<QAction>("ac_TopicFind").trigger();
    EXPECT_EQ(Column(List("lstTopics"), 5), std::vector<std::string>{"下线乙"});
    Get<QComboBox>("selFilterTopics").setCurrentIndex(1);  // "上线问卷" ignores the search box
    // activated is emitted only by a user's choice, not by setCurrentIndex, so the test emits it
    // by hand.
    emit Get<QComboBox>("selFilterTopics").activated(1);
    EXPECT_EQ(Get<QLabel>("lblTopicTotal").text(), QStringLiteral("共 2 条"));
}

TEST_F(StatsWindow, MenusFollowTheSelectionAndOpenTheSheets) {
    AddAnsweredTopic();
    Stats();
    // With nothing selected each menu shows a single entry.
    EXPECT_EQ(OpenMenu("mnuStats"), QStringList{QStringLiteral("服务器统计")});
    EXPECT_EQ(OpenMenu("mnuStatsUser"), QStringList{QStringLiteral("用户统计")});

    int serverRows = 0;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        auto* sheet = Find<QTableWidget>(&dialog, "grdSheet");
        serverRows = sheet->rowCount();
        // The server is not running here, so the first value of the server sheet ends with the
        // closed wording.
        EXPECT_TRUE(sheet->item(0, 1)->text().endsWith(QStringLiteral("】已关闭")));
        // ac_Edit hands the shown sheet to the sheet editor, which records it in sheets.requests
        // with its title, its 7 rows and a label column.
        Find<QAction>(&dialog, "ac_Edit")->trigger();
        return int(QDialog::Accepted);
    });
    Get<QAction>("ac_StatsIt").trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("服务器统计"));
    EXPECT_EQ(serverRows, 7);
    ASSERT_EQ(sheets.requests.size(), 1u);
    EXPECT_EQ(sheets.requests[0].title, "服务器统计");
    EXPECT_EQ(sheets.requests[0].sheet.RowCount(), 7u);
    EXPECT_TRUE(sheets.requests[0].labelColumn);

    // With a topic and a user selected, the topic menu grows to six entries and the user menu to
    // two.
    Select(List("lstTopics"), 0);
    Select(List("lstUsers"), 0);
    EXPECT_EQ(OpenMenu("mnuStats"), (QStringList{QStringLiteral("问卷统计"), QStringLiteral("服务器统计"),
                                                 QStringLiteral("统计报告"), QStringLiteral("用户报告"),
                                                 QStringLiteral("成绩表格"), QStringLiteral("各题得分")}))
        << "服务器统计 stays reachable while a topic is selected";
    // The menus also hang on buttons of the lists' bars.
    EXPECT_EQ(Get<QToolButton>("btnStats").menu(), &Get<QMenu>("mnuStats"));
    EXPECT_EQ(Get<QToolButton>("btnStatsUser").menu(), &Get<QMenu>("mnuStatsUser"));
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        return int(QDialog::Accepted);
    });
    Get<QAction>("ac_ServerStats").trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("服务器统计"));
    EXPECT_EQ(OpenMenu("mnuStatsUser"),
              (QStringList{QStringLiteral("用户资料"), QStringLiteral("统计报告")}));
    QString average;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        // Row 6 of the questionnaire report holds the scores: average 80 from (100 + 60) / 2,
        // highest 100, lowest 60, and one full score.
        average = Find<QTableWidget>(&dialog, "grdSheet")->item(6, 1)->text();
        return int(QDialog::Accepted);
    });
    Get<QAction>("ac_StatsIt").trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("问卷统计"));
    EXPECT_TRUE(average.startsWith(QStringLiteral(" 平均分【80】最高分【100】最低分【60】满分人数【1】")))
        << average.toStdString();
}

TEST_F(StatsWindow, ReportEntriesOpenTheirReportsInTheSheetEditor) {
    AddAnsweredTopic();
    Stats();
    Select(List("lstTopics"), 0);
    Select(List("lstUsers"), 0);
    // These entries open no modal dialog; each one passes its report straight to the sheet editor,
    // so five requests follow in this order.
    for (const char* text : {"统计报告", "用户报告", "成绩表格", "各题得分"}) {
        Entry("mnuStats", QString::fromUtf8(text)).trigger();
    }
    Entry("mnuStatsUser", QStringLiteral("统计报告")).trigger();
    std::vector<std::string> titles;
    for (const auto& request : sheets.requests) {
        titles.push_back(request.title);
        EXPECT_GT(request.sheet.RowCount(), 1u) << request.title;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"统计报告", "用户报告", "成绩表格", "各题得分", "统计报告"}));
    // The respondents' report names the registered user; the user's report is the user's.
    const auto names = [&](std::size_t request, const std::string& text) {
        for (const auto& row : sheets.requests.at(request).sheet.Rows()) {
            for (const auto& cell : row) {
                if (cell.find(text) != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    };
    // Request 1 is the respondents' report and must name zhang; request 4 is the selected user's
    // own report.
    EXPECT_TRUE(names(1, "zhang"));
    EXPECT_TRUE(names(4, "用户名【zhang】"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StatsWindow, UserSheetsOpenForAllUsersAndForTheSelectedOne) {
    AddAnsweredTopic();
    Stats();
    QString first;
    // With no user selected, ac_StatsUser opens the summary of all users: one user, male, at 100%.
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        first = Find<QTableWidget>(&dialog, "grdSheet")->item(0, 1)->text();
        return int(QDialog::Accepted);
    });
    Get<QAction>("ac_StatsUser").trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("用户统计"));
    EXPECT_EQ(first, QStringLiteral(" 共【1】人，男【1】人占【100%】，女【0】人占【0%】"));

    // With a user selected, the same action opens that user's profile instead.
    Select(List("lstUsers"), 0);
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        return int(QDialog::Accepted);
    });
    Get<QAction>("ac_StatsUser").trigger();
    EXPECT_EQ(shownTitles.back(), QStringLiteral("用户资料"));
}

TEST_F(StatsWindow, TopicEditOpensTheEditorForEditingAndShowsTheSavedRow) {
    AddAnsweredTopic();
    Stats();
    Select(List("lstTopics"), 0);
    const QString questionCount = List("lstTopics").topLevelItem(0)->text(6);
    // listsStale is cleared so the test sees whether the edit marks the lists for reloading.
    state.listsStale = false;
    // Left without saving: nothing changes.
    emit List("lstTopics").itemDoubleClicked(List("lstTopics").topLevelItem(0), 0);
    EXPECT_FALSE(state.listsStale);
    // This answer writes new values for the topic and returns its id, as a saved edit does.
    editors.AnswerNext([&]() -> std::optional<std::int64_t> {
        database.Db().Connection().Execute(
            "UPDATE Topic SET Title = '期中测验', Active = 0, CanRepost = 1, "
            "CreateDate = '2031-02-03 04:05:06' WHERE TopicID = ?",
            {topicId});
        return topicId;
    });
    emit List("lstTopics").itemDoubleClicked(List("lstTopics").topLevelItem(0), 0);
    ASSERT_EQ(editors.calls.size(), 2u);
    for (const auto& call : editors.calls) {
        EXPECT_EQ(call.entry, "EditTopic");
        EXPECT_EQ(call.id, topicId);
    }
    // The row is redrawn in place from the stored values: the new title, Active shown as no,
    // CanRepost as yes, and only the date part of CreateDate. The question count is kept and the
    // lists are marked stale.
    QTreeWidgetItem* row = List("lstTopics").topLevelItem(0);
    EXPECT_EQ(row->text(5), QStringLiteral("期中测验"));
    EXPECT_EQ(row->text(1), QStringLiteral("否"));
    EXPECT_EQ(row->text(3), QStringLiteral("是"));
    EXPECT_EQ(row->text(8), QStringLiteral("2031-02-03"));
    EXPECT_EQ(row->text(6), questionCount);
    EXPECT_TRUE(state.listsStale);
}

TEST_F(StatsWindow, QuestionStatisticsDrawsChartsAndSavesAndPrintsThem) {
    AddAnsweredTopic();
    Stats();
    Click("lstTopics", 0);
    const std::string png = folder.Folder() + "charts.png";
    const std::string pdf = folder.Folder() + "charts.pdf";
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        const auto& statistics = dynamic_cast<stats::TfrmQuestionStats&>(dialog).Statistics();
        EXPECT_EQ(statistics.bars.size(), 3u);
        // The two slices beyond the second are filled in by the existing comment's list; the check
        // is that exactly four are present.
        EXPECT_EQ(statistics.slices.size(), 4u);  // 正确, 漏选, 错误, 未选
        EXPECT_NE(Find<QTextBrowser>(&dialog, "wbChoice")->toPlainText().indexOf(QStringLiteral("☑")), -1);
        // Every class of the pie reads whole, with its count and percentage, 未选 too.
        QCoreApplication::processEvents();
        QLegend* legend = Find<QChartView>(&dialog, "chtResult")->chart()->legend();
        const auto markers = legend->markers();
        EXPECT_EQ(markers.size(), 4);
        EXPECT_TRUE(!markers.isEmpty() && markers.back()->label().startsWith(QStringLiteral("未选 ")));
        for (QLegendMarker* marker : markers) {
            EXPECT_TRUE(marker->label().endsWith(QStringLiteral("%)"))) << marker->label().toStdString();
        }
        // The legend must be given at least its preferred size, within half a pixel, and lie
        // inside the chart, so no label is cut off.
        EXPECT_GE(legend->geometry().width(), legend->effectiveSizeHint(Qt::PreferredSize).width() - 0.5);
        EXPECT_GE(legend->geometry().height(), legend->effectiveSizeHint(Qt::PreferredSize).height() - 0.5);
        EXPECT_TRUE(Find<QChartView>(&dialog, "chtResult")->chart()->rect().contains(legend->geometry()));
        files.AnswerNext(png);
        Find<QAction>(&dialog, "ac_SavePicture")->trigger();
        // This answer is queued while the outer dialog is open, so it is the next one taken, by
        // the print dialog that ac_Print opens.
        modal.AnswerNext([&](QDialog& print) {
            auto* printer = dynamic_cast<QPrintDialog&>(print).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf));
            return int(QDialog::Accepted);
        });
        Find<QAction>(&dialog, "ac_Print")->trigger();
        return int(QDialog::Accepted);
    });
    // Double-clicking the first question opens its statistics, and everything queued above runs
    // inside that dialog.
    Click("lstQuestion", 0, true);
    EXPECT_TRUE(shownTitles.front().startsWith(QStringLiteral("答题统计 - [")));
    // More than 1000 bytes shows the chart was really drawn into both files, and both must be
    // readable and writable by their owner only.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    for (const std::string& file : {png, pdf}) {
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << file;
    }
}

// After an essay was marked, the console's answer sheet and question statistics count the mark as
// the respondent's page and the reports do.
TEST_F(StatsWindow, HandMarksCountInTheAnswerSheetAndTheEssayChart) {
    const auto marks = testsupport::AddMarkingRows(database.Db().Connection());
    core::marking::MarkStore store(database.Db().Connection());
    // The essay mark of 4.5 is stored for alice's evaluation before the console opens, so the
    // lists and pages read it from the start.
    ASSERT_EQ(store.SaveMark(marks.aliceEval, marks.essayId, "4.5", "", 0).outcome,
              core::marking::MarkOutcome::Saved);
    Stats();
    Click("lstTopics", 0);
    ASSERT_EQ(Column(List("lstUser"), 1), (std::vector<std::string>{"匿名", "alice"}));
    QString page;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        page = Find<QTextBrowser>(&dialog, "wbEvaluation")->toPlainText();
        return int(QDialog::Accepted);
    });
    Click("lstUser", 1, true);
    // The answer sheet's total and its line for question 2 include the hand mark.
    EXPECT_NE(page.indexOf(QStringLiteral("现在得分：6.5")), -1) << page.toStdString();
    EXPECT_NE(page.indexOf(QStringLiteral("第 2 题：4.5 分")), -1);

    QStringList legend;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        QCoreApplication::processEvents();
        for (QLegendMarker* marker : Find<QChartView>(&dialog, "chtResult")->chart()->legend()->markers()) {
            legend << marker->label();
        }
        return int(QDialog::Accepted);
    });
    Click("lstQuestion", 1, true);  // the first essay: both answered, alice's marked
    // The essay's pie has three classes: one answer marked, one waiting to be marked, and none
    // left unanswered.
    ASSERT_EQ(legend.size(), 3);
    EXPECT_TRUE(legend[0].startsWith(QStringLiteral("已批改 1"))) << legend[0].toStdString();
    EXPECT_TRUE(legend[1].startsWith(QStringLiteral("待批改 1"))) << legend[1].toStdString();
    EXPECT_TRUE(legend[2].startsWith(QStringLiteral("未答 0"))) << legend[2].toStdString();
}

TEST_F(StatsWindow, AnswerSheetOfAnAnonymousRespondent) {
    AddAnsweredTopic();
    Stats();
    Click("lstTopics", 0);
    QString page;
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        page = Find<QTextBrowser>(&dialog, "wbEvaluation")->toPlainText();
        return int(QDialog::Accepted);
    });
    Click("lstUser", 0, true);  // newest first: the anonymous one
    // The anonymous respondent's caption names the address the join came from and the topic.
    EXPECT_EQ(shownTitles.back(), QStringLiteral("匿名 (10.0.0.1) - 期末测验"));
    EXPECT_NE(page.indexOf(QStringLiteral("结果")), -1);
}

TEST_F(StatsWindow, AnswerSheetPrintsAndExportsAPrivatePdf) {
    AddAnsweredTopic();
    Stats();
    Click("lstTopics", 0);
    const std::string exported = folder.Folder() + "sheet";
    const std::string printed = folder.Folder() + "printed.pdf";
    modal.AnswerNext([&](QDialog& dialog) {
        Show(dialog);
        // The export path has no ending, so ".pdf" is added, which the check below relies on.
        files.AnswerNext(exported);
        Find<QPushButton>(&dialog, "btnExportPdf")->click();
        // This print answer is queued inside the outer answer, so btnPrint's dialog takes it.
        modal.AnswerNext([&](QDialog& print) {
            auto* printer = dynamic_cast<QPrintDialog&>(print).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(printed));
            return int(QDialog::Accepted);
        });
        Find<QPushButton>(&dialog, "btnPrint")->click();
        return int(QDialog::Accepted);
    });
    Click("lstUser", 0, true);
    // Both files must exist, start with the PDF signature and be readable and writable by their
    // owner only.
    for (const std::string& file : {exported + ".pdf", printed}) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        std::ifstream in(file, std::ios::binary);
        std::string start(5, '\0');
        in.read(start.data(), 5);
        EXPECT_EQ(start, "%PDF-");
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // Neither the export nor the print may show a message.
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
