// The service settings and the start and stop of the service from the console.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "console/ServiceSettings.h"
#include "tests/gui/support/ConsoleFixture.h"
#include "ui/PagedList.h"
#include "ui/testing/Find.h"

using guitest::ConsoleFixture;

using ui::testing::Find;

namespace {

// What the running service is bound to, and the maintenance that moves the file under it.
std::vector<QWidget*> ServiceControls(console::TfrmSettings& form) {
    return {Find<QComboBox>(&form, "selIP"), Find<QLineEdit>(&form, "txtPort"),
            Find<QComboBox>(&form, "selTemplate"), Find<QCheckBox>(&form, "chkRegistration"),
            Find<QToolButton>(&form, "btnQuick")};
}

TEST_F(ConsoleFixture, StartAndStopToggleTheControls) {
    auto& form = Console({"10.0.0.2", 8080, "Default", false, "", "", ""});
    auto* btnService = Find<QToolButton>(&form, "btnService");
    // The console starts out stopped, so this first ac_ServiceExecute starts the service; the
    // action toggles on state.serviceRunning, and the second call below stops it.
    form.ac_ServiceExecute();

    EXPECT_EQ(service.starts, 1);
    EXPECT_EQ(service.ip, "10.0.0.2");
    EXPECT_EQ(service.port, 8080);
    // A single start sets the template once and clears the home page once; a repeated start within
    // one call would show up here as 2.
    EXPECT_EQ(service.templateSets, 1);
    EXPECT_EQ(service.homePageClears, 1);
    EXPECT_TRUE(state.serviceRunning);
    EXPECT_EQ(state.guestNavigation, "guest-navigation");
    EXPECT_EQ(state.userNavigation, "user-navigation");
    EXPECT_TRUE(host.indicator);
    // The action's text names the opposite step: the stop wording while serving, and the start
    // wording again once stopped.
    EXPECT_EQ(Find<QAction>(&form, "ac_Service")->text().toStdString(), "停止服务");
    // Every control that ServiceControls returns must be disabled and carry the same
    // running-service tool tip; the object name in the failure output tells which one broke.
    for (QWidget* control : ServiceControls(form)) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_EQ(control->toolTip().toStdString(), "服务运行时不能修改（请先停止服务）")
            << control->objectName().toStdString();
    }
    // startsWith, because the hint label may carry more text after the sentence it shares with the
    // tool tips.
    EXPECT_TRUE(
        Find<QLabel>(&form, "lblServiceHint")->text().startsWith("服务运行时不能修改（请先停止服务）"));
    // The topic and questionnaire panels are not among ServiceControls; they stay enabled so the
    // content can be edited while serving, which the next test uses.
    for (const char* list : {"pnlTopic", "pnlQuestionnaire"}) {
        EXPECT_TRUE(Find<QWidget>(&form, list)->isEnabled()) << list << " stays usable while serving";
    }
    EXPECT_FALSE(btnService->isEnabled()) << "paused right after a start";
    // WaitUntil polls until the pause ends. The stop goes through ac_ServiceExecute, so the button
    // only has to be usable again, not clicked.
    EXPECT_TRUE(guitest::WaitUntil([&] { return btnService->isEnabled(); }));

    form.ac_ServiceExecute();
    EXPECT_EQ(service.stops, 1);
    EXPECT_FALSE(state.serviceRunning);
    EXPECT_FALSE(host.indicator);
    EXPECT_EQ(Find<QAction>(&form, "ac_Service")->text().toStdString(), "开始服务");
    for (QWidget* control : ServiceControls(form)) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        // Only inequality here, since each control gets back its own tool tip; chkRegistration's
        // exact text is checked next.
        EXPECT_NE(control->toolTip().toStdString(), "服务运行时不能修改（请先停止服务）");
    }
    EXPECT_EQ(Find<QCheckBox>(&form, "chkRegistration")->toolTip().toStdString(),
              "答卷人可以自己注册账号；关闭时只有管理员建立的用户能登录")
        << "its own tool tip is back";
    // A stop pauses btnService too, and that pause also ends.
    EXPECT_TRUE(guitest::WaitUntil([&] { return btnService->isEnabled(); }));
    // Neither the start nor the stop may put up a message box.
    EXPECT_TRUE(messages.shown.empty());
}

