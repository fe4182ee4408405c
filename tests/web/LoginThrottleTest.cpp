// The login throttle on a clock that stands still: memory bounded whatever names are sent, waits that
// grow per account and address, and the people it must not lock out: a classroom behind one address,
// an account's owner while others guess its password, real accounts while made-up names flood in.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/FakeClock.h"
#include "web/LoginThrottle.h"

namespace {

using testsupport::FakeClock;
using web::TLoginThrottle;
using web::TLoginThrottleOptions;

std::string Address(int n) {
    return "10.0." + std::to_string(n / 256) + "." + std::to_string(n % 256);
}

void FailTimes(TLoginThrottle& throttle, const std::string& name, const std::string& address, int times,
               bool isAccount = true) {
    for (int i = 0; i < times; ++i) {
        throttle.Failed(name, address, isAccount);
    }
}

TEST(LoginThrottleTest, MegabyteNamesCostNoMoreThanShortOnesAndTheTablesStayCapped) {
    FakeClock clock(1000000);
    TLoginThrottle throttle({}, clock.AsClock());
    // 1,300 failures with long names from 65 addresses, as the attack sent them (with 1 MB names).
    std::string name(256 * 1024, 'x');
    for (int i = 0; i < 1300; ++i) {
        name.replace(0, 8, std::to_string(10000000 + i));
        throttle.Failed(name, Address(i % 65), false);
    }
    EXPECT_EQ(throttle.EntryCount(), 1300u + 1300u + 65u);
    EXPECT_LT(throttle.TableBytes(), 1024u * 1024u) << "the names are kept, not their digests";

    // However many names and addresses come, each table keeps its caps.
    TLoginThrottleOptions small;
    small.maxEntries = 1000;
    small.maxBytes = 64 * 1024;
    TLoginThrottle capped(small, clock.AsClock());
    for (int i = 0; i < 20000; ++i) {
        capped.Failed("junk" + std::to_string(i), Address(i), false);
    }
    EXPECT_LE(capped.TableBytes(), 3 * small.maxBytes);
    EXPECT_LE(capped.EntryCount(), 3 * small.maxEntries);
}

TEST(LoginThrottleTest, WaitsGrowThenLockOutAndAreForgottenAfterAQuietQuarterHour) {
    FakeClock clock(1000000);
    TLoginThrottle throttle({}, clock.AsClock());
    FailTimes(throttle, "Zhang", "10.0.0.1", 3);
    EXPECT_EQ(throttle.WaitBefore("zhang", "10.0.0.1"), 1) << "names compare without regard to case";
    throttle.Failed("zhang", "10.0.0.1", true);
    EXPECT_EQ(throttle.WaitBefore("zhang", "10.0.0.1"), 2);
    FailTimes(throttle, "zhang", "10.0.0.1", 6);
    EXPECT_EQ(throttle.WaitBefore("zhang", "10.0.0.1"), 15 * 60) << "ten failures lock the pair";
    clock.Advance(15 * 60);
    EXPECT_EQ(throttle.WaitBefore("zhang", "10.0.0.1"), 0);

    // A right password clears the pair at once.
    FailTimes(throttle, "zhang", "10.0.0.1", 5);
    throttle.Succeeded("zhang", "10.0.0.1");
    EXPECT_EQ(throttle.WaitBefore("zhang", "10.0.0.1"), 0);
}

TEST(LoginThrottleTest, AClassroomBehindOneAddressIsNotHeldUpByOneStudent) {
    FakeClock clock(1000000);
    TLoginThrottle throttle({}, clock.AsClock());
    const std::string school = "203.0.113.7";
    // One student locks their own account from the school's address ...
    FailTimes(throttle, "student0", school, 10);
    EXPECT_GT(throttle.WaitBefore("student0", school), 0);
    // ... and 59 more mistype their passwords four times each: 246 failures in a minute.
    for (int s = 1; s < 60; ++s) {
        FailTimes(throttle, "student" + std::to_string(s), school, 4);
    }
    EXPECT_EQ(throttle.WaitBefore("student60", school), 0) << "a classmate who has not failed waits";
    EXPECT_EQ(throttle.WaitBefore("student1", school), 2) << "only the pair that failed waits";

    // Beyond the address's budget every name from it waits: several hundred failures is guessing.
    for (int i = 0; i < 300; ++i) {
        throttle.Failed("guess" + std::to_string(i), school, false);
    }
    EXPECT_GT(throttle.WaitBefore("student60", school), 0);
    EXPECT_EQ(throttle.WaitBefore("student60", "198.51.100.1"), 0) << "other addresses are not touched";
}

TEST(LoginThrottleTest, AnAccountAttackedFromElsewhereStillLogsInFromItsOwnAddress) {
    FakeClock clock(1000000);
    TLoginThrottle throttle({}, clock.AsClock());
    // 200 addresses try the account's password once or twice each, too fast for the per-pair waits.
    for (int a = 0; a < 200; ++a) {
        FailTimes(throttle, "teacher", Address(a), 1 + a % 2);
    }
    EXPECT_EQ(throttle.WaitBefore("teacher", "192.168.1.20"), 0) << "the owner's address never failed";
    EXPECT_EQ(throttle.WaitBefore("teacher", Address(1)), 15 * 60)
        << "an address that failed for it is held to the account's count";
    EXPECT_EQ(throttle.WaitBefore("pupil", Address(1)), 0) << "the other accounts from it are not";
}

TEST(LoginThrottleTest, MadeUpNamesAreEvictedFirstAndNeverResetARealAccount) {
    FakeClock clock(1000000);
    TLoginThrottleOptions options;
    options.maxEntries = 100;
    TLoginThrottle throttle(options, clock.AsClock());
    FailTimes(throttle, "teacher", "10.9.9.9", 10);
    ASSERT_EQ(throttle.WaitBefore("teacher", "10.9.9.9"), 15 * 60);
    // 10,020 failures with made-up names from 501 addresses, as the attack sent them.
    for (int i = 0; i < 10020; ++i) {
        throttle.Failed("junk" + std::to_string(i), Address(i % 501), false);
    }
    EXPECT_EQ(throttle.WaitBefore("teacher", "10.9.9.9"), 15 * 60);
    EXPECT_EQ(throttle.WaitBefore("junk0", Address(0)), 0) << "the oldest made-up names went";
}

}  // namespace
