// Fuzzes the list splitting of core/ListText, the replacement and extraction routines of
// core/AsciiText and the list encodings of core/Encodings.
//
// Input: byte 0 picks the separator, byte 1 how the rest is used; the rest is the text.
// Invariants:
// - SplitToStrings and SplitText never crash; a blank text gives no item.
// - Every item is a piece of the text, the pieces in order and not overlapping.
// - A text without quotes, CR and LF splits into exactly the separator-delimited pieces, so the
//   items rejoined with the separator give the text back.
// - ReplaceAll matches a plain left-to-right reference; an absent pattern leaves the text alone.
// - ExtractBetween gives a piece of the text.
// - SplitList of any non-blank text rejoins to the text, quotes and line breaks included.
// - CleanFreeText leaves no list separator and no outer blanks; JoinFreeTexts reads back through
//   ReadList as the cleaned texts, one item per question.
// - JudgeMultipleChoice never crashes and a correct choice from step 1 is Correct.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/TextEscaping.h"
#include "fuzz/FuzzCheck.h"

namespace {

bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    }
    return true;
}

// The items must be pieces of text in order: each found at or after the end of the previous one.
void CheckPieces(const core::TSArray& items, std::string_view text) {
    std::size_t from = 0;
    for (const auto& item : items) {
        if (item.empty())
            continue;
        const std::size_t at = text.find(item, from);
        CHECK(at != std::string_view::npos, text);
        from = at + item.size();
    }
    CHECK(items.size() <= text.size() + 1, text);
}

std::string ReferenceReplaceAll(std::string_view text, std::string_view pattern,
                                std::string_view replacement) {
    if (pattern.empty())
        return std::string(text);
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, pattern.size()) == pattern) {
            result += replacement;
            i += pattern.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

constexpr char Separators[] = {'`', ',', ';', '|', ' ', '\t', '"', '\n'};

std::string Joined(const core::TSArray& items, char separator) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0)
            joined += separator;
        joined += items[i];
    }
    return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const char separator = Separators[data[0] % sizeof Separators];
    const unsigned mode = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    // SplitToStrings.
    const core::TSArray items = core::SplitToStrings(text, separator);
    if (IsBlank(text)) {
        CHECK(items.empty(), text);
    } else {
        CHECK(!items.empty(), text);
    }
    CheckPieces(items, text);
    const bool plain = text.find_first_of("\"'\r\n") == std::string_view::npos;
    if (plain && !IsBlank(text)) {
        CHECK(Joined(items, separator) == text, text);
    }

    // SplitList: the stored-list reading, without quote handling.
    if (!IsBlank(text)) {
        CHECK(Joined(core::SplitList(text, separator), separator) == text, text);
    }

    // SplitText with a white-space set and two separators.
    {
        core::TSArray list{"kept"};
        const int count =
            core::SplitText(text, std::string(1, separator) + ",", (mode & 1) ? " \t" : "", list);
        CHECK(count >= 0 && list.size() == static_cast<std::size_t>(count) + 1 && list[0] == "kept", text);
        list.erase(list.begin());
        CheckPieces(list, text);
    }

    // ReplaceAll with a pattern and a replacement cut from the text.
    if (!text.empty()) {
        const std::size_t cut = mode % (text.size() + 1);
        const std::string_view head = text.substr(0, cut);
        const std::string_view pattern = head.substr(0, std::min<std::size_t>(head.size(), 1 + (mode >> 4)));
        const std::string_view replacement = text.substr(cut, 3);
        std::string subject(text);
        core::ReplaceAll(subject, pattern, replacement);
        CHECK(subject == ReferenceReplaceAll(text, pattern, replacement), text);

        // ExtractBetween with markers taken from the text.
        const std::string between = core::ExtractBetween(text, pattern, replacement);
        CHECK(between.empty() || text.find(between) != std::string_view::npos, text);
    }

    // Free texts: the items of the text as answers of as many questions.
    {
        core::TSArray answers = items;
        for (const auto& answer : answers) {
            const std::string cleaned = core::CleanFreeText(answer);
            CHECK(cleaned.find(core::ListSeparator) == std::string::npos, answer);
            CHECK(cleaned.empty() || (static_cast<unsigned char>(cleaned.front()) > ' ' &&
                                      static_cast<unsigned char>(cleaned.back()) > ' '),
                  answer);
        }
        const std::string joined = core::JoinFreeTexts(answers);
        bool anyText = false;
        for (const auto& answer : answers)
            anyText = anyText || !core::CleanFreeText(answer).empty();
        CHECK(joined.empty() == !anyText, text);
        if (anyText) {
            core::TSArray cleaned;
            for (const auto& answer : answers)
                cleaned.push_back(core::CleanFreeText(answer));
            CHECK(core::ReadList(joined) == cleaned, text);
        }
    }

    // Multiple choice: the item against an answer, both cut from the text.
    {
        const std::size_t cut = text.size() / 2;
        const std::string_view item = text.substr(0, cut);
        const std::string_view answer = text.substr(cut);
        const core::ChoiceVerdict verdict = core::JudgeMultipleChoice(item, answer);
        (void)verdict;
        // The answer itself, written as a choice, is correct by step 1.
        std::string asChoice(answer);
        for (char& c : asChoice) {
            if (c == core::ListSeparator)
                c = ',';
        }
        if (!asChoice.empty() && answer.find(',') == std::string_view::npos) {
            CHECK(core::JudgeMultipleChoice(asChoice, answer) == core::ChoiceVerdict::Correct, text);
        }
    }

    // Escaping: undoing it gives the text back.
    {
        std::string sql = core::EscapeQuotes(text);
        core::ReplaceAll(sql, "\"\"", "\"");
        CHECK(sql == text, text);
        const std::string html = core::HtmlEscape(text);
        CHECK(html.find_first_of("<>\"'") == std::string::npos, text);
    }
    return 0;
}
