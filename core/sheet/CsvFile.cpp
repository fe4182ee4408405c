#include "core/sheet/CsvFile.h"

#include <fstream>

#include "core/Gbk.h"
#include "core/PrivateFile.h"
#include "core/sheet/SheetCells.h"

namespace core {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

void AppendCell(std::string& out, const std::string& cell) {
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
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

std::string CsvText(const Sheet& sheet) {
    std::string out(ByteOrderMark);
    for (const Sheet::Row& row : sheet.Rows()) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            if (column > 0) {
                out += ',';
            }
            AppendCell(out, row[column]);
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
            cells.Set(row, column++, std::move(cell));
            cell.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            cells.Set(row++, column, std::move(cell));
            cell.clear();
            column = 0;
        } else {
            cell += c;
        }
    }
    cells.Set(row, column, std::move(cell));
    return cells.Build();
}

Sheet ReadCsv(const std::string& path) {
    return ParseCsv(ReadWorkbookBytes(path));
}

}  // namespace core
