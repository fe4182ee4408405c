// Who may work on a program folder: its owner; root on another user's folder is refused with the
// runuser command to use, so no file only root can read lands in a service's folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/server/FolderAccess.h"
#include "tests/support/TempProgramFolder.h"

namespace {

TEST(FolderAccess, TheOwnerMayAndRootOnAnotherUsersFolderIsToldToUseRunuser) {
    testsupport::TempProgramFolder folder;
    EXPECT_FALSE(app::FolderAccessProblem(folder.Folder()).has_value()) << "the owner's own folder";
    EXPECT_FALSE(app::FolderAccessProblem(folder.Folder() + "missing/").has_value())
        << "a folder a command is about to create";
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the folder to another user";
    }
    // 65534: nobody on Debian.
    ASSERT_EQ(::chown(folder.Folder().c_str(), 65534, 65534), 0);
    const auto problem = app::FolderAccessProblem(folder.Folder());
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("belongs to nobody"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("sudo runuser -u nobody -- questionnaire-server"), std::string::npos) << *problem;
    ASSERT_EQ(::chown(folder.Folder().c_str(), 0, 0), 0);
}

}  // namespace
