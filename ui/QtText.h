#pragma once
// The one crossing from the core's UTF-8 strings to Qt's text.

#include <QString>
#include <string>

namespace ui {

// The core's strings are UTF-8 throughout (GBK is decoded at the edges), so the whole byte range
// converts as is, embedded NULs included.
inline QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace ui
