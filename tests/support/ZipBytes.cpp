/*
 * Writes a zip archive into a string and builds minimal spreadsheet packages from it. ZipBytes
 * walks the entries once: each entry's local header and data go to the output, while its central
 * directory record collects in a second string. After the last entry the directory is appended,
 * followed by the end record that points back at it. A claimed size switches an entry to zip64
 * fields, so the headers can state a size the data does not have.
 */
#include "tests/support/ZipBytes.h"

#include <zlib.h>

#include <stdexcept>

namespace testsupport {

namespace {

// Little-endian: Put16(out, 0x0201) appends 0x01 then 0x02, and bits above 16 are dropped.
void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Put64(std::string& out, std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

std::string RawDeflate(const std::string& data) {
    z_stream stream{};
    // Window bits of -15 give raw deflate with no zlib header or checksum, the form a zip stores.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound sizes the buffer so that one Z_FINISH call can take the whole output; the
    // string is then cut to total_out.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    return out;
}

}  // namespace

std::string ZipBytes(const std::vector<ZipEntry>& entries) {
    std::string out;
    std::string directory;
    for (const ZipEntry& entry : entries) {
        const std::string packed = entry.deflate ? RawDeflate(entry.data) : entry.data;
        // The CRC covers the original bytes, not the packed ones.
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        const bool zip64 = entry.claimedSize.has_value();
        const std::uint64_t size = entry.claimedSize.value_or(entry.data.size());
        std::string extra;
        // Zip64 extra field: tag 1, a 16-byte body, then the claimed uncompressed size and the
        // real packed size. The headers then show 0xFFFFFFFF for both sizes, so a 4-byte entry can
        // claim 8 GiB.
        if (zip64) {
            Put16(extra, 0x0001);
            Put16(extra, 16);
            Put64(extra, size);
            Put64(extra, packed.size());
        }
        // The local header starts at the current end of the output, and the central record stores
        // this offset.
        const auto offset = static_cast<std::uint32_t>(out.size());
        auto header = [&](std::string& to, bool central) {
            Put32(to, central ? 0x02014b50 : 0x04034b50);
            // Only the central record has the "version made by" field before "version needed".
            if (central) {
                Put16(to, 45);
            }
            Put16(to, zip64 ? 45 : 20);
            Put16(to, 0);
            Put16(to, entry.deflate ? 8 : 0);
            // Zero modification time and date.
            Put32(to, 0);
            Put32(to, crc);
            Put32(to, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(packed.size()));
            Put32(to, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(size));
            Put16(to, static_cast<std::uint32_t>(entry.name.size()));
            Put16(to, static_cast<std::uint32_t>(extra.size()));
            if (central) {
                Put16(to, 0);
                Put16(to, 0);
                Put16(to, 0);
                Put32(to, 0);
                Put32(to, offset);
            }
            to += entry.name;
            to += extra;
        };
        header(out, false);
        out += packed;
        header(directory, true);
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk and in total; the archive is single-disk, so both equal the entry
    // count.
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

std::vector<ZipEntry> WorkbookEntries(const std::string& sheetXml, std::vector<ZipEntry> more) {
    const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<ZipEntry> entries = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + relationships +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + relationships +
                                           "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"" + relationships +
             "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", sheetXml},
    };
    for (ZipEntry& entry : more) {
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string SheetXml(const std::string& rows) {
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

}  // namespace testsupport
