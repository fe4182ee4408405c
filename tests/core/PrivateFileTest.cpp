// Tests of the output files: private, complete or absent, and never written through a symlink.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/PrivateFile.h"
#include "core/sheet/WorkbookFile.h"
#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;

unsigned Mode(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

// The ways a target can be planted, each with the writers that produce output files.
TEST(PrivateFile, IsCreatedForItsOwnerOnlyAndReplacesPlantedSymlinks) {
    struct Writer {
        const char* name;
        const char* ending;
        void (*write)(const std::string& path);
    };
    const Writer writers[] = {
        {"bytes", ".json",
         [](const std::string& path) { core::WritePrivateFile(path, "{\"format\": 1}\n"); }},
        {"csv", ".csv",
         [](const std::string& path) {
             core::WriteWorkbook(core::Sheet({{"张三", "90"}, {"李四", "80"}}), path);
         }},
        {"xlsx", ".xlsx",
         [](const std::string& path) {
             core::WriteWorkbook(core::Sheet({{"张三", "90"}, {"李四", "80"}}), path);
         }},
    };
    const mode_t oldMask = ::umask(022);
    for (const Writer& writer : writers) {
        testsupport::TempProgramFolder folder;
        const std::string out = folder.Folder() + "out" + writer.ending;
        const std::string victim = folder.Folder() + "victim.txt";
        const std::string dangling = folder.Folder() + "created-by-the-link.txt";
        folder.WriteFile("victim.txt", "keep me");

        // Plain target, then over an existing file of mode 0644.
        writer.write(out);
        EXPECT_EQ(Mode(out), 0600u) << writer.name;
        ::chmod(out.c_str(), 0644);
        writer.write(out);
        EXPECT_EQ(Mode(out), 0600u) << writer.name;

        // A symlink at the target, to a file and dangling: the link is replaced, nothing else changes.
        for (const std::string& linked : {victim, dangling}) {
            fs::remove(out);
            fs::create_symlink(linked, out);
            writer.write(out);
            EXPECT_FALSE(fs::is_symlink(out)) << writer.name << " " << linked;
            EXPECT_EQ(Mode(out), 0600u) << writer.name;
        }
        // A symlink planted where a careless writer puts its temporary file.
        fs::create_symlink(victim, out + ".part");
        fs::create_symlink(victim, out + ".tmp");
        writer.write(out);
        EXPECT_EQ(folder.ReadFile("victim.txt"), "keep me") << writer.name;
        EXPECT_FALSE(fs::exists(dangling)) << writer.name;
        // Nothing of the writer's is left beside the target.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Folder())) {
            ++entries;
        }
        EXPECT_EQ(entries, 4u) << writer.name;  // out, victim, the two planted links
    }
    ::umask(oldMask);
}

TEST(PrivateFile, AFailedWriteThrowsAndLeavesNothing) {
    testsupport::TempProgramFolder folder;
    const std::string longName = folder.Folder() + std::string(300, 'x') + ".json";
    EXPECT_THROW(core::WritePrivateFile(longName, "x"), core::PrivateFileError);
    EXPECT_THROW(core::WritePrivateFile(folder.Folder() + "no/such/folder/out.json", "x"),
                 core::PrivateFileError);
    fs::create_directory(folder.Folder() + "a-folder");
    EXPECT_THROW(core::WritePrivateFile(folder.Folder() + "a-folder", "x"), core::PrivateFileError);
    EXPECT_THROW(
        core::WritePrivateFileVia(folder.Folder() + "out.xlsx",
                                  [](const std::string&) { throw std::runtime_error("writer failed"); }),
        std::runtime_error);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Folder())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // only a-folder
}

}  // namespace
