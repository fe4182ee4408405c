#pragma once
// The password column of the user browser: the stored hash is never shown or edited as text; what
// the administrator types there is a new password.

#include <cstddef>
#include <optional>
#include <string>

namespace core::admin {

struct TPasswordCellEdit {
    std::optional<std::string> stored;  // the new hash; none: the cell keeps what it holds
    std::string refusal;                // set when the typed password is refused
};

// What a password cell stores after the administrator typed `typed`: nothing typed keeps the old
// password, a password shorter than registration allows is refused, anything else is hashed as
// registration hashes it. Throws when hashing fails.
TPasswordCellEdit EditPasswordCell(const std::string& typed);

// What the cell shows for a stored value: a fixed mask for any password, so neither the hash nor
// its length reaches the screen; nothing for an account without one.
std::string PasswordCellMask(const std::optional<std::string>& stored);

}  // namespace core::admin
