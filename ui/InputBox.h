#pragma once
// The input box of the program: one line of text, or nothing when cancelled.

#include <optional>
#include <string>

namespace ui {

class IInputBox {
public:
    virtual ~IInputBox() = default;
    virtual std::optional<std::string> Ask(const std::string& caption, const std::string& prompt,
                                           const std::string& defaultText) = 0;
};

}  // namespace ui
