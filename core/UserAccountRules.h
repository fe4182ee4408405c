#pragma once
// The rules every account meets, however it is made (registration on the web pages or the bulk
// import), so that every account can log in.

#include <cstddef>
#include <string_view>

namespace core {

// Counted in characters, not bytes: 20 Chinese characters are as good as 20 letters.
inline constexpr std::size_t MaxUserNameLength = 20;
inline constexpr std::size_t MinPasswordLength = 6;
// What the registration page and the user browser's password cell say of a shorter password.
inline constexpr std::string_view PasswordTooShort = "密码至少需要 6 个字符。";

// False for a name holding a control character (NUL included) or starting or ending with a blank
// (space, no-break space, ideographic space): those hide in a name and make a second account that
// looks like the first.
bool IsAcceptableUserName(std::string_view name);

}  // namespace core
