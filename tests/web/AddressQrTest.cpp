#include <gtest/gtest.h>

#include "app/server/AddressQr.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/TempProgramFolder.h"

// What --qr prints for a service on all addresses: the LAN address, in words and as a code that a
// scanner reads back from the terminal's half blocks.
TEST(AddressQr, PrintsTheLanAddressAndItsCode) {
    const std::string printed = app::AddressQrText("", 8080, false, {"127.0.0.1", "192.168.1.20"});
    const std::string::size_type firstLineEnd = printed.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos);
    EXPECT_EQ(printed.substr(0, firstLineEnd), "Scan to open http://192.168.1.20:8080/");

    testsupport::TempProgramFolder folder;
    const std::string picture = folder.Folder() + "terminal.pbm";
    testsupport::WriteModulesPbm(picture,
                                 testsupport::ModulesFromHalfBlocks(printed.substr(firstLineEnd + 1)), 4);
    EXPECT_EQ(testsupport::DecodeQrImage(picture), std::vector<std::string>{"http://192.168.1.20:8080/"});
}

// Phones cannot open this machine's loopback address: instead of a code that leads nowhere, --qr says
// why there is none and how to listen on the network.
TEST(AddressQr, RefusesToOfferTheLoopbackAddressToPhones) {
    for (const auto& [ip, machine] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"127.0.0.1", {"127.0.0.1", "192.168.1.20"}}, {"", {"127.0.0.1"}}, {"0.0.0.0", {}}}) {
        SCOPED_TRACE(ip);
        const std::string printed = app::AddressQrText(ip, 8080, false, machine);
        EXPECT_EQ(printed.rfind("No QR code: phones cannot reach 127.0.0.1", 0), 0u) << printed;
        EXPECT_NE(printed.find("listen on the network"), std::string::npos);
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line, no code";
    }
}