// While serving, the lists, the editors, publishing, activation and deletion work, and each change
// wakes the live site at once.
TEST_F(ConsoleFixture, WhileServingTheListsEditPublishActivateAndDelete) {
    // The rows are written before Console() builds the form, so the lists open with one
    // questionnaire and its old topic.
    const auto questionnaire = AddQuestionnaire("问卷");
    const auto topic = AddTopic(questionnaire, "旧话题");
    auto& form = Console();
    form.ac_ServiceExecute();
    ASSERT_TRUE(state.serviceRunning);

    auto* lstQuestionnaire = Find<QTreeWidget>(&form, "lstQuestionnaire");
    auto* lstTopics = Find<QTreeWidget>(&form, "lstTopics");
    ASSERT_TRUE(lstQuestionnaire->isEnabled() && lstQuestionnaire->isVisibleTo(&form));
    lstQuestionnaire->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(Find<QPushButton>(&form, "btnToTopic")->isEnabled());
    // The queued answer runs when btnToTopic opens the editor: it adds a topic and returns its id,
    // as a saved edit does, so the list must show it.
    editors.AnswerNext([&]() -> std::optional<std::int64_t> { return AddTopic(questionnaire, "新话题"); });
    Find<QPushButton>(&form, "btnToTopic")->click();
    // Column 5 holds the title; the new topic comes first. The single content change so far counts
    // the wake-up for the added topic.
    EXPECT_EQ(Column(*lstTopics, 5), (std::vector<std::string>{"新话题", "旧话题"}));
    EXPECT_EQ(service.contentChanges, 1);

    QTreeWidgetItem* old = lstTopics->topLevelItem(1);
    // A click at the centre of the row's check box, from TPagedList::CheckBoxRect, toggles the old
    // topic's Active flag in the database.
    QTest::mouseClick(lstTopics->viewport(), Qt::LeftButton, {},
                      ui::TPagedList::CheckBoxRect(*lstTopics, *old).center());
    // The query returns the Active value of that one row, not a row count, so 0 means deactivated.
    EXPECT_EQ(Count("SELECT Active FROM Topic WHERE TopicID = " + std::to_string(topic)), 0);

    // The selection is cleared first so that only the old topic is selected when the delete button
    // acts.
    lstTopics->clearSelection();
    lstTopics->topLevelItem(1)->setSelected(true);
    // True answers the confirmation the delete button asks for; without it the row would stay.
    messages.AnswerNext(true);
    Find<QPushButton>(&form, "btnTopicDelete")->click();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Topic WHERE TopicID = " + std::to_string(topic)), 0);
    // The deletion wakes the live site a second time, and the service keeps running through all of
    // it.
    EXPECT_EQ(service.contentChanges, 2);
    EXPECT_TRUE(state.serviceRunning);
    // The service is stopped again before the test ends.
    form.ac_ServiceExecute();
}

TEST_F(ConsoleFixture, PortOutsideTheRangeIsRefusedAndTheButtonStaysUsable) {
    auto& form = Console();
    // Empty text, zero and anything above 65535 are refused with the range message. btnService and
    // selIP stay enabled, so a refused start neither pauses the button nor locks the settings.
    for (const char* text : {"", "0", "65536", "99999"}) {
        Find<QLineEdit>(&form, "txtPort")->setText(text);
        form.ac_ServiceExecute();
        EXPECT_EQ(messages.LastText(), "端口必须是 1 到 65535 之间的数字。") << text;
        EXPECT_TRUE(Find<QToolButton>(&form, "btnService")->isEnabled()) << text;
        EXPECT_TRUE(Find<QComboBox>(&form, "selIP")->isEnabled()) << text;
    }
    // None of the four texts reaches the fake service.
    EXPECT_EQ(service.starts, 0);
    // The upper bound itself is accepted and passed on as the port.
    Find<QLineEdit>(&form, "txtPort")->setText("65535");
    form.ac_ServiceExecute();
    EXPECT_EQ(service.port, 65535);
}

