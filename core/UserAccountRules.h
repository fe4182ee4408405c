#pragma once
// The rules every account meets, however it is made (registration on the web pages or the bulk
// import), so that every account can log in.

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// Counted in characters, not bytes: 20 Chinese characters are as good as 20 letters.
inline constexpr std::size_t MaxUserNameLength = 20;
inline constexpr std::size_t MinPasswordLength = 6;
// What the registration page and the user browser's password cell say of a shorter password.
inline constexpr std::string_view PasswordTooShort = "密码至少需要 6 个字符。";

// The longest text of each column of an account, in characters: the lengths its table declares,
// which the registration form, the bulk import and the form's own maxlength keep to. Caption: the
// field's name in messages.
struct TUserFieldLength {
    std::string_view column;
    std::string_view caption;
    std::size_t maxCharacters;
};
inline constexpr TUserFieldLength UserFieldLengths[] = {
    {"Username", "用户名", MaxUserNameLength},
    {"ID", "编号", 30},
    {"Name", "姓名", 10},
    {"Nickname", "昵称", 20},
    {"Sex", "性别", 2},
    {"Unit", "单位", 30},
    {"Address", "地址", 50},
    {"EMail", "电子邮件", 30},
    {"Phone", "电话", 30},
    {"QQ", "QQ", 30},
    {"MSN", "MSN", 30},
};
// Passwords are stored as hashes; the bound only keeps a form from sending megabytes to hash.
inline constexpr std::size_t MaxPasswordLength = 128;

// The length of a column of User, 0 for a column without one (the note, the dates).
std::size_t UserFieldMaxLength(std::string_view column);
// "姓名不能超过 10 个字符" when the text is longer than its column takes, else empty.
std::string UserFieldLengthFault(std::string_view column, std::string_view text);

// False for a name holding a control character (NUL included) or starting or ending with a blank
// (space, no-break space, ideographic space): those hide in a name and make a second account that
// looks like the first.
bool IsAcceptableUserName(std::string_view name);

}  // namespace core
