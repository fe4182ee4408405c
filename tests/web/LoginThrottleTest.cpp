// The login throttle's memory bound: however many names are tried, it keeps the newest only.

#include <gtest/gtest.h>

#include "tests/support/FakeClock.h"
#include "web/LoginThrottle.h"

TEST(LoginThrottleTest, KeepsOnlyTheMostRecentlyFailedEntries) {
    testsupport::FakeClock clock(1000000);
    web::TLoginThrottleOptions options;
    options.accountFreeFailures = 0;
    options.addressFreeFailures = 100;
    options.maxEntries = 2;
    web::TLoginThrottle throttle(options, clock.AsClock());
    throttle.Failed("a", "10.0.0.1");
    throttle.Failed("b", "10.0.0.2");
    throttle.Failed("a", "10.0.0.1");  // "a" is now the most recent
    throttle.Failed("c", "10.0.0.3");  // "b" goes
    EXPECT_GT(throttle.WaitBefore("A", "10.0.0.9"), 0) << "names compare without regard to case";
    EXPECT_EQ(throttle.WaitBefore("b", "10.0.0.9"), 0);
    EXPECT_GT(throttle.WaitBefore("c", "10.0.0.9"), 0);
}
