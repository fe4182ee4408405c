#include "core/sheet/CsvFile.h"

#include <fstream>
#include <sstream>

#include "core/Gbk.h"
#include "core/PrivateFile.h"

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
    if (bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
        bytes.remove_prefix(ByteOrderMark.size());
        if (!IsValidUtf8(bytes)) {
            throw SheetError("The CSV text is marked as UTF-8 but holds bytes that are not UTF-8");
        }
        return std::string(bytes);
    }
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    try {
        return GbkToUtf8(bytes);
    } catch (const GbkError& error) {
        throw SheetError(std::string("The CSV text is neither UTF-8 nor GBK: ") + error.what());
    }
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
    Sheet sheet;
    Sheet::Row row;
    std::string cell;
    bool quoted = false;
    bool rowStarted = false;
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
            rowStarted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            rowStarted = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            row.push_back(std::move(cell));
            cell.clear();
            sheet.AddRow(std::move(row));
            row.clear();
            rowStarted = false;
        } else {
            cell += c;
            rowStarted = true;
        }
    }
    if (rowStarted) {
        row.push_back(std::move(cell));
        sheet.AddRow(std::move(row));
    }
    sheet.TrimEmptyEdges();
    return sheet;
}

Sheet ReadCsv(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw SheetError("Cannot open \"" + path + "\"");
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return ParseCsv(bytes.str());
}

}  // namespace core
