#include "core/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace core {

namespace {

// Length of the leading run of ASCII bytes.
std::size_t AsciiPrefix(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    return i;
}

// One iconv conversion descriptor per thread and direction; iconv_open is slow.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
    ~IconvHandle() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            ::iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // The descriptor, reset to its initial state; throws when the conversion is not available.
    iconv_t Get(const char* what) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw GbkError(std::string("iconv cannot convert ") + what);
        }
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

iconv_t Utf8ToGbkHandle() {
    thread_local IconvHandle handle("GBK", "UTF-8");
    return handle.Get("UTF-8 to GBK");
}

iconv_t GbkToUtf8Handle() {
    thread_local IconvHandle handle("UTF-8", "GBK");
    return handle.Get("GBK to UTF-8");
}

iconv_t Gb18030ToUtf8Handle() {
    thread_local IconvHandle handle("UTF-8", "GB18030");
    return handle.Get("GB18030 to UTF-8");
}

// An output buffer kept at its full allocated size, with the used length beside it, so that
// growing and appending never zero-fill the same bytes twice.
class OutBuffer {
public:
    explicit OutBuffer(std::size_t capacity) { m_data.resize(capacity < 64 ? 64 : capacity); }

    void Reserve(std::size_t extra) {
        if (m_data.size() - m_used < extra)
            m_data.resize(m_data.size() * 2 + extra);
    }
    void Append(const char* bytes, std::size_t count) {
        Reserve(count);
        std::memcpy(m_data.data() + m_used, bytes, count);
        m_used += count;
    }
    void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
    void Push(char c) { Append(&c, 1); }

    char* Free() { return m_data.data() + m_used; }
    std::size_t FreeSize() const { return m_data.size() - m_used; }
    void Advance(std::size_t count) { m_used += count; }

    std::string Take() {
        m_data.resize(m_used);
        return std::move(m_data);
    }

private:
    std::string m_data;
    std::size_t m_used = 0;
};

// Converts as much of [in, in + inLeft) as iconv can, appending to out. Returns 0 when all input
// was consumed, otherwise the errno that stopped it (EILSEQ or EINVAL) with in/inLeft at the
// offending bytes.
int Convert(iconv_t cd, const char*& in, std::size_t& inLeft, OutBuffer& out, std::size_t growHint) {
    while (inLeft > 0) {
        out.Reserve(16);
        char* outStart = out.Free();
        char* outPtr = outStart;
        std::size_t outLeft = out.FreeSize();
        char* inPtr = const_cast<char*>(in);
        const std::size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = rc == static_cast<std::size_t>(-1) ? errno : 0;
        in = inPtr;
        out.Advance(static_cast<std::size_t>(outPtr - outStart));
        if (error == 0)
            continue;  // inLeft is 0 now
        if (error == E2BIG) {
            out.Reserve(growHint + 16);
            continue;
        }
        if (error == EILSEQ || error == EINVAL)
            return error;
        return EILSEQ;  // anything else would be a broken iconv; never loop on it
    }
    return 0;
}

void AppendCharRef(OutBuffer& out, char32_t codePoint) {
    char buffer[16];
    char* p = buffer + sizeof buffer;
    *--p = ';';
    std::uint32_t v = codePoint;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    *--p = '#';
    *--p = '&';
    out.Append(p, static_cast<std::size_t>(buffer + sizeof buffer - p));
}

enum class Decoding { Gbk, Gb18030 };

