/*
 * Turns the command-line arguments into a ServerOptions and refuses bad values and bad
 * combinations. ParseServerOptions walks the list once. Each option that takes a value consumes
 * the next argument, and single values such as the ip, the port and the ids are checked as they
 * are met. Only after the whole list is read does it check which options may go together, so the
 * order in which options are given does not change the result. Every problem is thrown as a
 * std::invalid_argument whose text Main prints with the usage, and ServerUsage builds that help
 * text.
 */
#include "app/server/ServerOptions.h"

#include <stdexcept>

#include "core/AddressText.h"
#include "core/NumberText.h"
#include "core/stats/ReportCatalogue.h"

namespace app {

namespace {

// Turns a port that core::ParsePort rejects into an invalid_argument that names --port and repeats
// the text given.
int ParsePort(const std::string& text) {
    const auto port = core::ParsePort(text);
    if (!port) {
        throw std::invalid_argument("--port needs a number from 1 to 65535, not \"" + text + "\"");
    }
    return *port;
}

// An id must parse as an integer and be at least 1. For example, "0", "-3" and "abc" all throw,
// and the message names the option that was given.
std::int64_t ParseId(const std::string& option, const std::string& text) {
    const auto id = core::ParseInteger(text);
    if (!id || *id < 1) {
        throw std::invalid_argument(option + " needs a questionnaire id (a whole number from 1), not \"" +
                                    text + "\"");
    }
    return *id;
}

// The questionnaire commands exclude each other and the options of one belong to it alone.
void CheckQuestionnaireCommands(const ServerOptions& options, bool titleGiven) {
    // Counts export, import and publish, with an empty import path counting as not given. For
    // example, --publish 4 --import-questionnaire a.json counts 2 and throws.
    const int commands = (options.exportQuestionnaire ? 1 : 0) +
                         (options.importQuestionnaire.empty() ? 0 : 1) + (options.publish ? 1 : 0);
    if (commands > 1) {
        throw std::invalid_argument(
            "--export-questionnaire, --import-questionnaire and --publish run one at a time");
    }
    // An export has nowhere to go without --output, so that check comes right after the count.
    if (options.exportQuestionnaire && options.output.empty()) {
        throw std::invalid_argument("--export-questionnaire needs --output FILE");
    }
    // --output is shared between two commands: export needs it and --report may take it. It is
    // refused everywhere else.
    if (!options.exportQuestionnaire && !options.report && !options.output.empty()) {
        throw std::invalid_argument("--output belongs to --export-questionnaire or --report");
    }
    // The scheduling and flag options of --publish mean nothing without it and are refused
    // together.
    if (!options.publish && (options.publishVerified || options.publishCanRepost ||
                             !options.publishStart.empty() || !options.publishEnd.empty())) {
        throw std::invalid_argument("--verified, --can-repost, --start and --end belong to --publish");
    }
    // Uses titleGiven rather than options.title, so even --title "" counts as given and is refused
    // without a command that takes it.
    if (!options.publish && options.importQuestionnaire.empty() && titleGiven) {
        throw std::invalid_argument("--title belongs to --publish or --import-questionnaire");
    }
    if (options.importQuestionnaire.empty() && options.importStrict) {
        throw std::invalid_argument("--strict belongs to --import-questionnaire");
    }
    // With exactly one questionnaire command, --create-database and --demo are refused, unless
    // --report or --import-users is also present. With no questionnaire command this check does
    // not apply.
    if (commands == 1 && !options.report && !options.importUsersFile &&
        (options.createDatabase || options.demo)) {
        throw std::invalid_argument("--create-database and --demo do not go with a questionnaire command");
    }
}

}  // namespace

ServerOptions ParseServerOptions(const std::vector<std::string>& arguments) {
    ServerOptions options;
    // Records whether --title appeared at all; options.title alone cannot tell --title "" from no
    // --title.
    bool titleGiven = false;
    // value() below may advance i, so the loop's own ++i then steps past the consumed value to the
    // next option.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument as this option's value, and an option at the end of the list
        // throws. For example, with ["--port", "8080"], at i 0 value() returns "8080" and leaves i
        // at 1, and the loop ends.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument(argument + " needs a value");
            }
            return arguments[++i];
        };
        // Each branch only assigns, so a repeated option is not refused: the last value or flag
        // given is the one kept.
        if (argument == "--home") {
            options.home = value();
        } else if (argument == "--ip") {
            options.ip = value();
            // Dotted text as the console takes it; text with colons an IPv6 address ("::1").
            const bool ipv6 = options.ip->find(':') != std::string::npos;
            if (ipv6 ? !core::IsIPAddress(*options.ip) : !core::IsValidIPv4(*options.ip)) {
                throw std::invalid_argument("--ip needs an IPv4 or IPv6 address, not \"" + *options.ip +
                                            "\"");
            }
        } else if (argument == "--port") {
            // The port is checked here, as soon as it is read, so the error names --port even when
            // later options are faulty too.
            options.port = ParsePort(value());
        } else if (argument == "--create-database") {
            options.createDatabase = true;
        } else if (argument == "--demo") {
            options.demo = true;
        } else if (argument == "--upgrade") {
            options.upgrade = true;
        } else if (argument == "--qr") {
            options.qr = true;
        } else if (argument == "--log-stderr") {
            options.logStderr = true;
        } else if (argument == "--no-registration") {
            // --no-registration and --allow-registration set the same optional, and whichever
            // comes last stands. Left unset, Config.ini decides when the service starts.
            options.allowRegistration = false;
        } else if (argument == "--allow-registration") {
            options.allowRegistration = true;
        } else if (argument == "--db-key-file") {
            options.databaseKeyFile = value();
        } else if (argument == "--report") {
            options.report = value();
        } else if (argument == "--topic") {
            options.reportTopic = value();
        } else if (argument == "--user") {
            options.reportUser = value();
        } else if (argument == "--output") {
            options.output = value();
        } else if (argument == "--import-users") {
            options.importUsersFile = value();
        } else if (argument == "--export-questionnaire") {
            // The id is parsed at once, so a bad id is refused with the option's name before any
            // combination check.
            options.exportQuestionnaire = ParseId(argument, value());
        } else if (argument == "--import-questionnaire") {
            options.importQuestionnaire = value();
        } else if (argument == "--publish") {
            options.publish = ParseId(argument, value());
        } else if (argument == "--title") {
            options.title = value();
            titleGiven = true;
        } else if (argument == "--strict") {
            options.importStrict = true;
        } else if (argument == "--verified") {
            options.publishVerified = true;
        } else if (argument == "--can-repost") {
            options.publishCanRepost = true;
        } else if (argument == "--start") {
            options.publishStart = value();
        } else if (argument == "--end") {
            options.publishEnd = value();
        } else if (argument == "--import-marks") {
            options.importMarksFile = value();
        } else if (argument == "--mark-by-hand") {
            options.publishMarkByHand = true;
        } else if (argument == "--tls-cert") {
            options.tlsCertificate = value();
        } else if (argument == "--tls-key") {
            options.tlsKey = value();
        } else if (argument == "--backup") {
            options.backupFile = value();
        } else if (argument == "--change-key") {
            options.changeKey = true;
        } else if (argument == "--new-key-file") {
            options.newKeyFile = value();
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else {
            // Anything not matched above is refused, including a bare value that follows a flag
            // and any single-dash form other than -h.
            throw std::invalid_argument("unknown option \"" + argument + "\"");
        }
    }
    // The combination checks run only after the whole list is read. For example, "--output f
    // --export-questionnaire 3" and the reverse order give the same result.
    CheckQuestionnaireCommands(options, titleGiven);
    // --mark-by-hand sets a field of the published topic, so it is meaningless without --publish.
    if (options.publishMarkByHand && !options.publish) {
        throw std::invalid_argument("--mark-by-hand belongs to --publish");
    }
    // --import-marks may not go with a report, a user import, an export, an import or a publish.
    if (options.importMarksFile && (options.report || options.importUsersFile || options.publish ||
                                    options.exportQuestionnaire || !options.importQuestionnaire.empty())) {
        throw std::invalid_argument("--import-marks runs alone");
    }
    // --backup refuses every other command, and also the options that create a database or add the
    // demo.
    if (options.backupFile &&
        (options.report || options.importUsersFile || options.exportQuestionnaire ||
         !options.importQuestionnaire.empty() || options.publish || options.createDatabase || options.demo)) {
        throw std::invalid_argument("--backup runs alone");
    }
    // The new key file is read only by --change-key.
    if (options.newKeyFile && !options.changeKey) {
        throw std::invalid_argument("--new-key-file belongs to --change-key");
    }
    // --change-key refuses every other command and database creation option, and --qr as well.
    if (options.changeKey &&
        (options.report || options.importUsersFile || options.exportQuestionnaire ||
         options.importMarksFile || !options.importQuestionnaire.empty() || options.publish ||
         options.backupFile || options.createDatabase || options.demo || options.qr)) {
        throw std::invalid_argument("--change-key runs alone");
    }
    return options;
}

