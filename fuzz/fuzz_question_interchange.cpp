// Fuzzes the GIFT and Aiken readers and the GIFT writer of core/authoring/QuestionInterchange.
//
// Input: byte 0 picks the reader (even: GIFT, odd: Aiken) and strict mode (bit 1); the rest is the file.
// Invariants:
// - The readers never crash or throw, whatever the text; their work grows with the text alone.
// - A file with faults gives no document; a file without faults gives a questionnaire document that
//   parses as JSON and holds at least one question.
// - Every fault and every skipped question names its line, and that line lies inside the file.
// - A GIFT document read without faults, written as GIFT and read again, gives the same questions.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/authoring/QuestionInterchange.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::size_t LineCount(std::string_view text) {
    std::size_t lines = 1;
    for (char c : text) {
        lines += c == '\n' || c == '\r';
    }
    return lines;
}

// "第 12 行：...": the line of a message, 0 when it names none.
std::size_t LineOf(const std::string& message) {
    if (message.rfind("第 ", 0) != 0) {
        return 0;
    }
    return static_cast<std::size_t>(std::strtoull(message.c_str() + 4, nullptr, 10));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool aiken = (data[0] & 1) != 0;
    core::authoring::TInterchangeSettings settings;
    settings.strict = (data[0] & 2) != 0;
    settings.fallbackTitle = "fuzz";
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const core::authoring::TConvertedDocument converted =
        aiken ? core::authoring::ReadAiken(text, settings) : core::authoring::ReadGift(text, settings);
    CHECK(converted.faults.empty() != converted.document.empty(), text);
    for (const auto& fault : converted.faults) {
        CHECK(LineOf(fault.place) <= LineCount(text), text);
    }
    for (const std::string& skipped : converted.skipped) {
        CHECK(LineOf(skipped) <= LineCount(text), text);
    }
    if (converted.document.empty()) {
        return 0;
    }
    const auto document = nlohmann::ordered_json::parse(converted.document, nullptr, false);
    CHECK(document.is_object() && !document["questions"].empty(), text);
    if (!aiken) {
        const std::string gift = core::authoring::WriteGift(converted.document);
        const core::authoring::TConvertedDocument again = core::authoring::ReadGift(gift, settings);
        CHECK(again.faults.empty(), text);
        const auto reread = nlohmann::ordered_json::parse(again.document, nullptr, false);
        CHECK(reread.is_object() && reread["questions"] == document["questions"], text);
    }
    return 0;
}
