/*
 * Reads the first worksheet of an .xlsx package into a Sheet of texts, and writes a Sheet out as
 * an .xlsx workbook. Reading runs one way: ZipArchive inflates each part in pieces under size and
 * ratio caps shared across the whole package, XmlStream feeds those pieces to expat, and expat's
 * element and text events go to XmlHandlers, whose captures hold each reader's state.
 * ReadWorkbookParts must run first, to find the other parts through the relationship lists. Shared
 * strings and style kinds are read next and are held by reference by WorksheetReader, which builds
 * the cells through SheetCells. Writing goes through libxlsxwriter, with NumberCellValue and
 * DateTimeCellValue choosing which texts become number or date cells.
 */
#include "core/sheet/XlsxFile.h"

#include <expat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/sheet/CellText.h"
#include "core/sheet/SheetCells.h"

namespace core {

namespace {

// ---- writing ----

// Sheet names may not hold []:*?/\ and are at most 31 characters long.
std::string ValidSheetName(const std::string& wanted) {
    std::string name;
    std::size_t characters = 0;
    // Counts characters, not bytes: the lead byte of each UTF-8 sequence gives its length (0xF0
    // and above four, 0xE0 three, 0xC0 two, else one), and the loop stops after 31 characters. A
    // forbidden ASCII character becomes an underscore, so "a/b" gives "a_b".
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
    // Apostrophes are trimmed from both ends after truncation, so the length limit still holds. A
    // name left empty, such as one made only of apostrophes or an empty wanted name, becomes
    // "Sheet1".
    while (!name.empty() && name.front() == '\'') {
        name.erase(0, 1);
    }
    while (!name.empty() && name.back() == '\'') {
        name.pop_back();
    }
    return name.empty() ? "Sheet1" : name;
}

// ---- reading: the zip container ----

// What the parts of a workbook may inflate to. Parts are parsed as they inflate, never held
// whole, so these bound the time a hostile file takes; the ratio refuses zip bombs early.
constexpr zip_uint64_t MaxPartBytes = 128u << 20;
// The total counts every part streamed through one archive. The workbook, the relationship lists,
// the shared strings, the styles and the worksheet all share these 256 MiB.
constexpr zip_uint64_t MaxInflatedBytes = 256u << 20;
constexpr zip_uint64_t MaxRatio = 100;
// The ratio test starts only once a part has inflated past RatioGrace, so small, highly
// compressible parts pass. For a part packed into 10,240 bytes, 2 MiB inflated gives 2,097,152 /
// 10,240 = 204 by integer division, which is above 100, so the part is refused.
constexpr zip_uint64_t RatioGrace = 1u << 20;

// Whole megabytes, rounded down: 128u << 20 gives "128 MB".
std::string Megabytes(zip_uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

// Read-only view of a zip package held in memory. It neither copies nor owns the bytes, and it
// keeps the running inflated total that every Stream call adds to.
class ZipArchive {
public:
    // The package in bytes, which must outlive the archive; name is the file name for messages.
    ZipArchive(std::string_view bytes, const std::string& name) : m_name(name) {
        zip_error_t error;
        zip_error_init(&error);
        // The source is created without taking the buffer (last flag 0). If opening fails, the
        // source is still ours and is freed here; once the archive is open, the source goes with
        // it.
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source != nullptr) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (m_zip == nullptr) {
                zip_source_free(source);
            }
        }
        if (m_zip == nullptr) {
            // The error text is copied before zip_error_fini releases it.
            const std::string cause = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw SheetError("无法打开工作簿“" + m_name + "”：它不是有效的 .xlsx 文件（" + cause + "）");
        }
        zip_error_fini(&error);
    }
    // zip_discard closes the read-only archive without writing anything back.
    ~ZipArchive() { zip_discard(m_zip); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::string& Name() const { return m_name; }

    // Passes the inflated bytes of a part to sink piece by piece; false when there is no such part.
    bool Stream(const std::string& part, const std::function<void(std::string_view)>& sink) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_zip, part.c_str(), 0, &stat) != 0) {
            return false;
        }
        // The compressed size is the ratio's divisor. When libzip reports none, or zero, 1 is used
        // so the division stays defined, and such a part is then refused once it inflates past
        // RatioGrace.
        const zip_uint64_t packed =
            (stat.valid & ZIP_STAT_COMP_SIZE) != 0 && stat.comp_size > 0 ? stat.comp_size : 1;
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(m_zip, part.c_str(), 0),
                                                                zip_fclose);
        if (!file) {
            throw SheetError("无法读取工作簿“" + m_name + "”中的 " + part);
        }
        // Inflates in 64 KiB pieces and checks every limit before a piece reaches sink, so a
        // refused part is never handed on beyond its limit.
        std::vector<char> piece(1 << 16);
        zip_uint64_t inflated = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(file.get(), piece.data(), piece.size());
            if (read < 0) {
                throw SheetError("工作簿“" + m_name + "”中的 " + part + " 已损坏：" +
                                 zip_error_strerror(zip_file_get_error(file.get())));
            }
            // zip_fread returns 0 at the end of the part, and by then every byte has gone to sink.
            if (read == 0) {
                return true;
            }
            const auto length = static_cast<zip_uint64_t>(read);
            inflated += length;
            m_inflated += length;
            // Both caps are checked after the piece is counted, so the part's total and the
            // archive's total include it before the sink sees it.
            if (inflated > MaxPartBytes) {
                throw SheetError("工作簿“" + m_name + "”中的 " + part + " 解压后超过 " +
                                 Megabytes(MaxPartBytes) + "，不予读取");
            }
            if (m_inflated > MaxInflatedBytes) {
                throw SheetError("工作簿“" + m_name + "”解压后总共超过 " + Megabytes(MaxInflatedBytes) +
                                 "，不予读取");
            }
            if (inflated > RatioGrace && inflated / packed > MaxRatio) {
                throw SheetError("工作簿“" + m_name + "”中的 " + part + " 压缩比超过 " +
                                 std::to_string(MaxRatio) + ":1，疑为压缩炸弹，不予读取");
            }
            sink(std::string_view(piece.data(), length));
        }
    }