std::string ServerUsage() {
    // The report kinds come from the catalogue, so a new report appears here by itself.
    std::string usage =
        "Usage: questionnaire-server [options]\n"
        "Runs the questionnaire web service of a program folder without any window.\n"
        "\n"
        "  --home DIR          program folder (default: the folder of this program; installed:\n"
        "                      /var/lib/questionnaire-server)\n"
        "  --ip ADDRESS        listening address, IPv4 or IPv6 (overrides Config.ini; empty IP=:\n"
        "                      every address of both families)\n"
        "  --port N            listening port (overrides Config.ini)\n"
        "  --create-database   create a fresh database and end; refused when one exists\n"
        "  --demo              add a published sample questionnaire when the database has none\n"
        "  --upgrade           answer Yes when the database needs an update or rebuild\n"
        "  --qr                print the address respondents open as a QR code at start\n"
        "  --log-stderr        write the log's entries to standard error too (UTF-8; the default\n"
        "                      when systemd starts the service; SIGHUP re-reads the templates,\n"
        "                      the registration setting and the TLS files)\n"
        "  --allow-registration  respondents may create their own accounts (Config.ini: Registration=1)\n"
        "  --no-registration   respondents cannot create their own accounts (the default)\n"
        "  --db-key-file FILE  read the database key from FILE, which only its owner may read\n"
        "                      (Config.ini: DatabaseKeyFile)\n"
        "  --tls-cert FILE     serve HTTPS with this PEM certificate (overrides Config.ini)\n"
        "  --tls-key FILE      the certificate's PEM private key (overrides Config.ini)\n"
        "  --help              show this text\n"
        "  --version           show the version\n"
        "\n";
    // The options for reports are listed from the catalogue through ReportNames, so the kinds
    // shown always match those that FindReport accepts.
    usage +=
        "Reports (read beside a running service; the file's ending, .csv or .xlsx, chooses the format):\n";
    usage += "  --report KIND       " + core::ReportNames(" or ") + "\n";
    // --topic lists only the kinds whose subject is a topic, and --user only those whose subject
    // is a user, each separated by commas.
    usage += "  --topic ID          the topic of the kinds " +
             core::ReportNames(core::ReportSubject::Topic, ", ") + "\n";
    usage += "  --user ID           the user of the kind " +
             core::ReportNames(core::ReportSubject::User, ", ") + " (without it: all users)\n";
    // The rest is fixed text. It states the exit statuses: 0 done, 1 refused, 2 bad input and 3
    // folder in use.
    usage +=
        "  --output FILE       the report file\n"
        "User import (works while a service runs on the same folder):\n"
        "  --import-users FILE register the users of a sheet (.xlsx, .xls or .csv) with the\n"
        "                      columns of the import window; any fault: the faults are listed,\n"
        "                      nothing is registered and the exit status is 1\n"
        "Marking by hand:\n"
        "  --import-marks FILE store the points (and comments) typed into the sheet of\n"
        "                      --report marking; any faulty row: the faults are listed, nothing is\n"
        "                      stored and the exit status is 1\n"
        "Questionnaire files and publishing (each runs once and ends; a service may run beside it):\n"
        "  --export-questionnaire ID --output FILE.json|FILE.gift\n"
        "                      write questionnaire ID with its parts, questions and attachments\n"
        "                      (GIFT: the questions, for other quiz systems; no attachments)\n"
        "  --import-questionnaire FILE.json|FILE.gift|FILE.txt [--title T] [--strict]\n"
        "                      add the questionnaire of a file (.txt: Aiken); prints the new\n"
        "                      QuestionnaireID; --strict refuses a GIFT file with questions\n"
        "                      that cannot be held instead of leaving them out\n"
        "  --publish ID [--title T] [--verified] [--can-repost] [--mark-by-hand]\n"
        "                      [--start TIME] [--end TIME]\n"
        "                      publish questionnaire ID as an active topic; prints the TopicID;\n"
        "                      TIME \"yyyy-mm-dd hh:nn:ss\": the topic opens / closes on the web then\n"
        "Backup (consistent while a service runs on the same folder):\n"
        "  --backup FILE       copy the database, encrypted with its key, to FILE (mode 0600); FILE is\n"
        "                      relative to the current folder, like every FILE here, not to --home;\n"
        "                      a copy that fails or is killed never leaves a file at FILE, and its\n"
        "                      temporary FILE.part goes at once or with the next backup\n"
        "Key (with no other program on the folder):\n"
        "  --change-key [--new-key-file FILE]\n"
        "                      re-encrypt Questionnaire.db and Misc.db with the new key read from\n"
        "                      FILE (mode 0600) or the standard input, and write it to the key file\n"
        "                      Config.ini names (else db.key in the folder, which Config.ini then names)\n"
        "\n"
        "The database key comes from the key file when one is named, else from the environment variable\n"
        "QUESTIONNAIRE_DB_KEY when it is set, else it is the built-in key, which protects nothing.\n"
        "\n"
        "Exit status of every command that runs once: 0 done; 1 the content was refused (a faulty file,\n"
        "a failed publish, copy or key change; nothing was changed); 2 bad input (a bad option or value,\n"
        "no such file, no database, a wrong key, no right to the folder, any unforeseen error); 3 the\n"
        "folder is in use by another program (the service, the desktop program). The service ends with 3\n"
        "on a folder in use, 2 on a bad option or a wrong key, and 1 when it cannot start.\n";
    return usage;
}

}  // namespace app
