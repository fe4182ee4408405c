#pragma once
// The colour dialog on Qt.

#include "ui/ColorDialog.h"

class QWidget;

namespace ui {

class TQtColorDialog : public IColorDialog {
public:
    explicit TQtColorDialog(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<core::RgbColor> PickColor(const std::string& caption) override;

private:
    QWidget* m_parent;
};

}  // namespace ui