private:
    std::string m_name;
    zip_t* m_zip = nullptr;
    zip_uint64_t m_inflated = 0;
};

// ---- reading: XML through expat, element names without their namespace prefix ----

std::string_view LocalName(const char* name) {
    // Drops any namespace prefix: "x:row" gives "row" and "r:id" gives "id". A name with no colon
    // is kept as it is.
    std::string_view view(name);
    const std::size_t colon = view.rfind(':');
    return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

using Attributes = std::map<std::string, std::string, std::less<>>;

// The callbacks a parse forwards expat events to. Any left empty is skipped.
struct XmlHandlers {
    std::function<void(std::string_view, const Attributes&)> start;
    std::function<void(std::string_view)> end;
    std::function<void(std::string_view)> text;
};

// Expat holds a whole tag in memory before it reports it; no tag or text of a workbook comes
// near this length (a cell holds at most 32,767 characters).
constexpr std::size_t MaxRunBytes = 4u << 20;
// The text of one value or string item.
constexpr std::size_t MaxItemBytes = 1u << 20;

// One part parsed as it inflates. Exceptions of the handlers stop the parser and are thrown
// again from Feed, never through expat.
class XmlStream {
public:
    // Callbacks reach this object through expat's user data, so it must not move while a part is
    // parsed; ParsePart keeps it on its own stack for the whole part.
    XmlStream(const std::string& part, XmlHandlers& handlers)
        : m_part(part), m_handlers(handlers), m_parser(XML_ParserCreate("UTF-8"), XML_ParserFree) {
        if (!m_parser) {
            throw SheetError("无法读取工作簿中的 " + part + "：内存不足");
        }
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &XmlStream::OnStart, &XmlStream::OnEnd);
        XML_SetCharacterDataHandler(m_parser.get(), &XmlStream::OnText);
    }

    // m_run counts the bytes since the last '<', carried across pieces, and the whole piece is
    // checked before expat parses any of it. So a run of 5 MiB without '<' is refused even where
    // expat would accept it.
    void Feed(std::string_view bytes, bool last) {
        for (char c : bytes) {
            m_run = c == '<' ? 0 : m_run + 1;
            if (m_run > MaxRunBytes) {
                throw SheetError("工作簿中的 " + m_part + " 有超过 " + std::to_string(MaxRunBytes >> 20) +
                                 " MB 的单个元素，不予读取");
            }
        }
        // Pieces come from ZipArchive::Stream, at most 64 KiB each.
        const auto status = XML_Parse(m_parser.get(), bytes.data(), static_cast<int>(bytes.size()), last);
        // A handler's exception is rethrown before the status is looked at. The stopped parser
        // reports an error too, and that generic XML message would hide the real cause.
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if (status == XML_STATUS_ERROR) {
            throw SheetError("工作簿中的 " + m_part + " 不是有效的 XML（" + Place() + "）：" +
                             XML_ErrorString(XML_GetErrorCode(m_parser.get())));
        }
    }

    // "第 12 行" of the part, for messages.
    std::string Place() const {
        // The line is where expat currently is, so inside a handler it is the line of the element
        // being reported.
        return m_part + " 第 " + std::to_string(XML_GetCurrentLineNumber(m_parser.get())) + " 行";
    }

private:
    // Wraps one handler call for a callback. The first exception is kept and the parser is stopped
    // without resuming, so no C++ exception crosses expat's C frames; after that, every later
    // callback does nothing.
    template <typename Call>
    static void Guarded(void* data, Call call) {
        auto& self = *static_cast<XmlStream*>(data);
        if (self.m_error) {
            return;
        }
        try {
            call(self);
        } catch (...) {
            self.m_error = std::current_exception();
            XML_StopParser(self.m_parser.get(), XML_FALSE);
        }
    }
    static void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        Guarded(data, [&](XmlStream& self) {
            if (!self.m_handlers.start) {
                return;
            }
            Attributes map;
            // Expat passes attributes as name, value pairs ended by a null name. The map is keyed
            // by local name, and emplace keeps the first of two attributes that share one.
            for (int i = 0; attributes[i] != nullptr; i += 2) {
                map.emplace(std::string(LocalName(attributes[i])), attributes[i + 1]);
            }
            self.m_handlers.start(LocalName(name), map);
        });
    }
    static void OnEnd(void* data, const XML_Char* name) {
        Guarded(data, [&](XmlStream& self) {
            if (self.m_handlers.end) {
                self.m_handlers.end(LocalName(name));
            }
        });
    }
    static void OnText(void* data, const XML_Char* text, int length) {
        Guarded(data, [&](XmlStream& self) {
            if (self.m_handlers.text) {
                self.m_handlers.text(std::string_view(text, static_cast<std::size_t>(length)));
            }
        });
    }

    std::string m_part;
    XmlHandlers& m_handlers;
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> m_parser;
    // The first exception a handler threw, kept until Feed rethrows it.
    std::exception_ptr m_error;
    // Bytes since the last '<', carried from piece to piece.
    std::size_t m_run = 0;
};

