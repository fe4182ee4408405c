#pragma once
// A sheet as a printed page: a heading and a ruled table, drawn through QTextDocument so the
// print preview, a printer and a PDF file get the same page.

#include <QString>
#include <memory>
#include <vector>

#include "core/sheet/Sheet.h"

class QPrinter;
class QTextDocument;

namespace ui {

// The HTML of the printed sheet; cell texts are escaped. With labelColumn the first column is
// drawn white on green. The columns share the page in proportion to columnPixels (the widths the
// window shows; missing ones count as 100); only text columns wrap, so a number or a short word
// is never split over two lines.
QString SheetHtml(const QString& title, const core::Sheet& sheet, bool labelColumn,
                  const std::vector<int>& columnPixels = {});

// The printed page as a document; printing lays it out on the printer's page.
std::unique_ptr<QTextDocument> SheetDocument(const QString& title, const core::Sheet& sheet, bool labelColumn,
                                             const std::vector<int>& columnPixels);

void PrintSheet(QPrinter& printer, const QString& title, const core::Sheet& sheet, bool labelColumn,
                const std::vector<int>& columnPixels = {});

}  // namespace ui
