#pragma once
// The product's name and version as pages and windows show them.

#include <string>

namespace core {

inline constexpr const char* ProductVersion = " v1.2";

// The product text, kept enciphered in the program.
std::string ProductText();
// "【" + product text + "】" + " v1.2", the text of every page's version place.
std::string VersionLabel();

}  // namespace core
