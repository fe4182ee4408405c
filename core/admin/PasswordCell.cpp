/*
 * Turns what an administrator types into a password cell into a new hash or a refusal, and masks
 * stored values for display.
 */
#include "core/admin/PasswordCell.h"

#include "core/Gbk.h"
#include "core/PasswordHash.h"
#include "core/UserAccountRules.h"

namespace core::admin {

TPasswordCellEdit EditPasswordCell(const std::string& typed) {
    if (typed.empty()) {
        return {};
    }
    // Length is counted in UTF-8 characters, not bytes.
    if (Utf8CharacterCount(typed) < MinPasswordLength) {
        return {std::nullopt, std::string(PasswordTooShort)};
    }
    return {HashPassword(typed), {}};
}

std::string PasswordCellMask(const std::optional<std::string>& stored) {
    return stored && !stored->empty() ? std::string(6, '*') : std::string();
}

}  // namespace core::admin
