/*
 * Applies the account table's limits: it looks up a column's character limit, builds a message
 * when a text's character count is over that limit, and screens user names for control characters
 * and blanks at either end.
 */
#include "core/UserAccountRules.h"

#include "core/Gbk.h"

namespace core {

std::size_t UserFieldMaxLength(std::string_view column) {
    for (const TUserFieldLength& field : UserFieldLengths) {
        if (field.column == column) {
            return field.maxCharacters;
        }
    }
    return 0;
}

std::string UserFieldLengthFault(std::string_view column, std::string_view text) {
    for (const TUserFieldLength& field : UserFieldLengths) {
        if (field.column == column && Utf8CharacterCount(text) > field.maxCharacters) {
            return std::string(field.caption) + "不能超过 " + std::to_string(field.maxCharacters) + " 个字符";
        }
    }
    return {};
}

bool IsAcceptableUserName(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // In UTF-8, 0xC2 followed by a byte below 0xA0 covers U+0080..U+009F, the C1 control
        // characters; a 0xC2 in the last byte is not tested this way.
        const bool c1Control =
            c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0;
        if (c < 0x20 || c == 0x7F || c1Control) {
            return false;
        }
    }
    for (std::string_view blank : {" ", "\u00A0", "\u3000"}) {
        if (name.starts_with(blank) || name.ends_with(blank)) {
            return false;
        }
    }
    return true;
}

}  // namespace core
