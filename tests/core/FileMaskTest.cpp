// Tests of deleting files by wildcard mask.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/FileMask.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// ---------------------------------------------------------------------------------------------
// DeleteFilesByMask

TEST(FileMaskDeleteFilesByMask, DeletesMatchingFilesOnly) {
    testsupport::TempProgramFolder temp;
    // The names test the mask on a hidden dot-file, a double extension, a non-ASCII name, one- and
    // two-character stems for "?", and a file in a subfolder.
    for (const char* name : {"a.jpg", "b.jpg", ".hidden.jpg", "c.gif", "a.jpg.bak", "单.jpg", "x1.txt",
                             "x22.txt", "sub/d.jpg"}) {
        temp.WriteFile(std::string("dir/") + name, "x");
    }
    // The folder path ends in a slash, and the mask is passed separately.
    const std::string folder = temp.Folder() + "dir/";
    ::chmod((folder + "b.jpg").c_str(), 0444);  // read-only files go too

    // "*.jpg" takes the hidden and the read-only files too. It keeps "a.jpg.bak", because the mask
    // must match the whole name, and it does not descend into sub/.
    core::DeleteFilesByMask(folder, "*.jpg");
    EXPECT_FALSE(temp.Exists("dir/a.jpg"));
    EXPECT_FALSE(temp.Exists("dir/b.jpg"));
    EXPECT_FALSE(temp.Exists("dir/.hidden.jpg"));
    EXPECT_FALSE(temp.Exists("dir/单.jpg"));
    EXPECT_TRUE(temp.Exists("dir/c.gif"));
    EXPECT_TRUE(temp.Exists("dir/a.jpg.bak"));
    EXPECT_TRUE(temp.Exists("dir/sub/d.jpg"));

    // "?" stands for exactly one character, so x22.txt stays.
    core::DeleteFilesByMask(folder, "x?.txt");
    EXPECT_FALSE(temp.Exists("dir/x1.txt"));
    EXPECT_TRUE(temp.Exists("dir/x22.txt"));
}

TEST(FileMaskDeleteFilesByMask, StarDotStarDeletesEveryFileButNotFolders) {
    testsupport::TempProgramFolder temp;
    temp.WriteFile("dir/noext", "x");
    temp.WriteFile("dir/a.b", "x");
    temp.WriteFile("dir/sub/keep", "x");
    // "*.*" also matches a name with no dot, yet the subfolder and its file are kept.
    core::DeleteFilesByMask(temp.Folder() + "dir/", "*.*");
    EXPECT_FALSE(temp.Exists("dir/noext"));
    EXPECT_FALSE(temp.Exists("dir/a.b"));
    EXPECT_TRUE(temp.Exists("dir/sub/keep"));
}

TEST(FileMaskDeleteFilesByMask, BracketsAreLiteralAndMissingFolderIsIgnored) {
    testsupport::TempProgramFolder temp;
    temp.WriteFile("dir/[1].png", "x");
    temp.WriteFile("dir/1.png", "x");
    // Brackets are matched literally, not as a set of characters, so "1.png" stays.
    core::DeleteFilesByMask(temp.Folder() + "dir/", "[1].png");
    EXPECT_FALSE(temp.Exists("dir/[1].png"));
    EXPECT_TRUE(temp.Exists("dir/1.png"));
    // A folder that does not exist, or an empty path, is passed over without an exception.
    EXPECT_NO_THROW(core::DeleteFilesByMask(temp.Folder() + "missing/", "*"));
    EXPECT_NO_THROW(core::DeleteFilesByMask("", "*"));
}

}  // namespace
