#include "core/sheet/CsvFile.h"

#include <fstream>

#include "core/Gbk.h"
#include "core/PrivateFile.h"
#include "core/sheet/SheetCells.h"

namespace core {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A plain decimal number, which a spreadsheet program reads as a number: it stays as it is.
bool IsPlainNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

// A text that a spreadsheet program would run as a formula (=, +, - or @ first; a tab or a carriage
// return first also starts one in some). Leading apostrophes are looked past, so that a text that
// already begins with one is guarded too and reading gives back exactly what was written.
bool NeedsFormulaGuard(std::string_view text) {
    if (IsPlainNumber(text)) {
        return false;
    }
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

// The text of a cell as read: the apostrophe that CsvCell put before a formula-like text goes.
std::string ReadCellText(std::string cell) {
    if (!cell.empty() && cell.front() == '\'' && NeedsFormulaGuard(std::string_view(cell).substr(1))) {
        cell.erase(0, 1);
    }
    return cell;
}

std::string DecodeText(std::string_view bytes) {
    std::string text;
    switch (TextFileToUtf8(bytes, text)) {
        case TextFileDecoding::Decoded:
            return text;
        case TextFileDecoding::MarkedButNotUtf8:
            throw SheetError("CSV 文件标明为 UTF-8，却含有不是 UTF-8 的字节");
        case TextFileDecoding::NeitherUtf8NorGbk:
            break;
    }
    throw SheetError("CSV 文件既不是 UTF-8 也不是 GBK 编码");
}

}  // namespace

std::string CsvCell(const std::string& text) {
    const std::string cell = NeedsFormulaGuard(text) ? "'" + text : text;
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        return cell;
    }
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvText(const Sheet& sheet) {
    std::string out(ByteOrderMark);
    for (const Sheet::Row& row : sheet.Rows()) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            if (column > 0) {
                out += ',';
            }
            out += CsvCell(row[column]);
        }
        out += "\r\n";
    }
    return out;
}

void WriteCsv(const Sheet& sheet, const std::string& path) {
    try {
        WritePrivateFile(path, CsvText(sheet));
    } catch (const PrivateFileError& error) {
        throw SheetError(error.what());
    }
}

Sheet ParseCsv(std::string_view bytes) {
    const std::string text = DecodeText(bytes);
    // Only cells with text are kept: a line of a million commas costs no more than an empty one.
    SheetCells cells;
    std::size_t row = 0;
    std::size_t column = 0;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.Set(row, column++, ReadCellText(std::move(cell)));
            cell.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            cells.Set(row++, column, ReadCellText(std::move(cell)));
            cell.clear();
            column = 0;
        } else {
            cell += c;
        }
    }
    cells.Set(row, column, ReadCellText(std::move(cell)));
    return cells.Build();
}

Sheet ReadCsv(const std::string& path) {
    return ParseCsv(ReadWorkbookBytes(path));
}

}  // namespace core