// Parses a part of the package; false when there is no such part. While it is parsed, *stream
// (when given) is its parser, for the places in the handlers' messages.
bool ParsePart(ZipArchive& zip, const std::string& part, XmlHandlers& handlers,
               XmlStream** stream = nullptr) {
    // The stream lives only for this call. *stream points to it until return, so callers must drop
    // that pointer afterwards, as WorksheetReader::Read does.
    XmlStream xml(part, handlers);
    if (stream != nullptr) {
        *stream = &xml;
    }
    // When the part is missing, no bytes are fed and no final Feed is made, so the result is just
    // false and no XML error.
    const bool found = zip.Stream(part, [&](std::string_view bytes) { xml.Feed(bytes, false); });
    if (found) {
        // The empty last piece makes expat finish the document, so a part cut off mid-element is
        // reported as invalid XML.
        xml.Feed({}, true);
    }
    return found;
}

// For the workbook and the worksheet, which a package must have; the other parts may be missing.
void ParseRequiredPart(ZipArchive& zip, const std::string& part, XmlHandlers& handlers,
                       XmlStream** stream = nullptr) {
    if (!ParsePart(zip, part, handlers, stream)) {
        throw SheetError("“" + zip.Name() + "”不是 Excel 工作簿：缺少 " + part);
    }
}

// An absent attribute reads as an empty string, and callers treat it like one given empty.
std::string Attribute(const Attributes& attributes, std::string_view name) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

// Caps one item's text at MaxItemBytes. The check comes before the append, so the string never
// grows past the cap; what names the item in the message.
void AppendItem(std::string& text, std::string_view more, const char* what) {
    if (text.size() + more.size() > MaxItemBytes) {
        throw SheetError(std::string("工作簿中有超过 1 MB 的") + what + "，不予读取");
    }
    text += more;
}

