/*
 * Asks for a colour in Qt's dialog, starting at black, and returns its RGB parts.
 */
#include "ui/QtColorDialog.h"

#include <QColorDialog>

namespace ui {

std::optional<core::RgbColor> TQtColorDialog::PickColor(const std::string& caption) {
    const QColor color = QColorDialog::getColor(Qt::black, m_parent, QString::fromStdString(caption));
    // Cancelling gives an invalid colour, hence nothing.
    if (!color.isValid()) {
        return std::nullopt;
    }
    return core::RgbColor{color.red(), color.green(), color.blue()};
}

}  // namespace ui
