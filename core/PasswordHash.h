#pragma once
// Users' passwords are kept as salted Argon2id hashes (libsodium's encoded form, salt and costs
// included), never as the password itself.

#include <string>
#include <string_view>

namespace core {

// Throws std::runtime_error when hashing fails (out of memory).
std::string HashPassword(std::string_view password);
// True when password matches the stored hash; false for anything that is not a hash of ours.
bool VerifyPassword(std::string_view password, const std::string& storedHash);
// Spends the same effort as a real check, so an unknown user name answers as slowly as a wrong password.
void VerifyAgainstDummyHash(std::string_view password);

}  // namespace core
