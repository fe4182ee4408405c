// The running service's address file: read back as written, anything else is no address.

#include <gtest/gtest.h>

#include <fstream>

#include "core/ServiceAddressFile.h"
#include "tests/support/TempProgramFolder.h"

namespace {

TEST(ServiceAddressFile, ReadsBackWhatWasWrittenAndNothingElse) {
    // Each run gets its own temporary folder, so no address file exists at first.
    testsupport::TempProgramFolder folder;
    const std::string path = folder.Paths().ServiceAddressPath();
    EXPECT_FALSE(core::ReadServiceAddress(path).has_value()) << "no file";
    core::WriteServiceAddress(path, {"192.168.1.5", 8081});
    const auto read = core::ReadServiceAddress(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->ip, "192.168.1.5");
    EXPECT_EQ(read->port, 8081);
    // The addresses a service on every address binds, and IPv6, are addresses too.
    for (const std::string ip : {"0.0.0.0", "::", "::1", "fe80::1"}) {
        core::WriteServiceAddress(path, {ip, 8080});
        EXPECT_EQ(core::ReadServiceAddress(path).value_or(core::ServiceAddress{}).ip, ip);
    }

    // Refused in turn: no port, port 0, a port above 65535, trailing letters, a host name, a
    // malformed IPv6, no IP, and a thousand-digit port that must not overflow into a valid number.
    const std::string refused[] = {"",
                                   "127.0.0.1",
                                   "127.0.0.1 0",
                                   "127.0.0.1 70000",
                                   "127.0.0.1 80x",
                                   "localhost 80",
                                   ":::: 80",
                                   " 80",
                                   "127.0.0.1 " + std::string(1000, '8')};
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 40));
        // Written directly, bypassing WriteServiceAddress, so the reader sees the raw text; trunc
        // drops the previous case.
        std::ofstream(path, std::ios::trunc) << text;
        EXPECT_FALSE(core::ReadServiceAddress(path).has_value());
    }
    // Removal deletes the file, so the reader again finds no address.
    core::RemoveServiceAddress(path);
    EXPECT_FALSE(core::ReadServiceAddress(path).has_value());
}

}  // namespace
