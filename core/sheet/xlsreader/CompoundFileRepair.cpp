/*
 * Reads a compound file's header, FAT, directory and mini FAT straight from its bytes, finds the
 * small Workbook or Book stream and rewrites those same bytes in place. CompoundFile holds a
 * reference to the caller's string, so WriteStream and the later PutU32 calls change one buffer,
 * and the buffer's size never changes. The steps run in order: header and FAT, directory, workbook
 * entry, mini FAT, workbook chain and mini stream. Then the workbook's bytes move to the mini
 * stream's front, and its mini FAT chain, its start and the root entry are rewritten.
 */
#include "core/sheet/xlsreader/CompoundFileRepair.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace core::xlsreader {

namespace {

// Ends a sector chain; a chain that stops at any other marker is treated as broken.
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
// Sector numbers from here on are markers, not sectors.
constexpr std::uint32_t FirstMarker = 0xFFFFFFFA;
// The header itself lists at most this many FAT sectors, which is all of them when ReadHeader has
// seen no further FAT sectors.
constexpr std::size_t HeaderFatEntries = 109;
constexpr std::size_t MiniSectorBytes = 64;
// A directory entry holds its UTF-16 name in bytes 0 to 63, the name length at 64, the type at 66,
// the start sector at 116 and the size at 120.
constexpr std::size_t EntryBytes = 128;
// Eleven char16_t with the terminator, so sizeof gives 22, the byte length the rewritten root name
// is stored with.
constexpr char16_t RootName[] = u"Root Entry";

class CompoundFile {
public:
    explicit CompoundFile(std::string& bytes) : m_bytes(bytes) {}

    // Accepts sectors of 512 or 4096 bytes (shift 9 or 12) and 64-byte mini sectors (shift 6),
    // then loads the whole FAT, 128 entries per 512-byte sector. False leaves the file unrepaired.
    bool ReadHeader() {
        static constexpr unsigned char Signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (m_bytes.size() < 512 || std::memcmp(m_bytes.data(), Signature, sizeof Signature) != 0) {
            return false;
        }
        const std::uint16_t shift = U16(30);
        if ((shift != 9 && shift != 12) || U16(32) != 6 || U32(72) != 0) {
            return false;  // a sector size the format does not have, or more FAT than the header lists
        }
        m_sectorBytes = std::size_t{1} << shift;
        const std::uint32_t fatSectors = U32(44);
        if (fatSectors > HeaderFatEntries) {
            return false;
        }
        for (std::uint32_t i = 0; i < fatSectors; ++i) {
            const std::uint32_t sector = U32(76 + 4 * i);
            if (!Valid(sector)) {
                return false;
            }
            for (std::size_t at = 0; at < m_sectorBytes; at += 4) {
                m_fat.push_back(U32(Offset(sector) + at));
            }
        }
        return true;
    }

    // The sectors of a chain through `table`; empty for a broken chain (a loop, a sector outside
    // the table or the file).
    std::vector<std::uint32_t> Chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                     bool fileSectors) const {
        std::vector<std::uint32_t> chain;
        while (start < FirstMarker) {
            // A chain that ends has distinct sectors, so a chain longer than its table must loop.
            // Mini sectors (fileSectors false) are checked against the mini stream by the caller.
            if (start >= table.size() || chain.size() >= table.size() || (fileSectors && !Valid(start))) {
                return {};
            }
            chain.push_back(start);
            start = table[start];
        }
        return start == EndOfChain ? chain : std::vector<std::uint32_t>{};
    }

    // The bytes of a chain of file sectors, one after the other.
    std::string Stream(const std::vector<std::uint32_t>& chain) const {
        std::string stream;
        for (const std::uint32_t sector : chain) {
            stream.append(m_bytes, Offset(sector), m_sectorBytes);
        }
        return stream;
    }
    void WriteStream(const std::vector<std::uint32_t>& chain, const std::string& stream) {
        for (std::size_t i = 0; i < chain.size(); ++i) {
            m_bytes.replace(Offset(chain[i]), m_sectorBytes, stream, i * m_sectorBytes, m_sectorBytes);
        }
    }

    // The header fills the first sector-sized slot: with 512-byte sectors, sector 0 starts at byte
    // 512 and sector 3 at byte 2048.
    std::size_t Offset(std::uint32_t sector) const { return (std::size_t{sector} + 1) * m_sectorBytes; }
    std::size_t SectorBytes() const { return m_sectorBytes; }
    const std::vector<std::uint32_t>& Fat() const { return m_fat; }
    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(Byte(at) | Byte(at + 1) << 8);
    }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(U16(at)) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
    }

private:
    bool Valid(std::uint32_t sector) const {
        return sector < FirstMarker && Offset(sector) + m_sectorBytes <= m_bytes.size();
    }
    unsigned Byte(std::size_t at) const { return static_cast<unsigned char>(m_bytes[at]); }

    std::string& m_bytes;
    std::size_t m_sectorBytes = 512;
    std::vector<std::uint32_t> m_fat;
};

std::uint32_t U32Of(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// The UTF-16 name of a directory entry, as stored (without its terminator).
std::u16string EntryName(std::string_view entry) {
    // The stored length counts bytes with the terminator and is capped at 64. For "Root Entry" it
    // is 22, so offsets 0 to 20 are read and the loop stops at the terminator at 20.
    const std::size_t length = std::min<std::size_t>(
        64, static_cast<unsigned char>(entry[64]) | static_cast<unsigned char>(entry[65]) << 8);
    std::u16string name;
    for (std::size_t at = 0; at + 1 < length; at += 2) {
        const auto c = static_cast<char16_t>(static_cast<unsigned char>(entry[at]) |
                                             static_cast<unsigned char>(entry[at + 1]) << 8);
        if (c == 0) {
            break;
        }
        name += c;
    }
    return name;
}

}  // namespace

