#pragma once
// The one contains-match of the program: the paged lists filter their loaded rows with it, and every
// database connection offers it to SQL as Contains(text, search).

#include <string_view>

namespace core {

// True when text contains the search as SQL LIKE "%" + search + "%" would find it: "%" stands for
// any run of characters, "_" for one character, ASCII letters match either case.
bool LikeContains(std::string_view text, std::string_view search);

}  // namespace core
