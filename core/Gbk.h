#pragma once
// UTF-8 inside, GBK at the edges: the database, the log and the web.

#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

class GbkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 to GBK. Characters GBK cannot hold become "&#NNNN;" (decimal code point), as browsers
// do when they submit a GBK form. Invalid UTF-8 bytes become "?".
std::string Utf8ToGbk(std::string_view utf8);
// The same through iconv alone, character run by character run; Utf8ToGbk gives the same bytes
// faster. For tests that hold the two side by side.
std::string Utf8ToGbkThroughIconv(std::string_view utf8);

// GBK to UTF-8. Bytes that are not valid GBK throw GbkError.
std::string GbkToUtf8(std::string_view gbk);

// GBK to UTF-8 without failing: invalid bytes become U+FFFD. For stored data that must stay readable.
std::string GbkToUtf8Lenient(std::string_view gbk);
// Both through iconv alone; the two above give the same text faster. For tests that hold them
// side by side.
std::string GbkToUtf8ThroughIconv(std::string_view gbk, bool lenient);

// What a browser sent from a GBK ("gb2312") page to UTF-8. Browsers decode and encode such pages
// as GB18030, the superset of GBK (plus the single byte 80 for the euro sign), so this accepts
// the characters the GBK table lacks; text is kept as UTF-8 and only the database edge writes
// them as "&#NNNN;". Bytes that are not valid GB18030 throw GbkError.
std::string BrowserGbkToUtf8(std::string_view bytes);
// The same without failing: invalid bytes become U+FFFD.
std::string BrowserGbkToUtf8Lenient(std::string_view bytes);

// A text file's bytes (a CSV sheet, a GIFT or Aiken file) as UTF-8: a UTF-8 byte-order mark is
// dropped and the rest must then be UTF-8; without one, UTF-8 is taken as it is and anything else
// is read as GBK.
enum class TextFileDecoding { Decoded, MarkedButNotUtf8, NeitherUtf8NorGbk };
TextFileDecoding TextFileToUtf8(std::string_view bytes, std::string& text);

// Plain text that people type (names, free texts) as it is kept in a GBK column: a typed "&"
// becomes "&#38;" first, then every character GBK cannot hold "&#NNNN;". So every reference in a
// stored plain text stands for one character, and a typed "&#128512;" stays those nine characters.
// The result is UTF-8 that the database edge writes to GBK unchanged. Invalid UTF-8 bytes become "?".
std::string PlainTextToStored(std::string_view text);
// The reverse, for every place that shows or compares a stored plain text: each decimal "&#NNNN;"
// or hexadecimal "&#xHHHH;" reference to a character (not NUL, not a control other than tab and the
// line breaks, not a surrogate) becomes that character; any other "&" stays as it is. Rows written
// before "&" was escaped read the same: a bare "&" stays, and the references browsers made of
// characters a GBK form could not send become those characters.
std::string StoredTextToPlain(std::string_view stored);

// True when text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// Decodes one strict UTF-8 sequence (no overlong forms, no surrogates, at most U+10FFFF) at the
// start of text: its length, with codePoint set; 0 when the bytes there are not valid UTF-8.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint);
// Length of the character at the start of a non-empty text; an invalid byte counts as one.
std::size_t Utf8CharacterLength(std::string_view text);
// Number of characters, each invalid byte counted as one.
std::size_t Utf8CharacterCount(std::string_view text);

}  // namespace core