std::string GbkToUtf8Impl(std::string_view gbk, bool lenient, Decoding decoding = Decoding::Gbk) {
    const std::size_t prefix = AsciiPrefix(gbk);
    if (prefix == gbk.size())
        return std::string(gbk);

    iconv_t cd = decoding == Decoding::Gbk ? GbkToUtf8Handle() : Gb18030ToUtf8Handle();
    OutBuffer out(gbk.size() + gbk.size() / 2 + 16);
    out.Append(gbk.data(), prefix);
    const char* in = gbk.data() + prefix;
    std::size_t inLeft = gbk.size() - prefix;
    while (inLeft > 0) {
        const int error = Convert(cd, in, inLeft, out, inLeft / 2);
        if (error == 0)
            break;
        // Browsers' GBK encoder writes the euro sign as the single byte 80, which GB18030 lacks.
        if (decoding == Decoding::Gb18030 && static_cast<unsigned char>(*in) == 0x80) {
            out.Append("\xE2\x82\xAC");
            ++in;
            --inLeft;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        if (!lenient) {
            const auto offset = static_cast<std::size_t>(in - gbk.data());
            throw GbkError(std::string(error == EINVAL ? "truncated" : "invalid") +
                           (decoding == Decoding::Gbk ? " GBK" : " GB18030") + " sequence at byte " +
                           std::to_string(offset));
        }
        out.Append("\xEF\xBF\xBD");  // U+FFFD for the one invalid byte
        ++in;
        --inLeft;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out.Take();
}

// One character's bytes through iconv, for the conversion tables: what it makes of them, or nullopt
// when it does not take them all.
std::optional<std::string> ConvertWhole(iconv_t cd, std::string_view bytes) {
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char converted[16];
    char* in = const_cast<char*>(bytes.data());
    char* out = converted;
    std::size_t inLeft = bytes.size();
    std::size_t outLeft = sizeof converted;
    if (::iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    return std::string(converted, static_cast<std::size_t>(out - converted));
}

// The character of every GBK byte and byte pair, asked of iconv once per process: a lone byte from
// 80 to FF that is a character on its own (the euro sign), and every pair that begins with such a
// byte; 0 where iconv refuses. GBK keeps no state and no character is longer than two bytes, so
// whether the bytes at one place are a character depends on those two bytes alone, and decoding
// through the table gives what iconv gives, at a fraction of its cost per field; the cache and
// the statistics decode every stored text field they read.
class GbkDecodeTable {
public:
    GbkDecodeTable() : m_single(0x80, 0), m_pairs(0x80 * 0x100, 0) {
        IconvHandle handle("UTF-8", "GBK");
        iconv_t cd = handle.Get("GBK to UTF-8");
        for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
            const char one[1] = {static_cast<char>(lead)};
            m_single[lead - 0x80] = Ask(cd, one, 1);
            if (m_single[lead - 0x80] != 0) {
                continue;  // never the first byte of a pair
            }
            for (unsigned trail = 0; trail <= 0xFF; ++trail) {
                const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                m_pairs[(lead - 0x80) * 0x100 + trail] = Ask(cd, two, 2);
            }
        }
    }

    // The character of the byte at text[at] (at least 0x80) and its length in bytes; 0 when the
    // bytes there are not GBK.
    std::size_t Decode(std::string_view text, std::size_t at, char16_t& character) const {
        const auto lead = static_cast<unsigned char>(text[at]);
        character = m_single[lead - 0x80];
        if (character != 0) {
            return 1;
        }
        if (at + 1 >= text.size()) {
            return 0;
        }
        character = m_pairs[(lead - 0x80) * 0x100 + static_cast<unsigned char>(text[at + 1])];
        return character != 0 ? 2 : 0;
    }

private:
    // The one character the bytes make, when iconv reads them all and gives one character of the
    // Basic Multilingual Plane; 0 otherwise.
    static char16_t Ask(iconv_t cd, const char* gbk, std::size_t length) {
        const std::optional<std::string> utf8 = ConvertWhole(cd, std::string_view(gbk, length));
        if (!utf8)
            return 0;
        const std::string_view written(*utf8);
        char32_t codePoint = 0;
        const std::size_t used = DecodeUtf8(written, codePoint);
        if (used == 0 || used != written.size() || codePoint == 0 || codePoint > 0xFFFF)
            return 0;
        return static_cast<char16_t>(codePoint);
    }

    std::vector<char16_t> m_single;  // by byte - 0x80
    std::vector<char16_t> m_pairs;   // by (first byte - 0x80) * 256 + second byte
};

const GbkDecodeTable& TheGbkDecodeTable() {
    static const GbkDecodeTable table;
    return table;
}

// Appends the UTF-8 bytes of a character of the Basic Multilingual Plane.
char* PutUtf8(char* out, char16_t character) {
    if (character < 0x80) {
        *out++ = static_cast<char>(character);
    } else if (character < 0x800) {
        *out++ = static_cast<char>(0xC0 | (character >> 6));
        *out++ = static_cast<char>(0x80 | (character & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (character >> 12));
        *out++ = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (character & 0x3F));
    }
    return out;
}

// GBK to UTF-8 through the table; nullopt at the first bytes that are not GBK, unless lenient,
// where each such byte becomes U+FFFD as GbkToUtf8Impl makes it.
std::optional<std::string> GbkToUtf8ThroughTable(std::string_view gbk, bool lenient) {
    const GbkDecodeTable& table = TheGbkDecodeTable();
    std::string out;
    out.reserve(gbk.size() + gbk.size() / 2 + 16);
    // Written to a small buffer first: appending a character at a time to the string would check
    // its capacity for every byte.
    char chunk[512];
    char* put = chunk;
    auto flush = [&] {
        out.append(chunk, static_cast<std::size_t>(put - chunk));
        put = chunk;
    };
    for (std::size_t at = 0; at < gbk.size();) {
        if (put > chunk + sizeof chunk - 4) {
            flush();
        }
        const auto byte = static_cast<unsigned char>(gbk[at]);
        if (byte < 0x80) {
            *put++ = static_cast<char>(byte);
            ++at;
            continue;
        }
        char16_t character = 0;
        const std::size_t length = table.Decode(gbk, at, character);
        if (length == 0) {
            if (!lenient) {
                return std::nullopt;
            }
            put = PutUtf8(put, u'\uFFFD');
            ++at;
            continue;
        }
        put = PutUtf8(put, character);
        at += length;
    }
    flush();
    return out;
}

// The GBK bytes of every character of the Basic Multilingual Plane, asked of iconv once per
// process: 0 for a character GBK cannot hold, below 0x100 one byte, else two (high byte first).
// Converting through the table gives what iconv gives, character by character (GBK keeps no
// state), at a fraction of iconv's cost per character, which the page cache pays for every page.
class GbkTable {
public:
    GbkTable() : m_codes(0x10000, 0) {
        IconvHandle handle("GBK", "UTF-8");
        iconv_t cd = handle.Get("UTF-8 to GBK");
        for (char32_t codePoint = 0x80; codePoint < 0x10000; ++codePoint) {
            if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
                continue;
            char utf8[3];
            const char* end = PutUtf8(utf8, static_cast<char16_t>(codePoint));
            m_codes[codePoint] = Ask(cd, utf8, static_cast<std::size_t>(end - utf8));
        }
        for (char32_t codePoint = 0; codePoint < 0x80; ++codePoint)
            m_codes[codePoint] = static_cast<std::uint16_t>(codePoint);
    }

    // 0 when GBK cannot hold the character.
    std::uint16_t Code(char32_t codePoint) const { return m_codes[codePoint]; }

private:
    static std::uint16_t Ask(iconv_t cd, const char* utf8, std::size_t length) {
        const std::optional<std::string> gbk = ConvertWhole(cd, std::string_view(utf8, length));
        if (!gbk)
            return 0;
        const auto bytes = reinterpret_cast<const unsigned char*>(gbk->data());
        switch (gbk->size()) {
            case 1:
                return bytes[0];
            case 2:
                return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
            default:
                return 0;  // not a GBK form this table can hold: converted the slow way
        }
    }

    std::vector<std::uint16_t> m_codes;
};

const GbkTable& TheGbkTable() {
    static const GbkTable table;
    return table;
}

// One character (already decoded) through iconv, for those beyond the table.
std::string ThroughIconv(std::string_view utf8Character, char32_t codePoint) {
    OutBuffer out(16);
    const char* in = utf8Character.data();
    std::size_t inLeft = utf8Character.size();
    if (Convert(Utf8ToGbkHandle(), in, inLeft, out, 8) != 0)
        AppendCharRef(out, codePoint);
    return out.Take();
}

std::string CharRef(char32_t codePoint) {
    OutBuffer out(16);
    AppendCharRef(out, codePoint);
    return out.Take();
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    const std::size_t prefix = AsciiPrefix(utf8);
    if (prefix == utf8.size())
        return std::string(utf8);

    const GbkTable& table = TheGbkTable();
    // Appended to a reserved string: a buffer sized first would clear every byte of a large page
    // once more before it is written.
    std::string out;
    out.reserve(utf8.size() + 16);
    out.append(utf8.data(), prefix);
    for (std::size_t at = prefix; at < utf8.size();) {
        const std::size_t ascii = AsciiPrefix(utf8.substr(at));
        if (ascii > 0) {
            out.append(utf8.data() + at, ascii);
            at += ascii;
            continue;
        }
        // A character GBK cannot hold becomes "&#NNNN;", bytes that are not UTF-8 "?" each, as
        // where iconv stops on them.
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(utf8.substr(at), codePoint);
        if (length == 0) {
            out += '?';
            ++at;
            continue;
        }
        const std::uint16_t code = codePoint < 0x10000 ? table.Code(codePoint) : 0;
        if (code >= 0x100) {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        } else if (code != 0) {
            out += static_cast<char>(code);
        } else if (codePoint >= 0x10000) {
            out += ThroughIconv(utf8.substr(at, length), codePoint);
        } else {
            out += CharRef(codePoint);
        }
        at += length;
    }
    return out;
}

// The conversion as iconv does it alone; the table-driven one above must give the same bytes.
std::string Utf8ToGbkThroughIconv(std::string_view utf8) {
    const std::size_t prefix = AsciiPrefix(utf8);
    if (prefix == utf8.size())
        return std::string(utf8);

    iconv_t cd = Utf8ToGbkHandle();
    OutBuffer out(utf8.size() + 16);
    out.Append(utf8.data(), prefix);
    const char* in = utf8.data() + prefix;
    std::size_t inLeft = utf8.size() - prefix;
    while (inLeft > 0) {
        const int error = Convert(cd, in, inLeft, out, inLeft / 2);
        if (error == 0)
            break;
        // Either a character GBK cannot hold or bytes that are not UTF-8.
        char32_t codePoint = 0;
        const std::size_t len = DecodeUtf8(std::string_view(in, inLeft), codePoint);
        if (len == 0) {
            out.Push('?');
            ++in;
            --inLeft;
        } else if (len == 1) {
            // iconv refused an ASCII byte: cannot happen with glibc, but never loop on it.
            out.Push(*in);
            ++in;
            --inLeft;
        } else {
            AppendCharRef(out, codePoint);
            in += len;
            inLeft -= len;
        }
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out.Take();
}

std::string GbkToUtf8(std::string_view gbk) {
    const std::size_t prefix = AsciiPrefix(gbk);
    if (prefix == gbk.size())
        return std::string(gbk);
    if (auto utf8 = GbkToUtf8ThroughTable(gbk, false))
        return std::move(*utf8);
    return GbkToUtf8Impl(gbk, false);  // throws, naming the place as iconv finds it
}

std::string GbkToUtf8ThroughIconv(std::string_view gbk, bool lenient) {
    return GbkToUtf8Impl(gbk, lenient);
}

std::string GbkToUtf8Lenient(std::string_view gbk) {
    const std::size_t prefix = AsciiPrefix(gbk);
    if (prefix == gbk.size())
        return std::string(gbk);
    return std::move(*GbkToUtf8ThroughTable(gbk, true));
}

std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (n == 0)
        return 0;
    const unsigned char c = s[0];
    if (c < 0x80) {
        codePoint = c;
        return 1;
    }
    std::size_t len;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    if (s[1] < lo || s[1] > hi)
        return 0;
    cp = (cp << 6) | (s[1] & 0x3F);
    for (std::size_t k = 2; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    codePoint = cp;
    return len;
}

std::size_t Utf8CharacterLength(std::string_view text) {
    char32_t ignored;
    const std::size_t length = DecodeUtf8(text, ignored);
    return length == 0 ? 1 : length;
}

std::size_t Utf8CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += Utf8CharacterLength(text.substr(at)))
        ++count;
    return count;
}

std::string BrowserGbkToUtf8(std::string_view bytes) {
    return GbkToUtf8Impl(bytes, false, Decoding::Gb18030);
}

std::string BrowserGbkToUtf8Lenient(std::string_view bytes) {
    return GbkToUtf8Impl(bytes, true, Decoding::Gb18030);
}

TextFileDecoding TextFileToUtf8(std::string_view bytes, std::string& text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    const bool marked = bytes.starts_with(byteOrderMark);
    if (marked) {
        bytes.remove_prefix(byteOrderMark.size());
    }
    if (IsValidUtf8(bytes)) {
        text.assign(bytes);
        return TextFileDecoding::Decoded;
    }
    if (marked) {
        return TextFileDecoding::MarkedButNotUtf8;
    }
    try {
        text = GbkToUtf8(bytes);
        return TextFileDecoding::Decoded;
    } catch (const GbkError&) {
        return TextFileDecoding::NeitherUtf8NorGbk;
    }
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = AsciiPrefix(text);
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            pos += AsciiPrefix(text.substr(pos));
            continue;
        }
        char32_t codePoint;
        const std::size_t len = DecodeUtf8(text.substr(pos), codePoint);
        if (len == 0)
            return false;
        pos += len;
    }
    return true;
}

