// Tests of listening addresses and ports.

#include <gtest/gtest.h>

#include <optional>

#include "core/AddressText.h"

namespace {

// ---------------------------------------------------------------------------------------------
// IsValidIPv4

struct IpCase {
    const char* text;
    bool valid;
};

class AddressTextIsValidIPv4 : public ::testing::TestWithParam<IpCase> {};

TEST_P(AddressTextIsValidIPv4, Decides) {
    // The text is printed in quotes so that cases such as a trailing space are visible in a
    // failure message.
    EXPECT_EQ(core::IsValidIPv4(GetParam().text), GetParam().valid) << '"' << GetParam().text << '"';
}

// These cases fix the rules: a first part of 0 is refused, leading zeros and empty parts at the
// ends or between dots are accepted while four numbers remain ("1..2.3.4"), but "1.2..3", with
// only three numbers, is refused. Overlong digit runs, signs, letters and trailing spaces are
// refused as well.
INSTANTIATE_TEST_SUITE_P(
    AddressText, AddressTextIsValidIPv4,
    ::testing::Values(IpCase{"127.0.0.1", true}, IpCase{"192.168.1.255", true},
                      IpCase{"255.255.255.255", true}, IpCase{"1.0.0.0", true}, IpCase{"0.0.0.0", false},
                      IpCase{"0.1.2.3", false}, IpCase{"256.1.1.1", false}, IpCase{"1.1.1.256", false},
                      IpCase{"1.2.3", false}, IpCase{"1.2.3.4.5", false}, IpCase{"1..2.3.4", true},
                      IpCase{".1.2.3.4.", true}, IpCase{"1.2..3", false}, IpCase{"", false},
                      IpCase{"....", false}, IpCase{"a.b.c.d", false}, IpCase{"1.2.3.x", false},
                      IpCase{"1.2.3.-1", false}, IpCase{"1.2.3.4 ", false}, IpCase{"001.002.003.004", true},
                      IpCase{"1.2.3.0000255", true}, IpCase{"1.2.3.99999999999999999999", false},
                      IpCase{"localhost", false}));

// ---------------------------------------------------------------------------------------------
// ParsePort

// The listening port: a whole number in the range a service may bind, nothing otherwise.
TEST(AddressTextParsePort, ListeningPortsOnly) {
    // 0 and anything above 65535 are refused, and so are a leading minus sign and trailing
    // letters.
    for (const char* refused : {"0", "65536", "99999", "-80", "80a"}) {
        EXPECT_EQ(core::ParsePort(refused), std::nullopt) << refused;
    }
    // Both ends of the accepted range, 1 and 65535, are returned unchanged.
    EXPECT_EQ(core::ParsePort("65535"), 65535);
    EXPECT_EQ(core::ParsePort("1"), 1);
}

}  // namespace
