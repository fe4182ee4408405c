#pragma once
// Command line of the headless server.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ServerOptions {
    std::string home;  // program folder; empty: the folder of the executable
    std::optional<std::string> ip;
    std::optional<int> port;
    bool createDatabase = false;
    bool demo = false;
    bool upgrade = false;  // answers Yes to the database update questions
    bool qr = false;       // prints the address respondents open as a QR code at start
    // HTTPS: PEM certificate and key files (override Config.ini)
    std::optional<std::string> tlsCertificate;
    std::optional<std::string> tlsKey;
    bool help = false;
    bool version = false;  // --version: the programs' version
    // --log-stderr: the log's entries also on standard error, as when systemd starts the service.
    bool logStderr = false;

    // Respondents' own accounts: --allow-registration / --no-registration; unset, Config.ini's
    // "Registration" decides (off unless set).
    std::optional<bool> allowRegistration;
    // --db-key-file FILE: the database key is read from FILE (mode 0600).
    std::optional<std::string> databaseKeyFile;

    // --report KIND [--topic ID] [--user ID] --output FILE: a statistics report written to a file;
    // the values are checked by the report command, which names what is wrong.
    std::optional<std::string> report;
    std::string reportTopic;
    std::string reportUser;

    // Bulk registration of users from a workbook (.xlsx, .xls, .csv), beside a running service.
    std::optional<std::string> importUsersFile;

    // Questionnaire files and publishing: each runs once and ends, without serving.
    std::optional<std::int64_t> exportQuestionnaire;  // QuestionnaireID
    std::string output;                               // file the export or the report writes
    std::string importQuestionnaire;                  // file to import
    std::optional<std::int64_t> publish;              // QuestionnaireID
    std::string title;  // --publish: the topic's (empty: the questionnaire's); GIFT or Aiken import: the
                        // questionnaire's
    bool importStrict = false;  // a GIFT question we cannot hold refuses the file
    bool publishVerified = false;
    bool publishCanRepost = false;
    std::string publishStart;  // --start: the topic opens then ("yyyy-mm-dd hh:nn:ss"; empty: at once)
    std::string publishEnd;    // --end: the topic closes then (empty: never)

    // Marking by hand: --import-marks FILE reads a marking sheet back (--report marking writes one);
    // --mark-by-hand publishes a topic whose essays are marked by hand.
    std::optional<std::string> importMarksFile;
    bool publishMarkByHand = false;

    // --backup FILE: a copy of the database, beside a running service.
    std::optional<std::string> backupFile;

    // --change-key [--new-key-file FILE]: both database files move to the new key (FILE, else the
    // standard input), with no other program on the folder.
    bool changeKey = false;
    std::optional<std::string> newKeyFile;
};

// Throws std::invalid_argument with a message for the user on a bad command line.
ServerOptions ParseServerOptions(const std::vector<std::string>& arguments);

std::string ServerUsage();

}  // namespace app