namespace {

// The code point of the reference "&#...;" at the start of text and its length; 0 when the text
// does not start with a reference to a character that may be decoded.
std::size_t ReadCharReference(std::string_view text, char32_t& codePoint) {
    if (text.size() < 4 || text[0] != '&' || text[1] != '#') {
        return 0;
    }
    const bool hex = text[2] == 'x' || text[2] == 'X';
    const std::size_t digitsStart = hex ? 3 : 2;
    // U+10FFFF has seven decimal and six hexadecimal digits; leading zeros are few in practice.
    constexpr std::size_t MaxDigits = 8;
    std::uint32_t value = 0;
    std::size_t at = digitsStart;
    for (; at < text.size() && at - digitsStart < MaxDigits; ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (at == digitsStart || at >= text.size() || text[at] != ';') {
        return 0;
    }
    const bool control = value < 0x20 && value != '\t' && value != '\n' && value != '\r';
    if (control || value == 0x7F || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return at + 1;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::string PlainTextToStored(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '&') {
            escaped += "&#38;";
        } else {
            escaped += c;
        }
    }
    // Through the edge and back: the characters GBK lacks come out as the references the edge
    // would write, so what is returned is exactly what the column will hold.
    return GbkToUtf8Lenient(Utf8ToGbk(escaped));
}

std::string StoredTextToPlain(std::string_view stored) {
    if (stored.find("&#") == std::string_view::npos) {
        return std::string(stored);
    }
    std::string plain;
    plain.reserve(stored.size());
    for (std::size_t at = 0; at < stored.size();) {
        char32_t codePoint = 0;
        if (const std::size_t length = ReadCharReference(stored.substr(at), codePoint); length > 0) {
            AppendUtf8(plain, codePoint);
            at += length;
        } else {
            plain += stored[at];
            ++at;
        }
    }
    return plain;
}

}  // namespace core
