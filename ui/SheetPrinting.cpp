/*
 * Turns a sheet into an HTML page with a heading and a bordered table, and prints it through
 * QTextDocument. Column widths become page percentages in proportion to the given pixels, with 100
 * for missing or non-positive ones. A column wraps only when some cell is neither a number nor
 * short. The first row carries the widths, and the label column gets the green style.
 */
#include "ui/SheetPrinting.h"

#include <QPrinter>
#include <QTextDocument>
#include <numeric>

#include "core/AsciiText.h"
#include "core/Gbk.h"
#include "core/NumberText.h"

namespace ui {

namespace {

// The label cells of the summary sheets: RGB 51, 153, 102 with white text.
constexpr const char* LabelCellStyle = "background-color:#339966;color:#ffffff;";
// A column whose cells are all numbers or at most this many characters is not text: its cells
// keep to one line, so "15" or "正确" is never printed as "1 / 5" or "正 / 确".
constexpr std::size_t ShortCellCharacters = 12;
// Width used for a column without a positive entry in columnPixels.
constexpr int DefaultColumnPixels = 100;

// One long non-number cell is enough; e.g. a column of "15", "正确" and "" never wraps, while one
// 13-character text makes it wrap.
bool IsTextColumn(const core::Sheet& sheet, std::size_t column) {
    for (std::size_t row = 0; row < sheet.RowCount(); ++row) {
        const std::string text = core::Trim(sheet.Cell(row, column));
        if (!core::IsNumber(text) && core::Utf8CharacterCount(text) > ShortCellCharacters) {
            return true;
        }
    }
    return false;
}

// Escapes the text, then turns its newlines into line breaks; a non-wrapping cell adds nowrap to
// its style, and the width attribute is left out when width is empty.
QString CellHtml(const std::string& text, bool label, bool wraps, const QString& width) {
    QString escaped = QString::fromStdString(text).toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QString style = label ? QString::fromLatin1(LabelCellStyle) : QString();
    if (!wraps) {
        style += QStringLiteral("white-space:nowrap;");
    }
    const QString widthAttribute = width.isEmpty() ? QString() : QStringLiteral(" width=\"%1\"").arg(width);
    return QStringLiteral("<td%1 style=\"%2\">%3</td>").arg(widthAttribute, style, escaped);
}

}  // namespace

QString SheetHtml(const QString& title, const core::Sheet& sheet, bool labelColumn,
                  const std::vector<int>& columnPixels) {
    const std::size_t columns = sheet.ColumnCount();
    std::vector<int> pixels(columns, DefaultColumnPixels);
    std::vector<bool> wraps(columns, false);
    for (std::size_t column = 0; column < columns; ++column) {
        if (column < columnPixels.size() && columnPixels[column] > 0) {
            pixels[column] = columnPixels[column];
        }
        wraps[column] = IsTextColumn(sheet, column);
    }
    // Summed as double so the percentages below are not cut by integer division; e.g. widths 100
    // and 300 give 25.00% and 75.00%.
    const double total = std::accumulate(pixels.begin(), pixels.end(), 0.0);
    QString html = QStringLiteral("<html><body><h3>%1</h3>").arg(title.toHtmlEscaped());
    html += QStringLiteral(
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
        "style=\"border-collapse:collapse;\">");
    for (std::size_t row = 0; row < sheet.RowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (std::size_t column = 0; column < columns; ++column) {
            // The widths go on the first row, which fixes the table's columns.
            const QString width =
                row == 0 ? QString::number(100.0 * pixels[column] / total, 'f', 2) + QLatin1Char('%')
                         : QString();
            html += CellHtml(sheet.Cell(row, column), labelColumn && column == 0, wraps[column], width);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

std::unique_ptr<QTextDocument> SheetDocument(const QString& title, const core::Sheet& sheet, bool labelColumn,
                                             const std::vector<int>& columnPixels) {
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(SheetHtml(title, sheet, labelColumn, columnPixels));
    return document;
}

void PrintSheet(QPrinter& printer, const QString& title, const core::Sheet& sheet, bool labelColumn,
                const std::vector<int>& columnPixels) {
    // The document is laid out on the printer's page and freed after printing.
    SheetDocument(title, sheet, labelColumn, columnPixels)->print(&printer);
}

}  // namespace ui