TEST_F(ConsoleFixture, FailedStartShowsTheMessageAndEndsTheProgram) {
    // The fake service fails its start. The console then shows an Error message and ends the
    // program exactly once, and the state stays stopped.
    service.startSucceeds = false;
    auto& form = Console();
    form.ac_ServiceExecute();
    EXPECT_EQ(messages.LastText(), "问卷服务器启动失败，请检查网络设置后重启程序。");
    EXPECT_EQ(messages.shown.back().kind, core::MessageKind::Error);
    EXPECT_EQ(host.endings, 1);
    EXPECT_FALSE(state.serviceRunning);
}

TEST_F(ConsoleFixture, WithoutAnOpenDatabaseTheServiceDoesNotStartAndTheProgramGoesOn) {
    auto& form = Console();
    // The database is closed after the form is built, so only the start itself finds it missing.
    database.Close();
    form.ac_ServiceExecute();
    EXPECT_EQ(messages.LastText(),
              "没有打开的测验数据库，问卷服务器不能启动。请先用“还原数据库”还原一个备份。");
    EXPECT_EQ(service.starts, 0);
    // Unlike a failed start, this refusal does not end the program, and both the action and
    // btnQuick stay usable.
    EXPECT_EQ(host.endings, 0);
    EXPECT_TRUE(Find<QAction>(&form, "ac_Service")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(&form, "btnQuick")->isEnabled())
        << "maintenance stays reachable to restore a backup";
}

TEST_F(ConsoleFixture, AFailedStopIsReportedAndTheConsoleReturnsToStopped) {
    auto& form = Console();
    form.ac_ServiceExecute();
    ASSERT_TRUE(state.serviceRunning);
    // After a good start only the stop is made to fail. The failure message is shown, yet the
    // console still returns to stopped with its settings enabled.
    service.stopSucceeds = false;
    form.ac_ServiceExecute();
    EXPECT_EQ(messages.LastText(), "问卷服务器停止失败。");
    EXPECT_FALSE(state.serviceRunning);
    EXPECT_TRUE(Find<QComboBox>(&form, "selIP")->isEnabled());
}

TEST_F(ConsoleFixture, AnInvalidAddressFallsBackToTheFirstEntry) {
    auto& form = Console({"10.0.0.2", 80, "", false, "", "", ""});
    auto* selIP = Find<QComboBox>(&form, "selIP");
    EXPECT_EQ(selIP->currentText().toStdString(), "10.0.0.2");
    for (const char* typed : {"0.1.2.3", "1.2.3", "1.2.3.256"}) {
        selIP->setEditText(typed);
        form.selIPExit();
        EXPECT_EQ(selIP->currentText().toStdString(), "192.168.1.5") << typed;
    }
    // Starting without leaving the box applies the same fallback, so the service is bound to the
    // first entry.
    selIP->setEditText("1.2.3");
    form.ac_ServiceExecute();
    EXPECT_EQ(service.ip, "192.168.1.5");
}

TEST_F(ConsoleFixture, AddressAndPortBoxesTakeOnlyTheirKeys) {
    auto& form = Console();
    auto* selIP = Find<QComboBox>(&form, "selIP");
    auto* txtPort = Find<QLineEdit>(&form, "txtPort");
    selIP->setEditText("");
    QTest::keyClicks(selIP->lineEdit(), "1a0.-0 .0x.1");
    EXPECT_EQ(selIP->currentText().toStdString(), "10.0.0.1");
    txtPort->clear();
    QTest::keyClicks(txtPort, "8x0 8");
    EXPECT_EQ(txtPort->text().toStdString(), "808");
    QTest::keyClick(txtPort, Qt::Key_Backspace);
    EXPECT_EQ(txtPort->text().toStdString(), "80");

    // setText goes through the same digit filter as typing, so pasted text is cleaned as well.
    txtPort->setText("8a0b8");
    EXPECT_EQ(txtPort->text().toStdString(), "808") << "pasted text keeps its digits";
    // Leaving an empty port box puts 80 back, the same default PortTextOnLeave gives.
    txtPort->setText("");
    form.txtPortExit();
    EXPECT_EQ(txtPort->text().toStdString(), "80");
}

