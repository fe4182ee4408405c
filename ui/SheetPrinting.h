#pragma once
// A sheet as a printed page: a heading and a ruled table, drawn through QTextDocument so the
// print preview, a printer and a PDF file get the same page.

#include <QString>

#include "core/sheet/Sheet.h"

class QPrinter;

namespace ui {

// The HTML of the printed sheet; cell texts are escaped. With labelColumn the first column is
// drawn white on green.
QString SheetHtml(const QString& title, const core::Sheet& sheet, bool labelColumn);

void PrintSheet(QPrinter& printer, const QString& title, const core::Sheet& sheet, bool labelColumn);

}  // namespace ui
