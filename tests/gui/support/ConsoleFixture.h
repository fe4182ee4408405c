#pragma once
// A server console over a fresh database in a temporary program folder, with the fakes of the
// shared services, the service and the main window, and helpers that insert rows and files.

#include <gtest/gtest.h>

#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/ConsoleHost.h"
#include "console/FrmSettings.h"
#include "core/DatabaseHost.h"
#include "core/LogFile.h"
#include "tests/gui/support/FakeService.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempProgramFolder.h"
#include "ui/ProgramState.h"
#include "ui/WindowContext.h"
#include "ui/testing/FakeEditors.h"
#include "ui/testing/FakeFileDialogs.h"
#include "ui/testing/FakeMessageBox.h"
#include "ui/testing/FakeModalRunner.h"
#include "ui/testing/FakeProgressDialog.h"
#include "ui/testing/FakeSheetEditor.h"

class QTreeWidget;

namespace guitest {

class TFakeConsoleHost : public console::IConsoleHost {
public:
    void SetServiceIndicator(bool running) override { indicator = running; }
    void SetMainWindowEnabled(bool enabled) override {
        mainEnabled = enabled;
        if (!enabled) {
            ++disables;
        }
    }
    void CloseData() override { ++dataCloses; }
    void OpenData() override { ++dataOpens; }
    void EndProgram() override { ++endings; }

    bool indicator = false;
    bool mainEnabled = true;
    int disables = 0;
    int dataCloses = 0;
    int dataOpens = 0;
    int endings = 0;
};

// Runs pending events until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 2000);

class ConsoleFixture : public ::testing::Test {
protected:
    ConsoleFixture();
    ~ConsoleFixture() override;

    // Creates the console (after rows and settings were prepared) and loads its lists.
    console::TfrmSettings& Console(const core::ServiceConfig& config = {},
                                   std::vector<std::string> addresses = {"192.168.1.5", "10.0.0.2"});

    // What every window of these tests is given: the fixture's folder, database, fakes and clock.
    ui::TWindowContext WindowContext();

    std::int64_t AddQuestionnaire(const std::string& title, std::int64_t categoryId = 1,
                                  std::optional<std::int64_t> id = std::nullopt,
                                  const std::string& content = "",
                                  const std::string& createDate = "2013-01-05 09:03:07");
    std::int64_t AddTopic(std::int64_t questionnaireId, const std::string& title, int active = 1,
                          const std::string& note = "",
                          const std::string& createDate = "2013-01-05 09:03:07");
    std::int64_t AddCategory(std::int64_t parentId, const std::string& name);
    // A questionnaire with two parts and one question of each kind in the first part, for the windows
    // that show every control; returns the questionnaire's id and its last question's id.
    std::pair<std::int64_t, std::int64_t> AddSampleQuestionnaire(const std::string& title);
    void AddAttachment(const std::string& kind, const std::string& fileName);
    bool AttachmentFileExists(const std::string& kind, const std::string& fileName) const;
    std::int64_t Count(const std::string& sql);
    void Execute(const std::string& sql);

    // The texts of one column of a list, top to bottom.
    static std::vector<std::string> Column(QTreeWidget& list, int column);

    testsupport::TempProgramFolder folder;
    core::TLogFile log;
    core::TDatabaseHost database;
    TFakeService service;
    ui::TProgramState state;
    ui::testing::TFakeMessageBox messages;
    ui::testing::TFakeProgressDialog progress;
    ui::testing::TFakeFileDialogs files;
    ui::testing::TFakeModalRunner modal;
    ui::testing::TFakeSheetEditor sheets;
    ui::testing::TFakeEditors editors;
    TFakeConsoleHost host;
    testsupport::FakeClock clock{testsupport::FakeClock::Local(2013, 3, 5, 10, 0, 0)};
    std::unique_ptr<console::TfrmSettings> console;
};

}  // namespace guitest
