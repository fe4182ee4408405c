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
