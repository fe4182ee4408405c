#pragma once
// One gzip member put together from pieces deflated apart. Each piece is a raw deflate stream cut
// off byte-aligned after a sync flush and never marked final, so pieces may follow one another in
// any order: a cached page's fixed stretches are deflated once, its fill-ins (navigation, version,
// index) once each, and a request only lines them up between a fixed header and an 8-byte trailer
// whose check sum is combined from the pieces' own. One member, not a chain of gzip members: a
// browser may stop reading after the first member.

#include <cstdint>
#include <string>
#include <string_view>

namespace web {

struct GzipPiece {
    std::string deflated;      // raw deflate blocks, byte-aligned, none final; empty for no text
    std::uint32_t crc = 0;     // CRC-32 of the text
    std::uint64_t length = 0;  // of the text
};

// Compressed with zlib; throws std::bad_alloc when zlib cannot get memory.
GzipPiece DeflatePiece(std::string_view text);
// The text in stored (uncompressed) blocks: for a few bytes, where setting up a compressor would
// cost more than it saves.
GzipPiece StoredPiece(std::string_view text);

// The fixed 10-byte gzip header, and the empty final block that ends the deflate data.
std::string_view GzipHeader();
std::string_view GzipFinalBlock();

// Sums of the text so far, piece by piece; Trailer gives the 8 bytes that end the member.
class GzipTrailer {
public:
    void Add(const GzipPiece& piece);
    std::string Bytes() const;

private:
    std::uint32_t m_crc = 0;
    std::uint64_t m_length = 0;
};

// Whether an Accept-Encoding header value lets the answer be gzip-compressed: "gzip" or "x-gzip",
// or "*" with gzip not named, each with a quality above zero.
bool AcceptsGzip(std::string_view acceptEncoding);

}  // namespace web
