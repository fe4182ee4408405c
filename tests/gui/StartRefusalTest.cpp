// The desktop program's refusals to start: each in the message box, on standard error and, where
// the folder allows, in its log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/desktop/StartRefusal.h"
#include "core/InstanceLock.h"
#include "core/LogFile.h"
#include "tests/support/TempProgramFolder.h"
#include "ui/SingleInstance.h"
#include "ui/testing/FakeMessageBox.h"

namespace {

// Every file in the log folder is appended. The error_code overload makes a missing log folder
// give empty text instead of throwing.
std::string LogText(const core::ProgramPaths& paths) {
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(paths.LogFolder(), error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

TEST(StartRefusal, NoSuchFolderIsSaidWithoutCreatingIt) {
    testsupport::TempProgramFolder parent;
    const core::ProgramPaths missing(parent.Folder() + "no-such-folder/");
    const auto refusal = app::FolderRefusal(missing);
    ASSERT_TRUE(refusal.has_value());
    ui::testing::TFakeMessageBox messages;
    std::ostringstream err;
    // A missing folder gives exit code 2. Both texts name the path without its trailing separator,
    // and the folder is not created by the refusal.
    EXPECT_EQ(app::Refuse(*refusal, missing, messages, err), 2);
    EXPECT_EQ(messages.LastText(), "程序文件夹 " + parent.Folder() + "no-such-folder 不存在。");
    EXPECT_EQ(err.str(), "questionnaire: there is no program folder " + parent.Folder() + "no-such-folder\n");
    EXPECT_FALSE(std::filesystem::exists(parent.Folder() + "no-such-folder"));

    // The fixture's own folder gets no refusal.
    EXPECT_FALSE(app::FolderRefusal(parent.Paths()).has_value()) << "a folder this user may use";
}

TEST(StartRefusal, AFolderTheServiceHoldsIsSaidInAllThreePlaces) {
    testsupport::TempProgramFolder folder;
    // The service holds the lock and has no hand-over channel.
    core::InstanceLock service(folder.Paths().LockFilePath());
    ASSERT_TRUE(service.TryAcquire());
    ui::TSingleInstance desktop(folder.Folder(), folder.Paths().LockFilePath());
    // With the lock held elsewhere, Acquire gives up after 200 and nothing is handed over, which
    // is the case FolderInUse describes.
    ASSERT_FALSE(desktop.Acquire(200));
    ASSERT_FALSE(desktop.HandedOver());

    ui::testing::TFakeMessageBox messages;
    std::ostringstream err;
    // A folder in use gives exit code 3; its text goes to the message box, to standard error and
    // into the log folder.
    EXPECT_EQ(app::Refuse(app::FolderInUse(folder.Paths()), folder.Paths(), messages, err), 3);
    EXPECT_NE(messages.LastText().find("正在使用程序文件夹 " + folder.Folder()), std::string::npos);
    EXPECT_NE(err.str().find("another questionnaire program (the service) runs on " + folder.Folder()),
              std::string::npos);
    EXPECT_NE(LogText(folder.Paths()).find("another questionnaire program (the service) runs on"),
              std::string::npos);
}

}  // namespace