std::optional<std::string> RepairSmallWorkbook(std::string bytes) {
    CompoundFile file(bytes);
    if (!file.ReadHeader()) {
        return std::nullopt;
    }
    const std::uint32_t cutoff = file.U32(56);
    const std::uint32_t miniFatStart = file.U32(60);
    if (file.U32(64) == 0) {
        return std::nullopt;  // no mini stream: the library reads the workbook as it is
    }
    const std::vector<std::uint32_t> directoryChain = file.Chain(file.U32(48), file.Fat(), true);
    const std::string directory = file.Stream(directoryChain);
    // Byte 66 of an entry is its type: 5 for a root storage, 2 for a stream.
    if (directory.size() < EntryBytes || directory[66] != 5) {
        return std::nullopt;  // the first entry is the root storage
    }
    // Index 0 is the root and the search starts after it, so 0 also means that nothing was found.
    std::size_t workbook = 0;
    for (std::size_t at = EntryBytes; at + EntryBytes <= directory.size() && workbook == 0;
         at += EntryBytes) {
        const std::u16string name = EntryName(std::string_view(directory).substr(at, EntryBytes));
        if (directory[at + 66] == 2 && (name == u"Workbook" || name == u"Book")) {
            workbook = at;
        }
    }
    if (workbook == 0) {
        return std::nullopt;
    }
    const std::uint32_t workbookStart = U32Of(directory, workbook + 116);
    const std::uint32_t workbookSize = U32Of(directory, workbook + 120);
    if (workbookSize > cutoff) {
        return std::nullopt;  // a stream of its own, which the library reads right
    }
    std::vector<std::uint32_t> miniFat;
    const std::vector<std::uint32_t> miniFatChain = file.Chain(miniFatStart, file.Fat(), true);
    for (const std::uint32_t sector : miniFatChain) {
        for (std::size_t at = 0; at < file.SectorBytes(); at += 4) {
            miniFat.push_back(file.U32(file.Offset(sector) + at));
        }
    }
    const std::vector<std::uint32_t> workbookChain = file.Chain(workbookStart, miniFat, false);
    // The file is already readable when the root has its proper name and the workbook fills mini
    // sectors 0, 1, 2 and so on in order.
    bool inPlace = EntryName(directory) == RootName;
    for (std::size_t i = 0; i < workbookChain.size(); ++i) {
        inPlace = inPlace && workbookChain[i] == i;
    }
    // A chain too short for the stated size is refused, for example 15 sectors (960 bytes) for
    // 1000 bytes.
    if (inPlace || workbookChain.size() * MiniSectorBytes < workbookSize) {
        return std::nullopt;
    }
    // The root entry's start sector begins the mini stream's chain through the FAT.
    const std::vector<std::uint32_t> rootChain = file.Chain(U32Of(directory, 116), file.Fat(), true);
    std::string miniStream = file.Stream(rootChain);
    std::string workbookBytes;
    for (const std::uint32_t miniSector : workbookChain) {
        // The chain's sectors are distinct and each lies inside the mini stream, so the copy never
        // grows larger than the mini stream.
        if ((std::size_t{miniSector} + 1) * MiniSectorBytes > miniStream.size()) {
            return std::nullopt;
        }
        workbookBytes.append(miniStream, std::size_t{miniSector} * MiniSectorBytes, MiniSectorBytes);
    }
    // Drops the padding of the last mini sector: 1000 bytes over 16 sectors keeps 1000 of 1024.
    workbookBytes.resize(workbookSize);
    // The replaced length equals the inserted one, so the mini stream keeps its chain's size and
    // WriteStream can put it back sector for sector.
    miniStream.replace(0, workbookBytes.size(), workbookBytes);
    file.WriteStream(rootChain, miniStream);
    // The workbook's chain now runs from the first mini sector on, so a second look finds the file
    // as the library wants it.
    const std::size_t entriesPerSector = file.SectorBytes() / 4;
    // Entry i sits in mini FAT sector i / entriesPerSector at slot i % entriesPerSector; with
    // 512-byte sectors, i = 130 is slot 2 of the second sector.
    for (std::size_t i = 0; i < workbookChain.size(); ++i) {
        const std::uint32_t next =
            i + 1 < workbookChain.size() ? static_cast<std::uint32_t>(i + 1) : EndOfChain;
        PutU32(bytes, file.Offset(miniFatChain[i / entriesPerSector]) + 4 * (i % entriesPerSector), next);
    }
    // The entry's offset in the directory stream maps to a sector and a place within it: offset
    // 640 with 512-byte sectors is byte 128 of the second directory sector.
    const std::size_t entry =
        file.Offset(directoryChain[workbook / file.SectorBytes()]) + workbook % file.SectorBytes();
    PutU32(bytes, entry + 116, 0);
    // The root entry: its name, and a size that ends where its chain ends (the library reads the
    // mini stream sector by sector and wants the end of the chain exactly there).
    const std::size_t root = file.Offset(directoryChain[0]);
    // Clearing the old name leaves every high byte zero, and the new name is all ASCII, so only
    // its low bytes need writing.
    std::memset(bytes.data() + root, 0, 64);
    for (std::size_t i = 0; RootName[i] != 0; ++i) {
        bytes[root + 2 * i] = static_cast<char>(RootName[i]);
    }
    bytes[root + 64] = static_cast<char>(sizeof RootName);
    bytes[root + 65] = 0;
    // The mini stream was read as whole sectors, so its size is the chain's length times the
    // sector size.
    PutU32(bytes, root + 120, static_cast<std::uint32_t>(miniStream.size()));
    return bytes;
}

}  // namespace core::xlsreader
