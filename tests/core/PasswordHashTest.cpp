#include <gtest/gtest.h>

#include "core/PasswordHash.h"

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndSaltsEveryHash) {
    const std::string hash = core::HashPassword("密码 secret");
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(hash.find("secret"), std::string::npos);
    EXPECT_TRUE(core::VerifyPassword("密码 secret", hash));
    EXPECT_FALSE(core::VerifyPassword("密码 Secret", hash));
    EXPECT_FALSE(core::VerifyPassword("", hash));
    EXPECT_NE(core::HashPassword("密码 secret"), hash);
    // A password stored in the clear (or anything else) never verifies, not even against itself.
    EXPECT_FALSE(core::VerifyPassword("plain", "plain"));
    EXPECT_FALSE(core::VerifyPassword("", ""));
}
