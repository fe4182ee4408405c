#pragma once
// Zip packages made byte by byte, so tests can build workbooks no spreadsheet program would write:
// parts that claim sizes they do not have, zip bombs, parts in unusual places.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ZipEntry {
    ZipEntry(std::string entryName, std::string bytes, bool deflated = true,
             std::optional<std::uint64_t> claimed = std::nullopt)
        : name(std::move(entryName)), data(std::move(bytes)), deflate(deflated), claimedSize(claimed) {}

    std::string name;
    std::string data;
    bool deflate = true;
    // The inflated size the headers claim (written as zip64); the true size when not set.
    std::optional<std::uint64_t> claimedSize;
};

std::string ZipBytes(const std::vector<ZipEntry>& entries);

// A minimal workbook package: the package and workbook relationships, the workbook and the given
// first worksheet; more parts (shared strings, styles) as given.
std::vector<ZipEntry> WorkbookEntries(const std::string& sheetXml, std::vector<ZipEntry> more = {});

// <worksheet><sheetData>rows</sheetData></worksheet>
std::string SheetXml(const std::string& rows);

}  // namespace testsupport