// Strings in the file format escape characters XML cannot hold as _xHHHH_.
std::string UnescapeXstring(const std::string& text) {
    // Text without "_x" is returned as it is, without walking its characters.
    if (text.find("_x") == std::string::npos) {
        return text;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each _xHHHH_ with four hex digits becomes that code unit in one, two or three UTF-8
        // bytes: "_x0041_" gives "A", and "_x00E9_" gives the bytes C3 A9. A sequence whose four
        // characters do not all parse as hex is copied unchanged.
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
    // A leading slash means a path from the package root. Otherwise folder and target are joined
    // and split at slashes: empty and "." segments are dropped, and ".." drops the segment before
    // it, never going above the root. So folder "xl/worksheets/" with target "../media/a.png"
    // gives "xl/media/a.png".
    if (!target.empty() && target[0] == '/') {
        return target.substr(1);
    }
    std::vector<std::string> parts;
    std::string path = folder + target;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        // When no slash is left, slash - start is huge and substr takes the rest of the path. A
        // trailing slash leaves an empty last segment, which is dropped.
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

// The folder with its trailing slash, so folder + name joins directly: "xl/" for
// "xl/workbook.xml", or empty for a part at the root.
std::string FolderOf(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

struct Relationship {
    std::string type;
    std::string target;
};

// Relationship lists are short; a longer one is not a workbook's.
constexpr std::size_t MaxRelationships = 10000;

// The relationships of a part by id; an empty part name means the package itself (_rels/.rels).
std::map<std::string, Relationship> ReadRelationships(ZipArchive& zip, const std::string& part) {
    std::map<std::string, Relationship> relationships;
    const std::string folder = FolderOf(part);
    // A part's relationship list lives beside it in _rels: "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels", and the empty name gives "_rels/.rels". A missing list gives
    // an empty map, not an error. Targets are stored already resolved against the part's folder,
    // and a repeated Id keeps the last one.
    const std::string relsName = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    XmlHandlers handlers;
    handlers.start = [&](std::string_view name, const Attributes& attributes) {
        if (name == "Relationship") {
            if (relationships.size() >= MaxRelationships) {
                throw SheetError("工作簿中的 " + relsName + " 有太多关系项，不予读取");
            }
            relationships[Attribute(attributes, "Id")] = {
                Attribute(attributes, "Type"), ResolveTarget(folder, Attribute(attributes, "Target"))};
        }
    };
    ParsePart(zip, relsName, handlers);
    return relationships;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Ids are visited in map order, so when several relationships match, the smallest id by string
// order wins. The fallback is returned when none matches.
std::string FindByType(const std::map<std::string, Relationship>& relationships, std::string_view typeTail,
                       const std::string& fallback) {
    for (const auto& [id, relationship] : relationships) {
        if (EndsWith(relationship.type, typeTail)) {
            return relationship.target;
        }
    }
    return fallback;
}

// Where the reader finds what it needs: the first worksheet's part, the shared strings, the
// styles, and the workbook's date1904 flag, which is passed on to SerialDateText.
struct WorkbookParts {
    std::string firstSheet;
    std::string sharedStrings;
    std::string styles;
    bool date1904 = false;
};

WorkbookParts ReadWorkbookParts(ZipArchive& zip) {
    // The package's officeDocument relationship names the workbook part; xl/workbook.xml is used
    // when the package lists none.
    const std::string workbookPart =
        FindByType(ReadRelationships(zip, ""), "/officeDocument", "xl/workbook.xml");
    const auto relationships = ReadRelationships(zip, workbookPart);
    WorkbookParts parts;
    std::string firstSheetId;
    bool sheetSeen = false;
    XmlHandlers handlers;
    // Only the first <sheet> in document order is taken, by its relationship id (r:id, seen as
    // "id" once the prefix is dropped). Its sheetId and name attributes are not used.
    handlers.start = [&](std::string_view name, const Attributes& attributes) {
        if (name == "sheet" && !sheetSeen) {
            sheetSeen = true;
            firstSheetId = Attribute(attributes, "id");
        } else if (name == "workbookPr") {
            const std::string value = Attribute(attributes, "date1904");
            // date1904 is on only for "1" or "true"; any other value, or none, leaves it off.
            parts.date1904 = value == "1" || value == "true";
        }
    };
    ParseRequiredPart(zip, workbookPart, handlers);
    const auto sheet = relationships.find(firstSheetId);
    // No <sheet> element, or an id missing from the workbook's relationship list, means there is
    // no worksheet to read.
    if (!sheetSeen || sheet == relationships.end()) {
        throw SheetError("工作簿“" + zip.Name() + "”中没有工作表");
    }
    parts.firstSheet = sheet->second.target;
    const std::string folder = FolderOf(workbookPart);
    // Missing relationships fall back to names in the workbook's folder. The shared strings and
    // styles are then read with ParsePart, which accepts a part that does not exist.
    parts.sharedStrings = FindByType(relationships, "/sharedStrings", folder + "sharedStrings.xml");
    parts.styles = FindByType(relationships, "/styles", folder + "styles.xml");
    return parts;
}

// Collects the text of one string item, leaving out phonetic runs (<rPh>), which are readings
// shown above the text and not part of it.
class StringItemCollector {
public:
    // Called from the XML handlers for the elements of one string item. Text counts only inside
    // <t> and outside every <rPh>. Take resets the text but not the depth or the <t> state, which
    // the matching end tags restore.
    void Start(std::string_view name) {
        if (name == "rPh") {
            // A depth rather than a flag, so text stays phonetic until the outermost <rPh> ends.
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
            AppendItem(m_text, text, "字符串");
        }
    }
    std::string Take() {
        // Escapes are undone only once the whole item is in, because expat may split one _xHHHH_
        // across text callbacks.
        std::string text = UnescapeXstring(m_text);
        m_text.clear();
        return text;
    }

private:
    std::string m_text;
    int m_phoneticDepth = 0;
    bool m_inText = false;
};

// One entry per <si>, in order, so a cell's "s" value is its index here. A missing part gives an
// empty list, and every shared-string cell then reads empty.
std::vector<std::string> ReadSharedStrings(ZipArchive& zip, const std::string& part) {
    std::vector<std::string> strings;
    std::size_t bytes = 0;
    StringItemCollector collector;
    XmlHandlers handlers;
    handlers.start = [&](std::string_view name, const Attributes&) { collector.Start(name); };
    handlers.end = [&](std::string_view name) {
        collector.End(name);
        if (name == "si") {
            // An empty string still costs a string: the count is capped as well as the text.
            if (strings.size() >= SheetLimits::MaxCells) {
                throw SheetError("工作簿的共享字符串超过 " + std::to_string(SheetLimits::MaxCells) +
                                 " 个，不予读取");
            }
            strings.push_back(collector.Take());
            // bytes sums the text of all items after unescaping.
            bytes += strings.back().size();
            if (bytes > SheetLimits::MaxTextBytes) {
                throw SheetError("工作簿的共享字符串超过 " + std::to_string(SheetLimits::MaxTextBytes >> 20) +
                                 " MB，不予读取");
            }
        }
    };
    handlers.text = [&](std::string_view text) { collector.Text(text); };
    ParsePart(zip, part, handlers);
    // Drops spare capacity, since the list is kept for as long as the worksheet is read.
    strings.shrink_to_fit();
    return strings;
}

// Spreadsheet programs allow 64,000 cell formats.
constexpr std::size_t MaxStyles = 65536;

// Text that is not a number gives strtol's 0, which is the first style. A negative or out-of-range
// value gives -1; for a cell, -1 selects no style, so its value reads as a plain number.
int StyleNumber(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value < 0 || value > INT32_MAX ? -1 : static_cast<int>(value);
}

// The format kind of every cell style (index of <xf> in <cellXfs>).
std::vector<CellFormatKind> ReadStyleKinds(ZipArchive& zip, const std::string& part) {
    std::vector<CellFormatKind> kinds;
    std::map<int, std::string> customFormats;
    std::vector<int> formatIds;
    bool inCellXfs = false;
    XmlHandlers handlers;
    // Custom formats are collected by id, and each cell style records only its numFmtId. Kinds are
    // worked out after the whole part is read, so a format defined after the styles still applies.
    handlers.start = [&](std::string_view name, const Attributes& attributes) {
        if (name == "numFmt") {
            if (customFormats.size() >= MaxStyles) {
                throw SheetError("工作簿的数字格式超过 " + std::to_string(MaxStyles) + " 个，不予读取");
            }
            std::string code = Attribute(attributes, "formatCode");
            // Format codes are cut to 1024 bytes before FormatKindOf sees them.
            if (code.size() > 1024) {
                code.resize(1024);
            }
            customFormats[StyleNumber(Attribute(attributes, "numFmtId"))] = std::move(code);
        } else if (name == "cellXfs") {
            // Only <xf> elements inside <cellXfs> are cell styles; those in <cellStyleXfs> are
            // skipped, which keeps a cell's "s" value equal to its index in the result.
            inCellXfs = true;
        } else if (name == "xf" && inCellXfs) {
            if (formatIds.size() >= MaxStyles) {
                throw SheetError("工作簿的单元格格式超过 " + std::to_string(MaxStyles) + " 个，不予读取");
            }
            formatIds.push_back(StyleNumber(Attribute(attributes, "numFmtId")));
        }
    };
    handlers.end = [&](std::string_view name) {
        if (name == "cellXfs") {
            inCellXfs = false;
        }
    };
    ParsePart(zip, part, handlers);
    // A format id without a custom code reaches FormatKindOf with an empty code. A missing styles
    // part gives no kinds at all.
    for (int id : formatIds) {
        const auto custom = customFormats.find(id);
        kinds.push_back(FormatKindOf(id, custom == customFormats.end() ? "" : custom->second));
    }
    return kinds;
}

// The limits of spreadsheet programs: a reference past them is no cell at all.
constexpr std::size_t ExcelRows = 1048576;
constexpr std::size_t ExcelColumns = 16384;

// A row number of the file: 1 to ExcelRows, digits only.
std::optional<std::size_t> ParseRowNumber(std::string_view text) {
    // At most seven digits (1048576 has seven), so the number cannot overflow before the range
    // test. "0" and anything above ExcelRows fail, and the result is 0-based: "1" gives 0.
    if (text.empty() || text.size() > 7) {
        return std::nullopt;
    }
    std::size_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    if (number == 0 || number > ExcelRows) {
        return std::nullopt;
    }
    return number - 1;
}

// "B12" to column 1, row 11; false when the reference is not of that form.
bool ParseCellReference(std::string_view reference, std::size_t& row, std::size_t& column) {
    std::size_t i = 0;
    std::size_t letters = 0;
    // At most three letters are read, which is enough for the last column XFD = 24·676 + 6·26 + 4
    // = 16384. A fourth letter is left to ParseRowNumber, which refuses it. Letters count in
    // either case.
    while (i < reference.size() && i < 3 && std::isalpha(static_cast<unsigned char>(reference[i]))) {
        letters = letters * 26 +
                  static_cast<std::size_t>(std::toupper(static_cast<unsigned char>(reference[i])) - 'A' + 1);
        ++i;
    }
    if (i == 0 || letters > ExcelColumns) {
        return false;
    }
    const auto number = ParseRowNumber(reference.substr(i));
    if (!number) {
        return false;
    }
    column = letters - 1;
    row = *number;
    return true;
}

// Reads one worksheet part into SheetCells, turning each <c> into text when its end tag closes it.
// The shared strings and style kinds are held by reference, so they must outlive the reader. A
// cell's row and column come from its reference or, when it has none, follow the previous row or
// cell.
class WorksheetReader {
public:
    WorksheetReader(const std::vector<std::string>& sharedStrings,
                    const std::vector<CellFormatKind>& styleKinds, bool date1904)
        : m_sharedStrings(sharedStrings), m_styleKinds(styleKinds), m_date1904(date1904) {}

    Sheet Read(ZipArchive& zip, const std::string& part) {
        XmlHandlers handlers;
        handlers.start = [this](std::string_view name, const Attributes& attributes) {
            Start(name, attributes);
        };
        handlers.end = [this](std::string_view name) { End(name); };
        handlers.text = [this](std::string_view text) {
            if (m_inValue) {
                AppendItem(m_value, text, "单元格值");
            }
            m_inline.Text(text);
        };
        // m_xml points at the running parser only during this call, for Refuse's places, and is
        // cleared before returning.
        ParseRequiredPart(zip, part, handlers, &m_xml);
        m_xml = nullptr;
        return m_cells.Build();
    }

private:
    [[noreturn]] void Refuse(const std::string& what) const {
        throw SheetError("工作表" + what + "（" + m_xml->Place() + "），不予读取");
    }

    void Start(std::string_view name, const Attributes& attributes) {
        if (name == "row") {
            const std::string number = Attribute(attributes, "r");
            // A row without r is the one after the previous row. The first such row is row 0,
            // because m_row starts at -1.
            if (number.empty()) {
                if (m_row + 1 >= static_cast<long long>(ExcelRows)) {
                    Refuse("的行数超过 " + std::to_string(ExcelRows));
                }
                ++m_row;
            } else if (const auto row = ParseRowNumber(number)) {
                m_row = static_cast<long long>(*row);
            } else {
                Refuse("中有无效的行号“" + number.substr(0, 40) + "”");
            }
            // Each row restarts the column count, so its first cell without r is column 0.
            m_column = -1;
        } else if (name == "c") {
            std::size_t row = 0;
            std::size_t column = 0;
            const std::string reference = Attribute(attributes, "r");
            // A cell without r follows the previous cell of the current row; one that comes before
            // any <row> is refused.
            if (reference.empty()) {
                if (m_row < 0) {
                    Refuse("中有不在任何行中的单元格");
                }
                if (m_column + 1 >= static_cast<long long>(ExcelColumns)) {
                    Refuse("的一行中单元格超过 " + std::to_string(ExcelColumns) + " 个");
                }
                ++m_column;
            } else if (ParseCellReference(reference, row, column) &&
                       (m_row < 0 || static_cast<long long>(row) == m_row)) {
                m_row = static_cast<long long>(row);
                m_column = static_cast<long long>(column);
            } else {
                Refuse("中有无效的单元格引用“" + reference.substr(0, 40) + "”");
            }
            // Type, style and value are reset for each cell. An empty s gives style 0 through
            // StyleNumber.
            m_type = Attribute(attributes, "t");
            m_style = StyleNumber(Attribute(attributes, "s"));
            m_value.clear();
        } else if (name == "v") {
            m_inValue = true;
        } else {
            // Every other element (<is>, <t>, <r>, <rPh>, <f>) goes to the inline collector, which
            // reacts only to <t> and <rPh>. So formula text in <f> is never gathered.
            m_inline.Start(name);
        }
    }

    void End(std::string_view name) {
        if (name == "v") {
            m_inValue = false;
        } else if (name == "c") {
            // The cell is stored as it closes, after its <v> or inline text has been gathered.
            m_cells.Set(static_cast<std::size_t>(m_row), static_cast<std::size_t>(m_column), CellText());
        } else {
            m_inline.End(name);
        }
    }

    // Turns the gathered value into text by the cell's t type. Any type not handled below, or no
    // type at all, is read as a number.
    std::string CellText() {
        if (m_type == "inlineStr") {
            return m_inline.Take();
        }
        if (m_type == "s") {
            // An index past the list (or not a number) is an empty cell, as spreadsheet programs show it.
            std::size_t index = 0;
            const auto [end, error] = std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
            const bool valid = error == std::errc() && end == m_value.data() + m_value.size();
            return valid && index < m_sharedStrings.size() ? m_sharedStrings[index] : std::string();
        }
        if (m_type == "str" || m_type == "e") {
            return UnescapeXstring(m_value);
        }
        if (m_type == "b") {
            // Only "1" is TRUE; "0" and anything else read as FALSE.
            return m_value == "1" ? "TRUE" : "FALSE";
        }
        if (m_type == "d") {
            std::string text = m_value;
            const std::size_t t = text.find('T');
            // A midnight time is dropped, keeping only the part before the T. Any other time
            // stays, with the T made a space, so a value ending "T12:30:00" ends " 12:30:00".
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
        // Text that does not start as a number is returned as stored.
        if (end == m_value.c_str()) {
            return m_value;
        }
        // A style index outside the kinds read, or -1, counts as a plain number.
        const CellFormatKind kind = m_style >= 0 && static_cast<std::size_t>(m_style) < m_styleKinds.size()
                                        ? m_styleKinds[static_cast<std::size_t>(m_style)]
                                        : CellFormatKind::Number;
        // A date far outside the calendar is shown as the number it is.
        if (kind == CellFormatKind::Number || !(number > -1e7 && number < 1e7)) {
            return PlainNumberText(number);
        }
        return SerialDateText(number, m_date1904, kind);
    }

    const std::vector<std::string>& m_sharedStrings;
    const std::vector<CellFormatKind>& m_styleKinds;
    bool m_date1904;
    // The running parser while Read is in progress, for Refuse's places; null otherwise.
    XmlStream* m_xml = nullptr;
    SheetCells m_cells;
    // -1 until a row or cell sets it, meaning no row or column yet.
    long long m_row = -1;
    long long m_column = -1;
    std::string m_type;
    int m_style = 0;
    std::string m_value;
    // Set between <v> and </v>; only then is text added to m_value.
    bool m_inValue = false;
    StringItemCollector m_inline;
};

}  // namespace

std::optional<double> NumberCellValue(const std::string& text) {
    // Plain decimals only: a leading zero (a phone or id number), a sign of plus, an exponent or
    // a trailing zero after the point keep the text the user typed, and so does a text longer
    // than the 11 characters spreadsheet programs show before they switch to exponent form.
    if (text.size() > 11) {
        return std::nullopt;
    }
    // Traced: "-12.5" passes (sign, digits, point, digit, no trailing zero). "007" fails on its
    // leading zero and "1.50" on its trailing zero. "+5" and ".5" fail on having no digit where
    // digits start, and "12." fails because the point ends the text.
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    // text[digits] is read only after i == digits has failed, so a digit is there.
    if (i == digits || (text[digits] == '0' && i - digits > 1)) {
        return std::nullopt;
    }
    if (i < text.size()) {
        if (text[i] != '.' || i + 1 == text.size() || text.back() == '0') {
            return std::nullopt;
        }
        for (++i; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
        }
    }
    // The text has been checked to be a plain decimal, so strtod reads all of it.
    const double value = std::strtod(text.c_str(), nullptr);
    // Only numbers that read back as the same text: 15 significant digits at most.
    if (PlainNumberText(value) != text) {
        return std::nullopt;
    }
    return value;
}

namespace {

// "yyyy-mm-dd hh:nn:ss", the form every date and time is stored in, as the date-time of a cell;
// nothing for any other text or an impossible date. Spreadsheet dates begin in 1900.
std::optional<lxw_datetime> DateTimeCellValue(const std::string& text) {
    // Fixed positions: 19 characters, with '-' at 4 and 7, a space at 10 and ':' at 13 and 16.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    // A field holding any non-digit gives -1, which the range checks below refuse.
    const auto field = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return -1;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = field(0, 4);
    const int month = field(5, 2);
    const int day = field(8, 2);
    const int hour = field(11, 2);
    const int minute = field(14, 2);
    const int second = field(17, 2);
    constexpr int DaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap years: a year divisible by 100 but not by 400, such as 1900, gets a 28-day
    // February, so day 29 is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1900 || month < 1 || month > 12 || day < 1 ||
        day > DaysIn[month - 1] + (month == 2 && leap ? 1 : 0) || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    return lxw_datetime{year, month, day, hour, minute, static_cast<double>(second)};
}

}  // namespace

void WriteXlsx(const Sheet& sheet, const std::string& path, const SheetFormat& format) {
    // libxlsxwriter reports an unwritable file only when closing, and on standard error as well;
    // finding it first keeps the failure one clear message.
    if (!std::ofstream(path, std::ios::binary | std::ios::app)) {
        throw SheetError("无法写入“" + path + "”");
    }
    lxw_workbook_options options{};
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (workbook == nullptr) {
        throw SheetError("无法创建工作簿“" + path + "”");
    }
    // The name passes through ValidSheetName first, so forbidden characters and overlong names are
    // fixed before libxlsxwriter sees them.
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, ValidSheetName(format.sheetName).c_str());
    // A non-empty textNumberFormat writes every cell as a string with that number format, so no
    // cell becomes a number or date cell.
    const bool numbersAsText = !format.textNumberFormat.empty();
    lxw_format* cellFormat = nullptr;
    if (numbersAsText) {
        cellFormat = workbook_add_format(workbook);
        format_set_num_format(cellFormat, format.textNumberFormat.c_str());
    }
    // Without a text format, numbers are number cells and date-times date cells, shown as stored.
    lxw_format* dateTimeFormat = nullptr;
    if (!numbersAsText) {
        dateTimeFormat = workbook_add_format(workbook);
        format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    }
    std::string failure;
    // Column widths are set before any cell is written, one for each width the format gives,
    // starting at column 0.
    for (std::size_t column = 0; column < format.columnWidths.size(); ++column) {
        worksheet_set_column(worksheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             format.columnWidths[column], nullptr);
    }
    // The first failing cell stops the writing: the inner loop breaks, and the outer condition
    // ends the rows.
    for (std::size_t row = 0; row < sheet.RowCount() && failure.empty(); ++row) {
        const Sheet::Row& cells = sheet.Rows()[row];
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (cells[column].empty()) {
                continue;
            }
            const auto cellRow = static_cast<lxw_row_t>(row);
            const auto cellColumn = static_cast<lxw_col_t>(column);
            // Each cell is tried as a number first, then as a date-time, and is written as a
            // string otherwise; "2.0" stays text.
            const std::optional<double> number =
                numbersAsText ? std::nullopt : NumberCellValue(cells[column]);
            std::optional<lxw_datetime> dateTime =
                numbersAsText || number ? std::nullopt : DateTimeCellValue(cells[column]);
            const lxw_error error =
                number ? worksheet_write_number(worksheet, cellRow, cellColumn, *number, nullptr)
                : dateTime
                    ? worksheet_write_datetime(worksheet, cellRow, cellColumn, &*dateTime, dateTimeFormat)
                    : worksheet_write_string(worksheet, cellRow, cellColumn, cells[column].c_str(),
                                             cellFormat);
            if (error != LXW_NO_ERROR) {
                failure =
                    "单元格 " + ColumnName(column) + std::to_string(row + 1) + "：" + lxw_strerror(error);
                break;
            }
        }
    }
    // workbook_close runs even after a cell has failed, because it frees the workbook. Its own
    // error is reported only when no cell failed first.
    const lxw_error closeError = workbook_close(workbook);
    if (failure.empty() && closeError != LXW_NO_ERROR) {
        failure = lxw_strerror(closeError);
    }
    if (!failure.empty()) {
        throw SheetError("无法写入“" + path + "”：" + failure);
    }
}

// Parts are read in a fixed order through one archive: the workbook, to find the others; then the
// shared strings and style kinds, which the worksheet reader holds by reference; then the
// worksheet. All of them count toward the archive's inflated total.
Sheet ParseXlsx(std::string_view bytes, const std::string& name) {
    ZipArchive zip(bytes, name);
    const WorkbookParts parts = ReadWorkbookParts(zip);
    const std::vector<std::string> sharedStrings = ReadSharedStrings(zip, parts.sharedStrings);
    const std::vector<CellFormatKind> styleKinds = ReadStyleKinds(zip, parts.styles);
    WorksheetReader reader(sharedStrings, styleKinds, parts.date1904);
    return reader.Read(zip, parts.firstSheet);
}

Sheet ReadXlsx(const std::string& path) {
    return ParseXlsx(ReadWorkbookBytes(path), path);
}

std::optional<std::string> ReadXlsxPart(const std::string& path, const std::string& part) {
    // The bytes stay in a local so the archive, which only views them, can use them until return.
    const std::string bytes = ReadWorkbookBytes(path);
    ZipArchive zip(bytes, path);
    std::string text;
    // The part is gathered whole, under the same size and ratio limits as any streamed part;
    // nullopt when the package has no such part.
    if (!zip.Stream(part, [&](std::string_view piece) { text += piece; })) {
        return std::nullopt;
    }
    return text;
}

}  // namespace core
