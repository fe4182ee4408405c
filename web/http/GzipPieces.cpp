#include "web/http/GzipPieces.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/AsciiText.h"

namespace web {

namespace {

// zlib's longest window, in raw form (negative: no zlib header or trailer of its own).
constexpr int RawDeflateWindowBits = -15;
constexpr int MemoryLevel = 8;
constexpr std::size_t StoredBlockLimit = 65535;

std::uint32_t Crc(std::string_view text) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    while (!text.empty()) {
        const auto step = static_cast<uInt>(std::min<std::size_t>(text.size(), 1u << 30));
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(text.data()), step);
        text.remove_prefix(step);
    }
    return static_cast<std::uint32_t>(crc);
}

void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The quality of one Accept-Encoding entry ("gzip;q=0.5"): 1 without a q, 0 for "q=0", "q=0.0"...
bool QualityAboveZero(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t semicolon = parameters.find(';');
        std::string_view parameter = Trim(parameters.substr(0, semicolon));
        parameters =
            semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
        if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=') {
            const std::string_view value = Trim(parameter.substr(2));
            return value.find_first_not_of("0.") != std::string_view::npos;
        }
    }
    return true;
}

}  // namespace

GzipPiece DeflatePiece(std::string_view text) {
    GzipPiece piece;
    piece.crc = Crc(text);
    piece.length = text.size();
    if (text.empty()) {
        return piece;
    }
    z_stream stream{};
    if (::deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RawDeflateWindowBits, MemoryLevel,
                       Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    piece.deflated.resize(::deflateBound(&stream, static_cast<uLong>(text.size())) + 16);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(piece.deflated.data());
    stream.avail_out = static_cast<uInt>(piece.deflated.size());
    // A sync flush ends the data on a byte boundary with no final block, so more may follow.
    const int result = ::deflate(&stream, Z_SYNC_FLUSH);
    const std::size_t written = piece.deflated.size() - stream.avail_out;
    const bool complete = result == Z_OK && stream.avail_in == 0;
    ::deflateEnd(&stream);
    if (!complete) {
        // deflateBound promises room for all of it; anything else is zlib short of memory.
        throw std::bad_alloc();
    }
    piece.deflated.resize(written);
    piece.deflated.shrink_to_fit();
    return piece;
}

GzipPiece StoredPiece(std::string_view text) {
    GzipPiece piece;
    piece.crc = Crc(text);
    piece.length = text.size();
    while (!text.empty()) {
        const std::size_t size = std::min(text.size(), StoredBlockLimit);
        piece.deflated.push_back('\0');  // not final, stored; the rest of the byte pads
        AppendLittleEndian(piece.deflated, size, 2);
        AppendLittleEndian(piece.deflated, ~size & 0xFFFF, 2);
        piece.deflated.append(text.substr(0, size));
        text.remove_prefix(size);
    }
    return piece;
}

std::string_view GzipHeader() {
    // Magic, deflate, no flags, no time, no extra flags, operating system unknown.
    static constexpr char header[] = {'\x1f', '\x8b', '\x08', '\0', '\0', '\0', '\0', '\0', '\0', '\xff'};
    return {header, sizeof header};
}

std::string_view GzipFinalBlock() {
    // A final block with fixed codes holding only the end-of-block code.
    static constexpr char block[] = {'\x03', '\0'};
    return {block, sizeof block};
}

void GzipTrailer::Add(const GzipPiece& piece) {
    m_crc = static_cast<std::uint32_t>(::crc32_combine(m_crc, piece.crc, static_cast<z_off_t>(piece.length)));
    m_length += piece.length;
}

std::string GzipTrailer::Bytes() const {
    std::string bytes;
    AppendLittleEndian(bytes, m_crc, 4);
    AppendLittleEndian(bytes, m_length & 0xFFFFFFFFu, 4);  // the length modulo 2^32, as gzip keeps it
    return bytes;
}

bool AcceptsGzip(std::string_view acceptEncoding) {
    bool wildcard = false;
    while (!acceptEncoding.empty()) {
        const std::size_t comma = acceptEncoding.find(',');
        const std::string_view entry = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        const std::size_t semicolon = entry.find(';');
        const std::string coding = core::LowerAscii(Trim(entry.substr(0, semicolon)));
        const std::string_view parameters =
            semicolon == std::string_view::npos ? std::string_view() : entry.substr(semicolon + 1);
        if (coding == "gzip" || coding == "x-gzip") {
            return QualityAboveZero(parameters);
        }
        if (coding == "*") {
            wildcard = QualityAboveZero(parameters);
        }
    }
    return wildcard;
}

}  // namespace web
