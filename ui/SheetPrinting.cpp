#include "ui/SheetPrinting.h"

#include <QPrinter>
#include <QTextDocument>

namespace ui {

namespace {

// The label cells of the summary sheets: RGB 51, 153, 102 with white text.
constexpr const char* LabelCellStyle = "background-color:#339966;color:#ffffff;";

QString CellHtml(const std::string& text, bool label) {
    QString escaped = QString::fromStdString(text).toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    const QString style = label ? QString::fromLatin1(LabelCellStyle) : QString();
    return QStringLiteral("<td style=\"%1\">%2</td>").arg(style, escaped);
}

}  // namespace

QString SheetHtml(const QString& title, const core::Sheet& sheet, bool labelColumn) {
    QString html = QStringLiteral("<html><body><h3>%1</h3>").arg(title.toHtmlEscaped());
    html += QStringLiteral(
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
        "style=\"border-collapse:collapse;\">");
    const std::size_t columns = sheet.ColumnCount();
    for (std::size_t row = 0; row < sheet.RowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (std::size_t column = 0; column < columns; ++column) {
            html += CellHtml(sheet.Cell(row, column), labelColumn && column == 0);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

void PrintSheet(QPrinter& printer, const QString& title, const core::Sheet& sheet, bool labelColumn) {
    QTextDocument document;
    document.setHtml(SheetHtml(title, sheet, labelColumn));
    document.print(&printer);
}

}  // namespace ui