TEST_F(ConsoleFixture, SelfRegistrationFollowsTheSettingAndTheCheckBox) {
    auto& off = Console({"10.0.0.2", 8080, "Default", false, "", "", ""});
    // The fourth settings field is false here, so the box starts unchecked and the first start
    // passes registration as not allowed.
    EXPECT_FALSE(Find<QCheckBox>(&off, "chkRegistration")->isChecked()) << "off unless Config.ini allows it";
    off.ac_ServiceExecute();
    EXPECT_FALSE(service.registrationAllowed);
    // The test waits out the start pause before stopping. The box is then ticked while stopped,
    // since serving disables chkRegistration, and the next start passes the new value.
    ASSERT_TRUE(guitest::WaitUntil([&] { return Find<QToolButton>(&off, "btnService")->isEnabled(); }));
    off.ac_ServiceExecute();
    Find<QCheckBox>(&off, "chkRegistration")->click();
    EXPECT_TRUE(off.RegistrationAllowed());
    ASSERT_TRUE(guitest::WaitUntil([&] { return Find<QToolButton>(&off, "btnService")->isEnabled(); }));
    off.ac_ServiceExecute();
    EXPECT_TRUE(service.registrationAllowed);
}

TEST_F(ConsoleFixture, SettingsAreRestoredOnlyWhenTheyMatchAnEntry) {
    auto& form = Console({"172.16.0.9", 8081, "Other", false, "", "", ""});
    EXPECT_EQ(Find<QComboBox>(&form, "selIP")->currentText().toStdString(), "192.168.1.5");
    EXPECT_EQ(Find<QLineEdit>(&form, "txtPort")->text().toStdString(), "8081");
    EXPECT_EQ(Find<QComboBox>(&form, "selTemplate")->currentText().toStdString(), "Default");
}

TEST_F(ConsoleFixture, WithoutAnyAddressTheLoopbackIsOffered) {
    // With empty arguments the address list holds only the loopback entry and the port box shows
    // 80.
    auto& form = Console({}, {});
    EXPECT_EQ(Find<QComboBox>(&form, "selIP")->count(), 1);
    EXPECT_EQ(Find<QComboBox>(&form, "selIP")->currentText().toStdString(), "127.0.0.1");
    EXPECT_EQ(Find<QLineEdit>(&form, "txtPort")->text().toStdString(), "80");
}

TEST(ServiceSettings, PortRulesTableOfCases) {
    struct Case {
        const char* text;
        std::optional<int> port;
    };
    // Leading zeros are dropped ("00080" gives 80, "0000000443" gives 443). Zero, 65536, empty
    // text, an inner space and six digits all give nullopt.
    for (const Case& c : {Case{"80", 80}, Case{"1", 1}, Case{"65535", 65535}, Case{"00080", 80},
                          Case{"0000000443", 443}, Case{"0", std::nullopt}, Case{"65536", std::nullopt},
                          Case{"", std::nullopt}, Case{"8 0", std::nullopt}, Case{"123456", std::nullopt}}) {
        EXPECT_EQ(console::PortFromText(c.text), c.port) << c.text;
    }
    EXPECT_EQ(console::DigitsOnly("8a0b8"), "808");
    EXPECT_EQ(console::PortTextOnLeave("  "), "80");
    // AddressIndex matches case-sensitively and gives 0 when nothing matches: "B" finds no "b", so
    // the first entry is chosen.
    EXPECT_EQ(console::AddressIndex({"a", "b"}, "b"), 1);
    EXPECT_EQ(console::AddressIndex({"a", "b"}, "B"), 0);
}

}  // namespace
