/*
 * Turns the raw parts of a request into decoded text and checks how it is framed. SplitTarget
 * removes an absolute-form prefix and cuts the path from the query. DecodeDocument handles the
 * path; a query or form body goes through BodyCharset, QueryPairCount and AppendParameters, which
 * percent-decode each name and value and then either check it as UTF-8 or convert it from GBK. Bad
 * input raises RequestDecodeError, and too many parameters raise its subclass
 * TooManyParametersError.
 */
#include "web/http/RequestDecoder.h"

#include <strings.h>

#include <optional>

#include "core/AsciiText.h"
#include "core/Gbk.h"

namespace web {

namespace {

// Turns the converter's GbkError into RequestDecodeError, so a bad byte sequence refuses the
// request like any other decoding failure.
std::string GbkText(std::string_view bytes) {
    try {
        return core::BrowserGbkToUtf8(bytes);
    } catch (const core::GbkError&) {
        throw RequestDecodeError("request text is not valid GBK");
    }
}

std::string FormText(std::string bytes, FormCharset charset) {
    if (charset == FormCharset::Utf8) {
        if (!core::IsValidUtf8(bytes)) {
            throw RequestDecodeError("request text is not valid UTF-8");
        }
        return bytes;
    }
    return core::StoredTextToPlain(GbkText(bytes));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && core::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view StripAbsoluteForm(std::string_view target) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(target, scheme)) {
            std::string_view rest = target.substr(scheme.size());
            std::size_t pathStart = rest.find_first_of("/?");
            if (pathStart == std::string_view::npos) {
                return "/";
            }
            return rest.substr(pathStart);
        }
    }
    return target;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// Both views point into the caller's target or into a literal, so that buffer must outlive the
// result. Only the first "?" splits: "/p?a=1?b" gives the query "a=1?b".
RequestTarget SplitTarget(std::string_view target) {
    target = StripAbsoluteForm(target);
    std::size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return {target, {}};
    }
    return {target.substr(0, question), target.substr(question + 1)};
}

std::string PercentDecode(std::string_view encoded, bool plusIsBlank) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '%') {
            // A "%" in either of the last two positions gets -1 here, so a trailing "%4" throws
            // instead of reading past the view.
            int high = i + 1 < encoded.size() ? core::HexDigitValue(encoded[i + 1]) : -1;
            int low = i + 2 < encoded.size() ? core::HexDigitValue(encoded[i + 2]) : -1;
            if (high < 0 || low < 0) {
                throw RequestDecodeError("malformed percent-encoding in the request");
            }
            // Decoding and "+" handling happen in one pass, so "%2B" stays "+" and is not turned
            // into a blank. "%00" yields a NUL byte; the decoded bytes are checked as text later,
            // if at all.
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            decoded.push_back(' ');
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

std::string DecodeDocument(std::string_view encodedPath) {
    // The path is decoded only once, so "%2541" becomes "%41", not "A".
    std::string bytes = PercentDecode(encodedPath, false);
    if (core::IsValidUtf8(bytes)) {
        return bytes;
    }
    // A path that is neither names no file: it gets the not-found page, not a refusal.
    return core::BrowserGbkToUtf8Lenient(bytes);
}

// Only the first pair whose raw name is exactly "_charset_" decides. Its value is not decoded but
// is compared in any case, so "utf-8" selects Utf8, while "UTF%2D8", a missing field or an empty
// body gives Gbk.
FormCharset BodyCharset(std::string_view encoded) {
    constexpr std::string_view field = "_charset_=";
    for (std::size_t start = 0; start < encoded.size();) {
        std::size_t end = encoded.find('&', start);
        if (end == std::string_view::npos) {
            end = encoded.size();
        }
        const std::string_view pair = encoded.substr(start, end - start);
        if (pair.substr(0, field.size()) == field) {
            const std::string_view value = pair.substr(field.size());
            return core::EqualsNoCase(value, "UTF-8") || core::EqualsNoCase(value, "UTF8") ? FormCharset::Utf8
                                                                                           : FormCharset::Gbk;
        }
        start = end + 1;
    }
    return FormCharset::Gbk;
}

// A name ends at the first "=", so "a=b=c" has the value "b=c" and "=x" has an empty name. With
// maxCount 2, "a=1&b=2&c=3" throws on "c" after the first two pairs are already appended.
void AppendParameters(std::string_view encoded, std::vector<HttpParameter>& parameters, std::size_t maxCount,
                      FormCharset charset) {
    std::size_t start = 0;
    // The "<=" lets the loop look at the piece after the last "&"; for empty input that piece is a
    // single empty pair, which is skipped.
    while (start <= encoded.size()) {
        std::size_t end = encoded.find('&', start);
        if (end == std::string_view::npos) {
            end = encoded.size();
        }
        std::string_view pair = encoded.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            continue;
        }
        if (parameters.size() >= maxCount) {
            throw TooManyParametersError("too many request parameters");
        }
        std::size_t equals = pair.find('=');
        std::string_view name = pair.substr(0, equals);
        std::string_view value =
            equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
        parameters.push_back(
            {FormText(PercentDecode(name, true), charset), FormText(PercentDecode(value, true), charset)});
    }
}

bool IsFormContentType(std::string_view contentType) {
    constexpr std::string_view form = "application/x-www-form-urlencoded";
    if (!StartsWithNoCase(contentType, form)) {
        return false;
    }
    std::string_view rest = contentType.substr(form.size());
    // "application/x-www-form-urlencoded; charset=x" passes; a longer type name with the same
    // prefix does not.
    return rest.empty() || rest.front() == ';' || rest.front() == ' ' || rest.front() == '\t';
}

bool IsAmbiguouslyFramed(const std::vector<std::pair<std::string, std::string>>& headers) {
    bool transferEncoding = false;
    std::optional<std::string_view> length;
    for (const auto& [name, value] : headers) {
        if (SameName(name, "Transfer-Encoding")) {
            transferEncoding = true;
        } else if (SameName(name, "Content-Length")) {
            // An empty or non-digit Content-Length is ambiguous by itself. Repeated values are
            // compared as text, so "5" twice passes but "5" and "05" do not.
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
                (length && *length != value)) {
                return true;
            }
            length = value;
        }
    }
    return transferEncoding && length.has_value();
}

// Splits exactly as AppendParameters does and counts the same non-empty pieces, so "a=1&&b" counts
// 2.
std::size_t QueryPairCount(std::string_view query) {
    std::size_t count = 0;
    for (std::size_t start = 0; start <= query.size();) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        count += end > start ? 1 : 0;
        start = end + 1;
    }
    return count;
}

}  // namespace web
