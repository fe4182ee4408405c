/*
 * Covers the settings and secret helpers: ConfigStore reads and writes the Global section of
 * Config.ini in a temporary program folder, EncipherText and DecipherText round-trip text under a
 * pass phrase, DatabaseKey prefers an environment variable to its built-in value, and VersionLabel
 * gives a fixed label. The ConfigStore tests pair Write with Read to show which values a write
 * keeps, which defaults replace missing or malformed values, and how the store treats a planted
 * link and a settings file that is itself a link.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/ConfigStore.h"
#include "core/DatabaseKey.h"
#include "core/EncipheredText.h"
#include "core/VersionLabel.h"
#include "tests/support/TempProgramFolder.h"

using testsupport::TempProgramFolder;

TEST(ConfigStore, ReadsTheGlobalSectionWithDefaults) {
    // One store reads a changing file: the first case has no file yet, and the others overwrite
    // it. Section and key names match without case and spaces around = are trimmed; a port that is
    // not a number, overflows or exceeds 65535 gives the default 80.
    TempProgramFolder folder;
    core::ConfigStore store(folder.Paths().ConfigPath());
    struct Case {
        const char* file;
        const char* ip;
        int port;
        const char* templateName;
    } cases[] = {
        {nullptr, "", 80, ""},
        {"[Other]\nPort=8080\n", "", 80, ""},
        {"[Global]\r\nIP=192.168.1.5\r\nPort=8080\r\nTemplate=Default\r\n", "192.168.1.5", 8080, "Default"},
        {"[global]\nport = 81\n", "", 81, ""},
        {"[Global]\nPort=abc\n", "", 80, ""},
        {"[Global]\nPort=99999999999999\n", "", 80, ""},
        {"[Global]\nPort=70000\n", "", 80, ""},
    };
    for (const Case& c : cases) {
        if (c.file != nullptr) {
            folder.WriteFile("Config.ini", c.file);
        }
        const core::ServiceConfig config = store.Read();
        EXPECT_EQ(config.ip, c.ip) << (c.file ? c.file : "no file");
        EXPECT_EQ(config.port, c.port) << (c.file ? c.file : "no file");
        EXPECT_EQ(config.templateName, c.templateName) << (c.file ? c.file : "no file");
    }
}

TEST(ConfigStore, WriteReplacesGlobalAndKeepsOtherSections) {
    TempProgramFolder folder;
    folder.WriteFile("Config.ini", "[Window]\r\nLeft=3\r\n[Global]\r\nIP=1.2.3.4\r\nPort=81\r\n");
    core::ConfigStore store(folder.Paths().ConfigPath());
    store.Write({"127.0.0.1", 8080, "Default", false, "", "", ""});
    // Global is rewritten where it stood, after Window, with CRLF line ends and Registration as 0
    // or 1; the empty fields of this config write no key.
    EXPECT_EQ(folder.ReadFile("Config.ini"),
              "[Window]\r\nLeft=3\r\n[Global]\r\nIP=127.0.0.1\r\nPort=8080\r\nTemplate="
              "Default\r\nRegistration=0\r\n");
    EXPECT_FALSE(store.Read().allowRegistration) << "off unless set";
    store.Write({"127.0.0.1", 8080, "Default", true, "Database/key.txt", "", ""});
    EXPECT_TRUE(store.Read().allowRegistration);
    EXPECT_EQ(store.Read().databaseKeyFile, "Database/key.txt");
    const core::ServiceConfig back = store.Read();
    EXPECT_EQ(back.ip, "127.0.0.1");
    EXPECT_EQ(back.port, 8080);
    EXPECT_EQ(back.templateName, "Default");
}

TEST(ConfigStore, RegistrationsPerHourIsReadAndKeptByAWrite) {
    TempProgramFolder folder;
    core::ConfigStore store(folder.Paths().ConfigPath());
    EXPECT_EQ(store.Read().registrationsPerHour, 10u);
    for (const auto& [text, expected] : std::vector<std::pair<std::string, unsigned>>{
             {"25", 25}, {"0", 0}, {"-1", 10}, {"many", 10}, {"99999999999", 10}}) {
        folder.WriteFile("Config.ini", "[Global]\r\nRegistrationsPerHour=" + text + "\r\n");
        EXPECT_EQ(store.Read().registrationsPerHour, expected) << text;
    }
    folder.WriteFile("Config.ini", "[Global]\r\nRegistrationsPerHour=25\r\n");
    // Writing back what was read keeps 25 rather than the default.
    store.Write(store.Read());
    EXPECT_EQ(store.Read().registrationsPerHour, 25u);
}

TEST(ConfigStore, IsWrittenPrivateAndNeverThroughAPlantedSymlink) {
    TempProgramFolder folder;
    folder.WriteFile("victim.txt", "keep me");
    // A link planted at the config path plus .tmp must not lead the write into victim.txt, and the
    // written file is readable and writable only by its owner (mode 0600).
    std::filesystem::create_symlink(folder.Folder() + "victim.txt", folder.Paths().ConfigPath() + ".tmp");
    core::ConfigStore store(folder.Paths().ConfigPath());
    store.Write({"127.0.0.1", 8080, "Default", false, "", "", ""});
    EXPECT_EQ(folder.ReadFile("victim.txt"), "keep me");
    EXPECT_EQ(store.Read().port, 8080);
    struct stat status {};
    ASSERT_EQ(::stat(folder.Paths().ConfigPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(ConfigStore, TheHttpsFilesSurviveAWrite) {
    TempProgramFolder folder;
    // Key names match without case, so tlskey is read as the key file; all three TLS values
    // survive a write that changes only the port.
    folder.WriteFile("Config.ini",
                     "[Global]\r\nPort=443\r\nTLSCertificate=cert.pem\r\ntlskey = key.pem\r\n"
                     "TLSPriorities=NORMAL:+VERS-TLS1.1\r\n");
    core::ConfigStore store(folder.Paths().ConfigPath());
    core::ServiceConfig config = store.Read();
    EXPECT_EQ(config.tlsCertificate, "cert.pem");
    EXPECT_EQ(config.tlsKey, "key.pem");
    config.port = 8443;
    store.Write(config);
    const core::ServiceConfig back = store.Read();
    EXPECT_EQ(back.port, 8443);
    EXPECT_EQ(back.tlsCertificate, "cert.pem");
    EXPECT_EQ(back.tlsKey, "key.pem");
    EXPECT_EQ(back.tlsPriorities, "NORMAL:+VERS-TLS1.1");
}

// An installed service keeps its settings in /etc/questionnaire-server/Config.ini, a conffile that
// the program folder's Config.ini links to: read through the link, never replaced by a write.
TEST(ConfigStore, ALinkedSettingsFileIsReadAndLeftToItsOwner) {
    TempProgramFolder folder;
    const std::string shipped = "[Global]\nIP=\nPort=8080\nTemplate=Default\nRegistration=0\nLogFiles=0\n";
    folder.WriteFile("etc-Config.ini", shipped);
    std::filesystem::create_symlink(folder.Folder() + "etc-Config.ini", folder.Paths().ConfigPath());
    core::ConfigStore store(folder.Paths().ConfigPath());
    core::ServiceConfig config = store.Read();
    EXPECT_EQ(config.port, 8080);
    EXPECT_FALSE(config.logFiles);
    store.Write(config);  // the desktop program saves its unchanged settings at every close
    EXPECT_EQ(folder.ReadFile("etc-Config.ini"), shipped) << "nothing changed, nothing written";
    config.port = 9090;
    // A changed config cannot be written through the link: Write throws and leaves both the link
    // and its target as they were.
    EXPECT_THROW(store.Write(config), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Paths().ConfigPath()));
    EXPECT_EQ(folder.ReadFile("etc-Config.ini"), shipped);
}

TEST(ConfigStore, DayFilesAreOnUnlessLogFilesIsZero) {
    TempProgramFolder folder;
    core::ConfigStore store(folder.Paths().ConfigPath());
    // Without a file, logFiles is on; here only the 0 written from false turns it off.
    EXPECT_TRUE(store.Read().logFiles) << "no file";
    folder.WriteFile("Config.ini", "[Global]\nLogFiles=1\n");
    EXPECT_TRUE(store.Read().logFiles);
    core::ServiceConfig config = store.Read();
    config.logFiles = false;
    store.Write(config);
    EXPECT_FALSE(store.Read().logFiles);
}

TEST(EncipheredText, RoundTripsAndStatesItsLength) {
    for (const std::string& plain :
         {std::string(), std::string("k"), std::string(16, 'a'), std::string("墨禾问卷在线")}) {
        const std::string enciphered = core::EncipherText(plain, "pass");
        // The first 16 hex digits state the length and the rest come in groups of 32, so the size
        // modulo 32 is 16 for each of these texts.
        EXPECT_EQ(enciphered.size() % 32, 16u);
        EXPECT_EQ(core::DecipherText(enciphered, "pass"), plain);
        // A wrong pass phrase must not give back the plain text.
        EXPECT_NE(core::DecipherText(enciphered, "other pass phrase"), plain.empty() ? "x" : plain);
    }
    // First 16 hex digits: the plain length as a little-endian 64-bit number.
    EXPECT_EQ(core::EncipherText("abc", "p").substr(0, 16), "0300000000000000");
    // Text shorter than the length prefix, or holding non-hex digits, throws invalid_argument
    // instead of being deciphered.
    EXPECT_THROW(core::DecipherText("12", "p"), std::invalid_argument);
    EXPECT_THROW(core::DecipherText("0300000000000000ZZ", "p"), std::invalid_argument);
}

TEST(DatabaseKey, EnvironmentOverridesTheBuiltInDefault) {
    // The variable is saved here and restored at the end, so the test leaves the process
    // environment as it found it for later tests.
    const char* saved = std::getenv(core::DatabaseKeyVariable);
    const std::string savedValue = saved ? saved : "";
    unsetenv(core::DatabaseKeyVariable);
    const std::string builtIn = core::DatabaseKey();
    EXPECT_EQ(builtIn, core::DefaultDatabaseKey());
    // The built-in key, used while the variable is unset, is at least 16 characters long.
    EXPECT_GE(builtIn.size(), 16u);
    setenv(core::DatabaseKeyVariable, "from-environment", 1);
    EXPECT_EQ(core::DatabaseKey(), "from-environment");
    if (saved) {
        setenv(core::DatabaseKeyVariable, savedValue.c_str(), 1);
    } else {
        unsetenv(core::DatabaseKeyVariable);
    }
}

TEST(VersionLabel, ShowsTheDecipheredProductNameAndVersion) {
    EXPECT_EQ(core::VersionLabel(), "【墨禾问卷在线】 v1.2");
}
