/*
 * Checks TLogFile, which writes timestamped entries into one file per day in a log folder, with
 * the time taken from an injected fake clock. A file line is the date, the time, two blanks and
 * the message converted to GBK, with each CR or LF replaced by a blank, ending in CRLF. The clock
 * decides which day file is written and which old ones are deleted. An optional mirror stream
 * receives UTF-8 lines behind a prefix, and day files can be switched off. Further tests cover an
 * unwritable folder and concurrent writers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/Gbk.h"
#include "core/LogFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempProgramFolder.h"

using testsupport::FakeClock;
using testsupport::TempProgramFolder;

namespace fs = std::filesystem;

// "two\r\nlines" becomes "two  lines" because CR and LF each turn into one blank, keeping every
// entry on one line. The day file is named by the eight digits of the clock's date plus .txt.
TEST(LogFile, LinesCarryDateTimeTwoBlanksAndGbkText) {
    TempProgramFolder folder;
    FakeClock clock(FakeClock::Local(2013, 1, 5, 9, 3, 7));
    core::TLogFile log(folder.Paths().LogFolder(), clock.AsClock());
    EXPECT_TRUE(log.Log("数据库 100% 失败"));
    EXPECT_TRUE(log.Log("two\r\nlines"));
    EXPECT_EQ(folder.ReadFile("Log/20130105.txt"), "2013-01-05 09:03:07  " +
                                                       core::Utf8ToGbk("数据库 100% 失败") +
                                                       "\r\n2013-01-05 09:03:07  two  lines\r\n");
}

// The clock starts two seconds before midnight. After Advance(2) the entry goes into the next
// day's file, and the folder deleted in between is created again rather than the entry being lost.
TEST(LogFile, MidnightStartsANewDayFileAndRecreatesADeletedFolder) {
    TempProgramFolder folder;
    FakeClock clock(FakeClock::Local(2013, 1, 5, 23, 59, 59));
    core::TLogFile log(folder.Paths().LogFolder(), clock.AsClock());
    log.Log("before");
    fs::remove_all(folder.Paths().LogFolder());
    clock.Advance(2);
    EXPECT_TRUE(log.Log("after"));
    EXPECT_EQ(folder.ReadFile("Log/20130106.txt"), "2013-01-06 00:00:01  after\r\n");
}

// A plain file named Log occupies the folder's place, so no day file can be created. Log reports
// this by returning false instead of throwing. This constructor is given no clock.
TEST(LogFile, UnwritableFolderLosesTheEntryWithoutFailingTheCaller) {
    TempProgramFolder folder;
    folder.WriteFile("Log", "a file where the folder should be");
    core::TLogFile log(folder.Paths().LogFolder());
    EXPECT_FALSE(log.Log("lost"));
}

// The third constructor argument is the number of days kept. CleanUp deletes only names of eight
// digits plus .txt that are older than that. The file 31 days before the clock's day stays and the
// one 35 days before goes; other names and .log files are never touched.
TEST(LogFile, CleanUpDeletesOnlyDayFilesOlderThanTheKeepDays) {
    TempProgramFolder folder;
    for (const char* name : {"Log/20121201.txt", "Log/20121205.txt", "Log/20121206.txt", "Log/20130105.txt",
                             "Log/notes.txt", "Log/20121201.log"}) {
        folder.WriteFile(name, "x");
    }
    FakeClock clock(FakeClock::Local(2013, 1, 5, 12, 0, 0));
    core::TLogFile log(folder.Paths().LogFolder(), clock.AsClock(), 31);
    EXPECT_FALSE(log.CleanUp());
    EXPECT_FALSE(folder.Exists("Log/20121201.txt"));
    EXPECT_FALSE(folder.Exists("Log/20121204.txt"));
    for (const char* kept :
         {"Log/20121205.txt", "Log/20121206.txt", "Log/20130105.txt", "Log/notes.txt", "Log/20121201.log"}) {
        EXPECT_TRUE(folder.Exists(kept)) << kept;
    }
}

// Cleanup also runs when an entry crosses into a new day. The file is exactly 31 days old and kept
// before midnight; the first entry after midnight makes it 32 days old and deletes it.
TEST(LogFile, ANewDayDeletesTheFilesPastTheKeepDaysOfALongRun) {
    TempProgramFolder folder;
    folder.WriteFile("Log/20121205.txt", "x");
    FakeClock clock(FakeClock::Local(2013, 1, 5, 23, 59, 59));
    core::TLogFile log(folder.Paths().LogFolder(), clock.AsClock(), 31);
    log.Log("before");
    EXPECT_TRUE(folder.Exists("Log/20121205.txt")) << "31 days old on 5 January";
    clock.Advance(2);
    log.Log("after");
    EXPECT_FALSE(folder.Exists("Log/20121205.txt"));
    EXPECT_TRUE(folder.Exists("Log/20130105.txt"));
}

// A service under systemd: entries as UTF-8 lines on standard error (the journal), with or without
// the day files; the last one is at hand for the final line of a failed start.
TEST(LogFile, MirrorGetsUtf8LinesAndTheDayFilesAreOptional) {
    TempProgramFolder folder;
    FakeClock clock(FakeClock::Local(2013, 1, 5, 9, 3, 7));
    core::TLogFile log(folder.Paths().LogFolder(), clock.AsClock());
    const std::string mirrorPath = folder.Folder() + "stderr.txt";
    std::FILE* mirror = std::fopen(mirrorPath.c_str(), "wb");
    ASSERT_NE(mirror, nullptr);
    // The prefix goes before each mirrored line. A "\n" in the message becomes a blank, as in the
    // files, but the text stays UTF-8 and each line ends with a single LF.
    log.SetMirror(mirror, "<3>");
    EXPECT_TRUE(log.Log("端口 80：Permission denied\nsecond line"));
    // LogToFiles writes only the day file and leaves the mirror out.
    EXPECT_TRUE(log.LogToFiles("said on standard error already"));
    // With day files switched off, Log still succeeds through the mirror, and LastMessage keeps
    // the latest message.
    log.SetFilesKept(false);
    EXPECT_TRUE(log.Log("only in the journal"));
    EXPECT_EQ(log.LastMessage(), "only in the journal");
    log.SetMirror(nullptr);
    EXPECT_FALSE(log.Log("nowhere to go")) << "no files, no mirror: the entry is lost";
    std::fclose(mirror);
    EXPECT_EQ(folder.ReadFile("stderr.txt"),
              "<3>端口 80：Permission denied second line\n<3>only in the journal\n");
    EXPECT_EQ(folder.ReadFile("Log/20130105.txt"),
              "2013-01-05 09:03:07  " + core::Utf8ToGbk("端口 80：Permission denied second line") +
                  "\r\n2013-01-05 09:03:07  said on standard error already\r\n");
}

// Four threads each write 200 entries of 200 characters. The file must hold exactly 800 whole
// lines, each compared at its own offset, so no entry was split or interleaved with another.
TEST(LogFile, LinesOfManyThreadsNeverMix) {
    TempProgramFolder folder;
    FakeClock clock(FakeClock::Local(2013, 1, 5, 12, 0, 0));
    core::TLogFile log(folder.Paths().LogFolder(), clock.AsClock());
    const std::string message(200, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                log.Log(message);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const std::string expectedLine = "2013-01-05 12:00:00  " + message + "\r\n";
    const std::string text = folder.ReadFile("Log/20130105.txt");
    ASSERT_EQ(text.size(), expectedLine.size() * 800);
    for (size_t at = 0; at < text.size(); at += expectedLine.size()) {
        ASSERT_EQ(text.compare(at, expectedLine.size(), expectedLine), 0) << "at " << at;
    }
}
