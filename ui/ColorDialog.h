#pragma once
// The colour dialog of the program: picks a colour, or nothing when cancelled.

#include <optional>
#include <string>

#include "core/HlsColor.h"

namespace ui {

class IColorDialog {
public:
    virtual ~IColorDialog() = default;
    virtual std::optional<core::RgbColor> PickColor(const std::string& caption) = 0;
};

}  // namespace ui
