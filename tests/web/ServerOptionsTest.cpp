/*
 * Checks app::ParseServerOptions against whole argument lists. Each option should land in its own
 * field, and options left out should stay unset so that other settings can decide. A malformed or
 * conflicting list should throw std::invalid_argument.
 */
#include <gtest/gtest.h>

#include "app/server/ServerOptions.h"

TEST(ServerOptions, ReadsEveryOption) {
    const auto options =
        app::ParseServerOptions({"--home", "/srv/q", "--ip", "127.0.0.1", "--port", "8080", "--demo",
                                 "--upgrade", "--no-registration", "--db-key-file", "/srv/q/key",
                                 "--tls-cert", "c.pem", "--tls-key", "k.pem", "--qr"});
    EXPECT_EQ(options.tlsCertificate, "c.pem");
    EXPECT_EQ(options.tlsKey, "k.pem");
    EXPECT_EQ(options.home, "/srv/q");
    EXPECT_EQ(options.ip, "127.0.0.1");
    EXPECT_EQ(options.port, 8080);
    EXPECT_TRUE(options.demo);
    EXPECT_TRUE(options.upgrade);
    EXPECT_TRUE(options.qr);
    // Registration is three-way: --no-registration gives false, --allow-registration gives true,
    // and neither leaves it empty.
    EXPECT_EQ(options.allowRegistration, false);
    EXPECT_EQ(options.databaseKeyFile, "/srv/q/key");
    EXPECT_FALSE(options.createDatabase);
    EXPECT_EQ(app::ParseServerOptions({"--allow-registration"}).allowRegistration, true);
    const auto defaults = app::ParseServerOptions({});
    EXPECT_FALSE(defaults.ip.has_value());
    EXPECT_FALSE(defaults.port.has_value());
    EXPECT_FALSE(defaults.allowRegistration.has_value()) << "Config.ini decides";
    EXPECT_FALSE(defaults.databaseKeyFile.has_value());
    EXPECT_FALSE(defaults.qr);
}

// The refused lists cover ports outside 1 to 65535 or with trailing characters, IPv4 addresses
// with a zero first part or only three parts, options missing their value, unknown names and a
// single-dash form.
TEST(ServerOptions, RefusesBadCommandLinesWithAReason) {
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "0"},     {"--port", "65536"}, {"--port", "80x"}, {"--port"},
        {"--ip", "0.1.2.3"}, {"--ip", "1.2.3"},   {"--home"},        {"--tls-cert"},
        {"--bogus"},         {"-author"},         {"--db-key-file"},
    };
    for (const auto& arguments : bad) {
        // Streaming the list's first word names the failing case in the report.
        EXPECT_THROW(app::ParseServerOptions(arguments), std::invalid_argument) << arguments.front();
    }
}

// --mark-by-hand only goes with --publish, and --import-marks needs its file and refuses --publish
// beside it.
TEST(ServerOptions, ReadsTheMarkingOptionsWhereTheyBelong) {
    EXPECT_TRUE(app::ParseServerOptions({"--publish", "2", "--mark-by-hand"}).publishMarkByHand);
    EXPECT_EQ(app::ParseServerOptions({"--import-marks", "m.xlsx"}).importMarksFile, "m.xlsx");
    const std::vector<std::vector<std::string>> bad = {
        {"--mark-by-hand"}, {"--import-marks"}, {"--import-marks", "m.xlsx", "--publish", "1"}};
    for (const auto& arguments : bad) {
        EXPECT_THROW(app::ParseServerOptions(arguments), std::invalid_argument) << arguments.back();
    }
}

// --change-key takes only the key-file options; any other action alongside it throws, as does
// --new-key-file without it.
TEST(ServerOptions, TheKeyChangeRunsAloneAndTakesItsNewKeyFile) {
    const auto change =
        app::ParseServerOptions({"--change-key", "--new-key-file", "new.key", "--db-key-file", "old"});
    EXPECT_TRUE(change.changeKey);
    EXPECT_EQ(change.newKeyFile, "new.key");
    // With no --new-key-file the field stays empty, which the message ties to standard input.
    EXPECT_FALSE(app::ParseServerOptions({"--change-key"}).newKeyFile.has_value()) << "the standard input";
    EXPECT_TRUE(app::ParseServerOptions({"--version"}).version);
    const std::vector<std::vector<std::string>> bad = {
        {"--new-key-file", "new.key"},
        {"--change-key", "--new-key-file"},
        {"--change-key", "--demo"},
        {"--change-key", "--qr"},
        {"--change-key", "--backup", "b.bak"},
        {"--change-key", "--report", "server", "--output", "s.csv"},
    };
    for (const auto& arguments : bad) {
        EXPECT_THROW(app::ParseServerOptions(arguments), std::invalid_argument) << arguments.back();
    }
}

// IPv6 forms are kept as written, a group that is not hexadecimal is refused, and --log-stderr is
// off unless given.
TEST(ServerOptions, TakesAnIPv6ListeningAddressAndTheJournalOption) {
    EXPECT_EQ(app::ParseServerOptions({"--ip", "::1"}).ip, "::1");
    EXPECT_EQ(app::ParseServerOptions({"--ip", "::"}).ip, "::");
    EXPECT_THROW(app::ParseServerOptions({"--ip", "::g"}), std::invalid_argument);
    EXPECT_TRUE(app::ParseServerOptions({"--log-stderr"}).logStderr);
    EXPECT_FALSE(app::ParseServerOptions({}).logStderr);
}
