#include "core/sheet/XlsxFile.h"

#include <expat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/sheet/CellText.h"

namespace core {

namespace {

// ---- writing ----

// Sheet names may not hold []:*?/\ and are at most 31 characters long.
std::string ValidSheetName(const std::string& wanted) {
    std::string name;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < wanted.size() && characters < 31; ++characters) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(wanted[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        std::string character = wanted.substr(i, length);
        if (character.find_first_of("[]:*?/\\") != std::string::npos) {
            character = "_";
        }
        name += character;
        i += length;
    }
    while (!name.empty() && name.front() == '\'') {
        name.erase(0, 1);
    }
    while (!name.empty() && name.back() == '\'') {
        name.pop_back();
    }
    return name.empty() ? "Sheet1" : name;
}

// ---- reading: the zip container ----

class ZipArchive {
public:
    explicit ZipArchive(const std::string& path) : m_path(path) {
        int error = 0;
        m_zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (m_zip == nullptr) {
            zip_error_t zipError;
            zip_error_init_with_code(&zipError, error);
            const std::string cause = zip_error_strerror(&zipError);
            zip_error_fini(&zipError);
            throw SheetError("Cannot open the workbook \"" + path + "\": " + cause);
        }
    }
    ~ZipArchive() { zip_discard(m_zip); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    std::optional<std::string> Read(const std::string& name) {
        zip_stat_t stat;
        if (zip_stat(m_zip, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
            return std::nullopt;
        }
        zip_file_t* file = zip_fopen(m_zip, name.c_str(), 0);
        if (file == nullptr) {
            throw SheetError("Cannot read " + name + " in \"" + m_path + "\"");
        }
        std::string bytes(stat.size, '\0');
        const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
            throw SheetError("Cannot read " + name + " in \"" + m_path + "\"");
        }
        return bytes;
    }

    std::string ReadRequired(const std::string& name) {
        std::optional<std::string> bytes = Read(name);
        if (!bytes) {
            throw SheetError("\"" + m_path + "\" is not an Excel workbook: " + name + " is missing");
        }
        return *bytes;
    }

private:
    std::string m_path;
    zip_t* m_zip = nullptr;
};

// ---- reading: XML through expat, element names without their namespace prefix ----

std::string_view LocalName(const char* name) {
    std::string_view view(name);
    const std::size_t colon = view.rfind(':');
    return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

using Attributes = std::map<std::string, std::string, std::less<>>;

struct XmlHandlers {
    std::function<void(std::string_view, const Attributes&)> start;
    std::function<void(std::string_view)> end;
    std::function<void(std::string_view)> text;
};

void ParseXml(const std::string& bytes, const std::string& what, XmlHandlers& handlers) {
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                        XML_ParserFree);
    XML_SetUserData(parser.get(), &handlers);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& self = *static_cast<XmlHandlers*>(data);
            if (!self.start) {
                return;
            }
            Attributes map;
            for (int i = 0; attributes[i] != nullptr; i += 2) {
                map.emplace(std::string(LocalName(attributes[i])), attributes[i + 1]);
            }
            self.start(LocalName(name), map);
        },
        [](void* data, const XML_Char* name) {
            auto& self = *static_cast<XmlHandlers*>(data);
            if (self.end) {
                self.end(LocalName(name));
            }
        });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
        auto& self = *static_cast<XmlHandlers*>(data);
        if (self.text) {
            self.text(std::string_view(text, static_cast<std::size_t>(length)));
        }
    });
    if (XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_ERROR) {
        throw SheetError("The workbook's " + what +
                         " is not valid XML: " + XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
}

std::string Attribute(const Attributes& attributes, std::string_view name) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

// Strings in the file format escape characters XML cannot hold as _xHHHH_.
std::string UnescapeXstring(const std::string& text) {
    if (text.find("_x") == std::string::npos) {
        return text;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "_x") == 0 && i + 6 < text.size() && text[i + 6] == '_') {
            const std::string hex = text.substr(i + 2, 4);
            char* end = nullptr;
            const long code = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 4) {
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// ---- reading: the parts of the workbook ----

// Part names inside the package: relationship targets are relative to the folder of the part
// that refers to them, or absolute from the package root.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    std::vector<std::string> parts;
    std::string path = folder + target;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    std::string resolved;
    for (const std::string& part : parts) {
        resolved += (resolved.empty() ? "" : "/") + part;
    }
    return resolved;
}

std::string FolderOf(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

struct Relationship {
    std::string type;
    std::string target;
};

// The relationships of a part, by id.
std::map<std::string, Relationship> ReadRelationships(ZipArchive& zip, const std::string& part) {
    std::map<std::string, Relationship> relationships;
    const std::string folder = FolderOf(part);
    const std::string relsName = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    const std::optional<std::string> bytes = zip.Read(relsName);
    if (!bytes) {
        return relationships;
    }
    XmlHandlers handlers;
    handlers.start = [&](std::string_view name, const Attributes& attributes) {
        if (name == "Relationship") {
            relationships[Attribute(attributes, "Id")] = {
                Attribute(attributes, "Type"), ResolveTarget(folder, Attribute(attributes, "Target"))};
        }
    };
    ParseXml(*bytes, relsName, handlers);
    return relationships;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string FindByType(const std::map<std::string, Relationship>& relationships, std::string_view typeTail,
                       const std::string& fallback) {
    for (const auto& [id, relationship] : relationships) {
        if (EndsWith(relationship.type, typeTail)) {
            return relationship.target;
        }
    }
    return fallback;
}

struct WorkbookParts {
    std::string firstSheet;
    std::string sharedStrings;
    std::string styles;
    bool date1904 = false;
};

WorkbookParts ReadWorkbookParts(ZipArchive& zip) {
    const std::string workbookPart =
        FindByType(ReadRelationships(zip, ".rels"), "/officeDocument", "xl/workbook.xml");
    const auto relationships = ReadRelationships(zip, workbookPart);
    WorkbookParts parts;
    std::string firstSheetId;
    XmlHandlers handlers;
    handlers.start = [&](std::string_view name, const Attributes& attributes) {
        if (name == "sheet" && firstSheetId.empty()) {
            firstSheetId = Attribute(attributes, "id");
        } else if (name == "workbookPr") {
            const std::string value = Attribute(attributes, "date1904");
            parts.date1904 = value == "1" || value == "true";
        }
    };
    ParseXml(zip.ReadRequired(workbookPart), workbookPart, handlers);
    const auto sheet = relationships.find(firstSheetId);
    if (sheet == relationships.end()) {
        throw SheetError("The workbook has no worksheet");
    }
    parts.firstSheet = sheet->second.target;
    const std::string folder = FolderOf(workbookPart);
    parts.sharedStrings = FindByType(relationships, "/sharedStrings", folder + "sharedStrings.xml");
    parts.styles = FindByType(relationships, "/styles", folder + "styles.xml");
    return parts;
}

// Collects the text of one string item, leaving out phonetic runs (<rPh>), which are readings
// shown above the text and not part of it.
class StringItemCollector {
public:
    void Start(std::string_view name) {
        if (name == "rPh") {
            ++m_phoneticDepth;
        } else if (name == "t" && m_phoneticDepth == 0) {
            m_inText = true;
        }
    }
    void End(std::string_view name) {
        if (name == "rPh") {
            --m_phoneticDepth;
        } else if (name == "t") {
            m_inText = false;
        }
    }
    void Text(std::string_view text) {
        if (m_inText) {
            m_text += text;
        }
    }
    std::string Take() {
        std::string text = UnescapeXstring(m_text);
        m_text.clear();
        return text;
    }

private:
    std::string m_text;
    int m_phoneticDepth = 0;
    bool m_inText = false;
};

std::vector<std::string> ReadSharedStrings(ZipArchive& zip, const std::string& part) {
    std::vector<std::string> strings;
    const std::optional<std::string> bytes = zip.Read(part);
    if (!bytes) {
        return strings;
    }
    StringItemCollector collector;
    XmlHandlers handlers;
    handlers.start = [&](std::string_view name, const Attributes&) { collector.Start(name); };
    handlers.end = [&](std::string_view name) {
        collector.End(name);
        if (name == "si") {
            strings.push_back(collector.Take());
        }
    };
    handlers.text = [&](std::string_view text) { collector.Text(text); };
    ParseXml(*bytes, part, handlers);
    return strings;
}

// The format kind of every cell style (index of <xf> in <cellXfs>).
std::vector<CellFormatKind> ReadStyleKinds(ZipArchive& zip, const std::string& part) {
    std::vector<CellFormatKind> kinds;
    const std::optional<std::string> bytes = zip.Read(part);
    if (!bytes) {
        return kinds;
    }
    std::map<int, std::string> customFormats;
    std::vector<int> formatIds;
    bool inCellXfs = false;
    XmlHandlers handlers;
    handlers.start = [&](std::string_view name, const Attributes& attributes) {
        if (name == "numFmt") {
            customFormats[std::atoi(Attribute(attributes, "numFmtId").c_str())] =
                Attribute(attributes, "formatCode");
        } else if (name == "cellXfs") {
            inCellXfs = true;
        } else if (name == "xf" && inCellXfs) {
            formatIds.push_back(std::atoi(Attribute(attributes, "numFmtId").c_str()));
        }
    };
    handlers.end = [&](std::string_view name) {
        if (name == "cellXfs") {
            inCellXfs = false;
        }
    };
    ParseXml(*bytes, part, handlers);
    for (int id : formatIds) {
        const auto custom = customFormats.find(id);
        kinds.push_back(FormatKindOf(id, custom == customFormats.end() ? "" : custom->second));
    }
    return kinds;
}

// The limits of spreadsheet programs; a reference past them is a damaged file, not a reason to
// allocate gigabytes.
constexpr std::size_t MaxRows = 1048576;
constexpr std::size_t MaxColumns = 16384;

// "B12" to column 1, row 11; false when the reference is not of that form.
bool ParseCellReference(const std::string& reference, std::size_t& row, std::size_t& column) {
    std::size_t i = 0;
    std::size_t letters = 0;
    while (i < reference.size() && std::isalpha(static_cast<unsigned char>(reference[i]))) {
        letters = letters * 26 + static_cast<std::size_t>(std::toupper(reference[i]) - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == reference.size()) {
        return false;
    }
    const std::size_t number = std::strtoull(reference.c_str() + i, nullptr, 10);
    if (number == 0) {
        return false;
    }
    column = letters - 1;
    row = number - 1;
    return column < MaxColumns && row < MaxRows;
}

class WorksheetReader {
public:
    WorksheetReader(const std::vector<std::string>& sharedStrings,
                    const std::vector<CellFormatKind>& styleKinds, bool date1904)
        : m_sharedStrings(sharedStrings), m_styleKinds(styleKinds), m_date1904(date1904) {}

    Sheet Read(const std::string& bytes, const std::string& part) {
        XmlHandlers handlers;
        handlers.start = [this](std::string_view name, const Attributes& attributes) {
            Start(name, attributes);
        };
        handlers.end = [this](std::string_view name) { End(name); };
        handlers.text = [this](std::string_view text) {
            if (m_inValue) {
                m_value += text;
            }
            m_inline.Text(text);
        };
        ParseXml(bytes, part, handlers);
        m_sheet.TrimEmptyEdges();
        return std::move(m_sheet);
    }

private:
    void Start(std::string_view name, const Attributes& attributes) {
        if (name == "row") {
            const std::string number = Attribute(attributes, "r");
            m_row = number.empty() ? m_row + 1
                                   : static_cast<long long>(std::strtoull(number.c_str(), nullptr, 10)) - 1;
            m_column = -1;
            if (m_row >= static_cast<long long>(MaxRows)) {
                throw SheetError("The worksheet has a row past the last one spreadsheets allow");
            }
        } else if (name == "c") {
            std::size_t row = 0;
            std::size_t column = 0;
            const std::string reference = Attribute(attributes, "r");
            if (reference.empty()) {
                ++m_column;
            } else if (ParseCellReference(reference, row, column)) {
                m_column = static_cast<long long>(column);
            } else {
                throw SheetError("The worksheet has a cell with the bad reference \"" + reference + "\"");
            }
            m_type = Attribute(attributes, "t");
            m_style = std::atoi(Attribute(attributes, "s").c_str());
            m_value.clear();
        } else if (name == "v") {
            m_inValue = true;
        } else {
            m_inline.Start(name);
        }
    }

    void End(std::string_view name) {
        if (name == "v") {
            m_inValue = false;
        } else if (name == "c") {
            std::string text = CellText();
            if (!text.empty() && m_row >= 0 && m_column >= 0) {
                m_sheet.SetCell(static_cast<std::size_t>(m_row), static_cast<std::size_t>(m_column),
                                std::move(text));
            }
        } else {
            m_inline.End(name);
        }
    }

    std::string CellText() {
        if (m_type == "inlineStr") {
            return m_inline.Take();
        }
        if (m_type == "s") {
            const std::size_t index = std::strtoull(m_value.c_str(), nullptr, 10);
            return index < m_sharedStrings.size() ? m_sharedStrings[index] : std::string();
        }
        if (m_type == "str" || m_type == "e") {
            return UnescapeXstring(m_value);
        }
        if (m_type == "b") {
            return m_value == "1" ? "TRUE" : "FALSE";
        }
        if (m_type == "d") {
            std::string text = m_value;
            const std::size_t t = text.find('T');
            if (t != std::string::npos) {
                text = text.compare(t, 9, "T00:00:00") == 0 ? text.substr(0, t) : text.replace(t, 1, " ");
            }
            return text;
        }
        if (m_value.empty()) {
            return {};
        }
        char* end = nullptr;
        const double number = std::strtod(m_value.c_str(), &end);
        if (end == m_value.c_str()) {
            return m_value;
        }
        const CellFormatKind kind = m_style >= 0 && static_cast<std::size_t>(m_style) < m_styleKinds.size()
                                        ? m_styleKinds[static_cast<std::size_t>(m_style)]
                                        : CellFormatKind::Number;
        return kind == CellFormatKind::Number ? PlainNumberText(number)
                                              : SerialDateText(number, m_date1904, kind);
    }

    const std::vector<std::string>& m_sharedStrings;
    const std::vector<CellFormatKind>& m_styleKinds;
    bool m_date1904;
    Sheet m_sheet;
    long long m_row = -1;
    long long m_column = -1;
    std::string m_type;
    int m_style = 0;
    std::string m_value;
    bool m_inValue = false;
    StringItemCollector m_inline;
};

}  // namespace

void WriteXlsx(const Sheet& sheet, const std::string& path, const SheetFormat& format) {
    // libxlsxwriter reports an unwritable file only when closing, and on standard error as well;
    // finding it first keeps the failure one clear message.
    if (!std::ofstream(path, std::ios::binary | std::ios::app)) {
        throw SheetError("Cannot write \"" + path + "\"");
    }
    lxw_workbook_options options{};
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (workbook == nullptr) {
        throw SheetError("Cannot create the workbook \"" + path + "\"");
    }
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, ValidSheetName(format.sheetName).c_str());
    lxw_format* cellFormat = workbook_add_format(workbook);
    format_set_num_format(cellFormat, format.textNumberFormat.c_str());
    std::string failure;
    for (std::size_t column = 0; column < format.columnWidths.size(); ++column) {
        worksheet_set_column(worksheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             format.columnWidths[column], nullptr);
    }
    for (std::size_t row = 0; row < sheet.RowCount() && failure.empty(); ++row) {
        const Sheet::Row& cells = sheet.Rows()[row];
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (cells[column].empty()) {
                continue;
            }
            const lxw_error error =
                worksheet_write_string(worksheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                       cells[column].c_str(), cellFormat);
            if (error != LXW_NO_ERROR) {
                failure = "cell " + ColumnName(column) + std::to_string(row + 1) + ": " + lxw_strerror(error);
                break;
            }
        }
    }
    const lxw_error closeError = workbook_close(workbook);
    if (failure.empty() && closeError != LXW_NO_ERROR) {
        failure = lxw_strerror(closeError);
    }
    if (!failure.empty()) {
        throw SheetError("Cannot write \"" + path + "\": " + failure);
    }
}

Sheet ReadXlsx(const std::string& path) {
    ZipArchive zip(path);
    const WorkbookParts parts = ReadWorkbookParts(zip);
    const std::vector<std::string> sharedStrings = ReadSharedStrings(zip, parts.sharedStrings);
    const std::vector<CellFormatKind> styleKinds = ReadStyleKinds(zip, parts.styles);
    WorksheetReader reader(sharedStrings, styleKinds, parts.date1904);
    return reader.Read(zip.ReadRequired(parts.firstSheet), parts.firstSheet);
}

}  // namespace core
