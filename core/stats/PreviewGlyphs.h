#pragma once
// The simple HTML view of the desktop windows draws no form controls, so the radio buttons and
// check boxes of a question view become glyphs: ◉/○ for radio buttons, ☑/☐ for check boxes.

#include <string>

namespace core {

std::string DrawFormControlsAsGlyphs(std::string html);

}  // namespace core
