#pragma once
// Decoding of the request target and of form bodies. Browsers send the query and form values in the
// page's character set (GBK); every decoded text leaves here as UTF-8.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/http/HttpParameter.h"

namespace web {

// Malformed percent-encoding or bytes that are not valid text: the request is refused with 400.
class RequestDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// More parameters than the server accepts: the request is refused with 413.
class TooManyParametersError : public RequestDecodeError {
public:
    using RequestDecodeError::RequestDecodeError;
};

struct RequestTarget {
    std::string_view path;   // still percent-encoded
    std::string_view query;  // without the "?"
};

// Splits the raw target at the first "?". An absolute-form target ("http://host/path") is reduced to
// its path.
RequestTarget SplitTarget(std::string_view target);

// Percent-decodes every "%XX"; "+" becomes a blank only when plusIsBlank (query and form, not the path).
// Throws RequestDecodeError on a "%" not followed by two hex digits.
std::string PercentDecode(std::string_view encoded, bool plusIsBlank);

// The document path, percent-decoded exactly once. Browsers send a path as UTF-8 bytes whatever the
// page's character set, while older clients send GBK; valid UTF-8 is kept, anything else is decoded
// as GBK (GB18030), bytes that are neither becoming U+FFFD. Throws RequestDecodeError only on a
// malformed percent-encoding.
std::string DecodeDocument(std::string_view encodedPath);

// How the names and values of a query or form body are encoded.
enum class FormCharset {
    // As browsers send a GBK page's query, and its forms without accept-charset: GB18030 bytes, and
    // a character the page's encoding lacks sent as "&#NNNN;" (which a typed "&#NNNN;" cannot be
    // told apart from). The references are decoded to the characters, as the browser meant them.
    Gbk,
    // A form with accept-charset="UTF-8": UTF-8, every character as typed.
    Utf8,
};

// The character set of a form body: UTF-8 when its "_charset_" field (which browsers fill with
// the encoding they used) says "UTF-8"; else the GBK of the pages served before the forms said so,
// still cached in browsers.
FormCharset BodyCharset(std::string_view encoded);

// Appends the pairs of a query string or form body in received order: pairs split at "&", empty pairs
// skipped, a pair without "=" gets an empty value, names and values decoded in the charset (invalid
// bytes throw RequestDecodeError). Throws TooManyParametersError when parameters would hold more
// than maxCount entries.
void AppendParameters(std::string_view encoded, std::vector<HttpParameter>& parameters, std::size_t maxCount,
                      FormCharset charset = FormCharset::Gbk);

// RFC 9112, 6.3: a request with both Transfer-Encoding and Content-Length, or with Content-Length
// values that differ or are not a number, may be read as two requests by one server and as one by
// another in front of it (request smuggling). True for such headers (names in any case).
bool IsAmbiguouslyFramed(const std::vector<std::pair<std::string, std::string>>& headers);

// The parameters AppendParameters would make of a query, counted without decoding: its non-empty
// pieces between "&".
std::size_t QueryPairCount(std::string_view query);

// True for a Content-Type whose body carries form parameters.
bool IsFormContentType(std::string_view contentType);

}  // namespace web
