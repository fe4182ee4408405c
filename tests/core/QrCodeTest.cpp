/*
 * Checks the address and link a running service shows to others, and the QR code printed for that
 * link. ReachableAddress chooses among the machine's IPv4 addresses and ServiceUrl builds the
 * link. EncodeQr with QrHalfBlocks turns a link into terminal text, which a test decoder reads
 * back from a picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/QrCode.h"
#include "core/ServiceAddress.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/TempProgramFolder.h"

TEST(ServiceAddress, AllAddressesShowTheLanAddress) {
    const struct Case {
        const char* listen;
        std::vector<std::string> machine;
        const char* expected;
    } cases[] = {
        {"192.168.1.5", {"127.0.0.1", "10.0.0.7"}, "192.168.1.5"},  // a chosen address is kept
        {"127.0.0.1", {"10.0.0.7"}, "127.0.0.1"},
        {"", {"127.0.0.1", "192.168.1.20"}, "192.168.1.20"},
        {"0.0.0.0", {"127.0.0.1", "169.254.3.4", "203.0.113.9", "10.0.0.7"}, "10.0.0.7"},
        {"::", {"127.0.0.1", "192.168.1.20"}, "192.168.1.20"},  // both families: still a LAN address
        {"", {"172.15.0.1", "172.32.0.1", "172.31.255.1"}, "172.31.255.1"},  // 172.16/12 edges
        {"", {"127.0.0.1", "203.0.113.9"}, "203.0.113.9"},
        {"", {"127.0.0.1", "169.254.3.4"}, "127.0.0.1"},
        {"", {}, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ReachableAddress(c.listen, c.machine), c.expected) << "listen \"" << c.listen << "\"";
    }
}

// The port is left out only when it is the scheme's own, and an IPv6 host goes in brackets.
TEST(ServiceAddress, UrlLeavesOutTheDefaultPort) {
    EXPECT_EQ(core::ServiceUrl("10.0.0.7", 80, false), "http://10.0.0.7/");
    EXPECT_EQ(core::ServiceUrl("10.0.0.7", 8080, false), "http://10.0.0.7:8080/");
    EXPECT_EQ(core::ServiceUrl("10.0.0.7", 443, true), "https://10.0.0.7/");
    EXPECT_EQ(core::ServiceUrl("10.0.0.7", 80, true), "https://10.0.0.7:80/");
    EXPECT_EQ(core::ServiceUrl("fd00::7", 8080, false), "http://[fd00::7]:8080/");
}

TEST(MachineAddresses, ListsTheLoopbackAddress) {
    const std::vector<std::string> addresses = core::MachineIPv4Addresses();
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
}

// The printed code read back by a real scanner, from small codes to ones with alignment patterns
// and version blocks.
TEST(QrCode, HalfBlocksScanAsTheText) {
    testsupport::TempProgramFolder folder;
    const std::string picture = folder.Folder() + "code.pbm";
    for (const std::string& text : std::vector<std::string>{
             "http://10.0.0.7/", "https://192.168.100.200:65535/",
             "http://192.168.1.20:8080/" + std::string(120, 'x') + "?topic=%E9%97%AE%E5%8D%B7"}) {
        const core::QrMatrix matrix = core::EncodeQr(text);
        const std::string blocks = core::QrHalfBlocks(matrix);
        const std::vector<std::vector<bool>> modules = testsupport::ModulesFromHalfBlocks(blocks);
        // Two rows a line: the quiet zone on all four sides, the last line's lower half outside.
        const std::size_t side = matrix.size + 2 * core::QrQuietZone;
        // With two module rows to a text line, an odd side such as 29 yields 30 rows, the extra
        // one lying outside the code.
        ASSERT_EQ(modules.size(), side + side % 2) << text;
        ASSERT_EQ(modules.front().size(), side) << text;
        testsupport::WriteModulesPbm(picture, modules, 4);
        EXPECT_EQ(testsupport::DecodeQrImage(picture), std::vector<std::string>{text});
    }
}

TEST(QrCode, RefusesATextTooLongForAnyCode) {
    // Three thousand bytes is more than the largest QR version holds in byte mode.
    EXPECT_THROW(core::EncodeQr(std::string(3000, 'x')), std::runtime_error);
}
