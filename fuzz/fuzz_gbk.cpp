// Fuzzes the GBK edge conversion of core/Gbk.
//
// Invariants:
// - Utf8ToGbk never throws and its output is valid GBK: GbkToUtf8 reads it without error, as
//   valid UTF-8, and encoding that again gives the same GBK bytes.
// - Valid UTF-8 input loses no character: its "?" count is kept (only invalid bytes become "?").
// - GbkToUtf8 either throws GbkError or gives valid UTF-8 that encodes back to the same bytes.
// - GbkToUtf8Lenient never throws, gives valid UTF-8, and equals GbkToUtf8 when that succeeds.
// - Pure ASCII passes both ways unchanged.
// - StoredTextToPlain never throws, keeps valid UTF-8 valid and never makes a text longer; the
//   stored form of a plain text passes the edge unchanged and reads back as the text typed (when
//   GBK holds or references every character of it), whatever "&" and references it holds.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Gbk.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool ascii =
        std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });

    // The input as UTF-8.
    const std::string gbk = core::Utf8ToGbk(input);
    if (ascii)
        CHECK(gbk == input, input);
    std::string back;
    try {
        back = core::GbkToUtf8(gbk);
    } catch (const core::GbkError&) {
        fuzz::Fail("Utf8ToGbk gave invalid GBK", input);
    }
    CHECK(core::IsValidUtf8(back), input);
    CHECK(core::Utf8ToGbk(back) == gbk, input);
    if (core::IsValidUtf8(input)) {
        CHECK(std::count(gbk.begin(), gbk.end(), '?') == std::count(input.begin(), input.end(), '?'), input);
    }

    // The input as stored plain text, and as typed plain text.
    const std::string plain = core::StoredTextToPlain(input);
    CHECK(plain.size() <= input.size(), input);
    if (core::IsValidUtf8(input)) {
        CHECK(core::IsValidUtf8(plain), input);
        const std::string stored = core::PlainTextToStored(input);
        CHECK(core::GbkToUtf8(core::Utf8ToGbk(stored)) == stored, input);
        std::string withoutAmpersands(input);
        withoutAmpersands.erase(std::remove(withoutAmpersands.begin(), withoutAmpersands.end(), '&'),
                                withoutAmpersands.end());
        const bool edgeKeepsEveryCharacter =
            core::StoredTextToPlain(core::GbkToUtf8Lenient(core::Utf8ToGbk(withoutAmpersands))) ==
            withoutAmpersands;
        if (edgeKeepsEveryCharacter)
            CHECK(core::StoredTextToPlain(stored) == input, input);
    }

    // The input as GBK.
    const std::string lenient = core::GbkToUtf8Lenient(input);
    CHECK(core::IsValidUtf8(lenient), input);
    if (ascii)
        CHECK(lenient == input, input);
    try {
        const std::string strict = core::GbkToUtf8(input);
        CHECK(strict == lenient, input);
        CHECK(core::Utf8ToGbk(strict) == input, input);
    } catch (const core::GbkError&) {
        CHECK(!ascii, input);
        CHECK(lenient.find("\xEF\xBF\xBD") != std::string::npos, input);
    }
    return 0;
}
