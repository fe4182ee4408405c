#pragma once
// Texts of the desktop program kept enciphered in the program file: the About box's links and the
// messages of the "-author" and "-mail" arguments.

#include <string>

namespace app {

std::string AuthorText();
std::string MailText();
std::string WebsiteLink();
std::string MailLink();

}  // namespace app
